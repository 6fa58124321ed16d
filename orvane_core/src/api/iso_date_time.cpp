#include "api/iso_date_time.h"

#include <QStringView>
#include <QTimeZone>

namespace orvane {

namespace {

// The parts of an ISO-8601 text, each as the digits it was written with (empty when absent).
struct IsoParts
{
    QStringView year, month, day, hour, minute, second, fraction;
    QStringView zone, sign, zoneHour, zoneMinute;
};

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Reads `count` digits at `at`, moving past them.
bool digits(QStringView text, qsizetype& at, qsizetype count, QStringView& out)
{
    if (at + count > text.size())
        return false;
    for (qsizetype i = at; i < at + count; ++i)
        if (!isDigit(text[i]))
            return false;
    out = text.mid(at, count);
    at += count;
    return true;
}

// Skips `c` at `at` when it is there.
void optional(QStringView text, qsizetype& at, QChar c)
{
    if (at < text.size() && text[at] == c)
        ++at;
}

// The text after the year: the month and the day, then an optional time and zone, to its end.
bool readAfterYear(QStringView text, qsizetype at, IsoParts& parts)
{
    optional(text, at, u'-');
    if (!digits(text, at, 2, parts.month))
        return false;
    optional(text, at, u'-');
    if (!digits(text, at, 2, parts.day))
        return false;
    if (at == text.size())
        return true;
    if (text[at] != u'T' && text[at] != u't' && text[at] != u' ')
        return false;
    ++at;
    if (!digits(text, at, 2, parts.hour))
        return false;
    // Each later part only where its digits follow: nothing else could read them.
    qsizetype next = at;
    optional(text, next, u':');
    if (digits(text, next, 2, parts.minute)) {
        at = next;
        optional(text, next, u':');
        if (digits(text, next, 2, parts.second)) {
            at = next;
            if (at + 1 < text.size() && (text[at] == u'.' || text[at] == u',') &&
                isDigit(text[at + 1])) {
                const qsizetype start = ++at;
                while (at < text.size() && isDigit(text[at]))
                    ++at;
                parts.fraction = text.mid(start, at - start);
            }
        }
    }
    if (at == text.size())
        return true;
    const qsizetype zoneStart = at;
    optional(text, at, u' ');
    if (at < text.size() && (text[at] == u'Z' || text[at] == u'z')) {
        parts.zone = text.mid(zoneStart, at + 1 - zoneStart);
        return at + 1 == text.size();
    }
    if (at >= text.size() || (text[at] != u'+' && text[at] != u'-'))
        return false;
    parts.sign = text.mid(at, 1);
    ++at;
    if (!digits(text, at, 2, parts.zoneHour))
        return false;
    qsizetype minuteAt = at;
    optional(text, minuteAt, u':');
    if (digits(text, minuteAt, 2, parts.zoneMinute))
        at = minuteAt;
    parts.zone = text.mid(zoneStart, at - zoneStart);
    return at == text.size();
}

// The parts of the whole text, or nothing when it is no ISO-8601 date or date-time. A compact
// date does not say where its year ends, so the longest year that lets the rest read is taken.
std::optional<IsoParts> isoParts(QStringView text)
{
    const qsizetype signs = !text.isEmpty() && (text[0] == u'+' || text[0] == u'-') ? 1 : 0;
    qsizetype run = signs;
    while (run < text.size() && run - signs < 6 && isDigit(text[run]))
        ++run;
    for (qsizetype yearEnd = run; yearEnd - signs >= 4; --yearEnd) {
        IsoParts parts;
        parts.year = text.left(yearEnd);
        if (readAfterYear(text, yearEnd, parts))
            return parts;
    }
    return std::nullopt;
}

} // namespace

std::optional<QDateTime> parseIsoDateTime(const QString& text)
{
    // Read by hand rather than by a regular expression: stored times are read at every start,
    // where the pattern engine would be loaded and compiled for them alone.
    const std::optional<IsoParts> parts = isoParts(text);
    if (!parts)
        return std::nullopt;

    const auto number = [](QStringView digitsText) { return digitsText.toInt(); };
    // Expanded years are read, but only the four-digit ones are dates: a longer one is a
    // damaged text, and its microseconds would not fit a 64-bit count.
    const int year = number(parts->year);
    if (year < kFirstIsoYear || year > kLastIsoYear)
        return std::nullopt;
    const QDate date(year, number(parts->month), number(parts->day));
    if (!date.isValid())
        return std::nullopt;
    const QString fraction = parts->fraction.left(3).toString().leftJustified(3, u'0');
    const QTime time(number(parts->hour), number(parts->minute), number(parts->second),
                     fraction.toInt());
    if (!time.isValid())
        return std::nullopt;

    const QStringView zone = parts->zone.trimmed();
    if (zone.isEmpty())
        return QDateTime(date, time, Qt::LocalTime);
    if (zone.compare(u"z", Qt::CaseInsensitive) == 0)
        return QDateTime(date, time, Qt::UTC);
    const int minutes = number(parts->zoneMinute);
    if (minutes > 59)
        return std::nullopt;
    const int sign = parts->sign == u"-" ? -1 : 1;
    // Offsets beyond the zones that exist (14 hours) make an invalid zone, so no date.
    const QDateTime moment(date, time,
                           QTimeZone(sign * (number(parts->zoneHour) * 3600 + minutes * 60)));
    if (!moment.isValid())
        return std::nullopt;
    return moment.toUTC();
}

QString localIsoText(const QDateTime& moment)
{
    const QDateTime local = moment.toLocalTime();
    if (local.isValid() && local.date().year() > kLastIsoYear)
        return QStringLiteral("9999-12-31T23:59:59.999");
    if (local.isValid() && local.date().year() < kFirstIsoYear)
        return QStringLiteral("0001-01-01T00:00:00.000");
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

} // namespace orvane

#include "api/iso_date_time.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace orvane {

std::optional<QDateTime> parseIsoDateTime(const QString& text)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("([+-]?[0-9]{4,6})-?([0-9]{2})-?([0-9]{2})"
                       "(?:[Tt ]([0-9]{2})(?::?([0-9]{2})(?::?([0-9]{2})(?:[.,]([0-9]+))?)?)?"
                       "( ?[Zz]| ?([+-])([0-9]{2})(?::?([0-9]{2}))?)?)?")));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;

    const auto number = [&match](int group) { return match.captured(group).toInt(); };
    // Expanded years are read, but only the four-digit ones are dates: a longer one is a
    // damaged text, and its microseconds would not fit a 64-bit count.
    const int year = number(1);
    if (year < kFirstIsoYear || year > kLastIsoYear)
        return std::nullopt;
    const QDate date(year, number(2), number(3));
    if (!date.isValid())
        return std::nullopt;
    const QString fraction = match.captured(7).left(3).leftJustified(3, u'0');
    const QTime time(number(4), number(5), number(6), fraction.toInt());
    if (!time.isValid())
        return std::nullopt;

    const QString zone = match.captured(8).trimmed();
    if (zone.isEmpty())
        return QDateTime(date, time, Qt::LocalTime);
    if (zone.compare(u"z", Qt::CaseInsensitive) == 0)
        return QDateTime(date, time, Qt::UTC);
    const int minutes = number(11);
    if (minutes > 59)
        return std::nullopt;
    const int sign = match.captured(9) == u"-" ? -1 : 1;
    // Offsets beyond the zones that exist (14 hours) make an invalid zone, so no date.
    const QDateTime moment(date, time, QTimeZone(sign * (number(10) * 3600 + minutes * 60)));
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

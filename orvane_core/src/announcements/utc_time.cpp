#include "announcements/utc_time.h"

#include "api/iso_date_time.h"

#include <QStringView>

#include <algorithm>

namespace orvane {

namespace {

// Rounds towards the past, so moments before 1970 split into milliseconds correctly.
qint64 floorDiv(qint64 value, qint64 by)
{
    return value / by - (value % by < 0 ? 1 : 0);
}

// The moments a four-digit year can write. An offset carries a text's moment past them (late on
// 31 December 9999 at -14:00 is already year 10000 in UTC), and a year outside them would not
// read back.
qint64 microsecondsAt(const QDateTime& moment)
{
    return moment.toMSecsSinceEpoch() * 1000;
}

// The digits of the fraction of a text that reads as a moment, where a '.' or a ',' only starts
// the fraction. Found by hand: a regular expression would load the pattern engine at the start,
// which reads the stored times.
QString fractionDigits(QStringView text)
{
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if ((text[i] == u'.' || text[i] == u',') && isDigit(text[i + 1])) {
            qsizetype end = i + 1;
            while (end < text.size() && isDigit(text[end]))
                ++end;
            return text.mid(i + 1, end - i - 1).toString();
        }
    }
    return {};
}

} // namespace

std::optional<UtcTime> UtcTime::parse(const QString& text)
{
    const auto moment = parseIsoDateTime(text);
    if (!moment)
        return std::nullopt;
    const QString fraction = fractionDigits(text);
    const qint64 micros = fraction.mid(3, 3).leftJustified(3, u'0').toLongLong();
    return UtcTime{moment->toMSecsSinceEpoch() * 1000 + micros};
}

UtcTime UtcTime::fromDateTime(const QDateTime& moment)
{
    return UtcTime{moment.toMSecsSinceEpoch() * 1000};
}

QString UtcTime::toIsoString() const
{
    static const qint64 first =
        microsecondsAt(QDateTime(QDate(kFirstIsoYear, 1, 1), QTime(0, 0), Qt::UTC));
    static const qint64 last =
        microsecondsAt(QDateTime(QDate(kLastIsoYear, 12, 31), QTime(23, 59, 59, 999), Qt::UTC)) +
        999;
    // Written as the nearest moment that reads back.
    const qint64 written = std::clamp(microsecondsSinceEpoch, first, last);
    const qint64 millis = floorDiv(written, 1000);
    const qint64 micros = written - millis * 1000;
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(millis, Qt::UTC);
    QString text = moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (micros != 0)
        text += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    return text + QLatin1Char('Z');
}

QDateTime UtcTime::toDateTime() const
{
    return QDateTime::fromMSecsSinceEpoch(floorDiv(microsecondsSinceEpoch, 1000), Qt::UTC);
}

} // namespace orvane

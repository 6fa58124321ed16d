#include "announcements/utc_time.h"

#include "api/iso_date_time.h"

#include <QRegularExpression>

namespace orvane {

namespace {

// Rounds towards the past, so moments before 1970 split into milliseconds correctly.
qint64 floorDiv(qint64 value, qint64 by)
{
    return value / by - (value % by < 0 ? 1 : 0);
}

} // namespace

std::optional<UtcTime> UtcTime::parse(const QString& text)
{
    const auto moment = parseIsoDateTime(text);
    if (!moment)
        return std::nullopt;
    static const QRegularExpression fractionPattern(QStringLiteral("[.,]([0-9]+)"));
    const QString fraction = fractionPattern.match(text).captured(1);
    const qint64 micros = fraction.mid(3, 3).leftJustified(3, u'0').toLongLong();
    return UtcTime{moment->toMSecsSinceEpoch() * 1000 + micros};
}

UtcTime UtcTime::fromDateTime(const QDateTime& moment)
{
    return UtcTime{moment.toMSecsSinceEpoch() * 1000};
}

QString UtcTime::toIsoString() const
{
    const qint64 millis = floorDiv(microsecondsSinceEpoch, 1000);
    const qint64 micros = microsecondsSinceEpoch - millis * 1000;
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

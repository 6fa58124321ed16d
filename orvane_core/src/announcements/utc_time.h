#pragma once

#include <QDateTime>
#include <QString>

#include <compare>
#include <optional>

namespace orvane {

// A UTC moment to the microsecond. QDateTime keeps milliseconds, but announcement times come
// with microseconds, and one published a microsecond after the last-seen time is unread.
struct UtcTime
{
    qint64 microsecondsSinceEpoch = 0;

    // An ISO-8601 date-time; one without a zone designator is local time.
    static std::optional<UtcTime> parse(const QString& text);
    static UtcTime fromDateTime(const QDateTime& moment);

    // "2024-03-20T14:05:09.123Z", with six fraction digits when the microseconds are not zero.
    // A moment outside the years 1 to 9999 is written as the nearest one inside, so the text
    // always reads back.
    QString toIsoString() const;
    // To the millisecond, in UTC.
    QDateTime toDateTime() const;

    friend auto operator<=>(const UtcTime&, const UtcTime&) = default;
};

} // namespace orvane

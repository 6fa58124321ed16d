#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace orvane {

// An ISO-8601 date or date-time as servers write it: "2024-03-20", "20240320",
// "2024-03-20T14:05", "2024-03-20 14:05:09.123456Z", "...+03:30", "...+0330". A text without a
// zone designator is local time (a date alone is local midnight); one with "Z" or an offset is
// that instant, held in UTC. Fractions beyond milliseconds are dropped. Nothing for any other
// text or for a day or time that does not exist.
std::optional<QDateTime> parseIsoDateTime(const QString& text);

} // namespace orvane

#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace orvane {

// An ISO-8601 date or date-time as servers write it: "2024-03-20", "20240320",
// "2024-03-20T14:05", "2024-03-20 14:05:09.123456Z", "...+03:30", "...+0330". A text without a
// zone designator is local time (a date alone is local midnight); one with "Z" or an offset is
// that instant, held in UTC. Fractions beyond milliseconds are dropped. Nothing for any other
// text, for a day or time that does not exist, or for a year outside 1..9999.
std::optional<QDateTime> parseIsoDateTime(const QString& text);

inline constexpr int kFirstIsoYear = 1;
inline constexpr int kLastIsoYear = 9999;

// Local time as "yyyy-MM-ddTHH:mm:ss.zzz", without a zone designator, as stores keep it. A moment
// whose local year falls outside 1..9999 is written as the nearest one inside, so the text always
// reads back; an invalid moment is the empty text.
QString localIsoText(const QDateTime& moment);

} // namespace orvane

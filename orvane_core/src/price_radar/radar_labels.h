#pragma once

// The radar screens' shared texts. Digits in them are Latin.

#include "formatting/money_format.h"
#include "price_radar/price_radar_models.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace orvane {

// formatPercent(x) + "٪".
QString percentLabel(double value);
// How long ago `time` was, from `now`; "هنوز نه" without a time.
QString agoLabel(const std::optional<QDateTime>& time, const QDateTime& now);
// How long until `time`, from `now`; "—" without a time.
QString untilLabel(const std::optional<QDateTime>& time, const QDateTime& now);
// A reading failure or status code; "خواندن انجام نشد" for any code not known.
QString radarFailureLabel(const QString& code);
// A suggestion's adjustment code; nothing for a code not known.
std::optional<QString> adjustmentLabel(const QString& code);
QString ruleSummary(const PriceWatch& watch, const MoneyFormatter& formatter);

// Where the business's price stands against the market, from the server's gap in percent:
// beyond 1 either way it is dearer or cheaper, the bounds themselves in line.
enum class MarketGapKind { dearer, inLine, cheaper };
MarketGapKind marketGapKind(double gap);
QString marketGapLabel(double gap);

} // namespace orvane

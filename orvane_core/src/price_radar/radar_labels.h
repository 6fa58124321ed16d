#pragma once

// The radar screens' shared texts. Digits in them are Latin.

#include "formatting/money_format.h"
#include "price_radar/price_radar_models.h"
#include "price_radar/radar_monitor_controller.h"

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

// What a reading asked for by hand did: the run's outcome, or, when there was no run, why not.
// "Updated" only when a price was read and nothing failed.
QString readNowMessage(const std::optional<RadarRunSummary>& run, const RadarMonitorState& state);

// The rule value that the rule in force reads from `text`: rials for an amount (typed in the
// display unit), hundredths of a percent for a percent, negated below the source. Nothing for
// the other rules, and nothing when the text does not read as that rule's number.
std::optional<qint64> ruleValueFromText(PriceRuleType rule, const QString& text, bool belowSource,
                                        const MoneyFormatter& formatter);

// Where the business's price stands against the market, from the server's gap in percent:
// beyond 1 either way it is dearer or cheaper, the bounds themselves in line.
enum class MarketGapKind { dearer, inLine, cheaper };
MarketGapKind marketGapKind(double gap);
QString marketGapLabel(double gap);

} // namespace orvane

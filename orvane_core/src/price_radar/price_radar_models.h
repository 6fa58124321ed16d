#pragma once

// What the price radar reads from the general API and the JSON it writes back. Every reader
// takes one decoded object and throws MalformedAnswer when a required key is missing or a
// present value has the wrong type; the radar client turns that into its invalid-answer error.

#include "api/wire_enum.h"
#include "platform/http/json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace orvane {

enum class PriceRuleType { none, equal, offsetAmount, offsetPercent, indexFollow };
enum class PriceWatchMode { notify, suggest };
enum class PriceWatchStatus { pending, ok, error, stale, paused };

// The wire tables, read by toWire, fromWire, findWire, debugName and the stream operator; a
// missing or unknown text reads as the first member.
template<> struct WireNames<PriceRuleType>
{
    static constexpr auto wire =
        wireEnum<PriceRuleType>("PriceRuleType", PriceRuleType::none,
                                {{PriceRuleType::none, "none"},
                                 {PriceRuleType::equal, "equal"},
                                 {PriceRuleType::offsetAmount, "offset_amount", "offsetAmount"},
                                 {PriceRuleType::offsetPercent, "offset_percent", "offsetPercent"},
                                 {PriceRuleType::indexFollow, "index_follow", "indexFollow"}});
};

template<> struct WireNames<PriceWatchMode>
{
    static constexpr auto wire = wireEnum<PriceWatchMode>(
        "PriceWatchMode", PriceWatchMode::notify,
        {{PriceWatchMode::notify, "notify"}, {PriceWatchMode::suggest, "suggest"}});
};

template<> struct WireNames<PriceWatchStatus>
{
    static constexpr auto wire =
        wireEnum<PriceWatchStatus>("PriceWatchStatus", PriceWatchStatus::pending,
                                   {{PriceWatchStatus::pending, "pending"},
                                    {PriceWatchStatus::ok, "ok"},
                                    {PriceWatchStatus::error, "error"},
                                    {PriceWatchStatus::stale, "stale"},
                                    {PriceWatchStatus::paused, "paused"}});
};

QString label(PriceRuleType type);
QString label(PriceWatchMode mode);
QString label(PriceWatchStatus status);

struct PricePoint
{
    qint64 price = 0;
    QDateTime observedAt;

    // `readAt` is when the answer was read: the time of a point that names none.
    static PricePoint fromJson(const Json& json, const QDateTime& readAt);
    bool operator==(const PricePoint&) const = default;
};

struct RadarSuggestion
{
    QString id;
    QString status;
    QString priceWatchId;
    std::optional<qint64> productId;
    QString productName;
    QString watchLabel;
    qint64 currentPrice = 0;
    qint64 suggestedPrice = 0;
    qint64 sourcePrice = 0;
    std::optional<double> marginPercent;
    QStringList adjustments;
    std::optional<QString> reviewReason;

    static RadarSuggestion fromJson(const Json& json);
    bool operator==(const RadarSuggestion&) const = default;
};

struct PriceWatch
{
    QString id;
    qint64 productId = 0;
    QString productName;
    qint64 productSalePrice = 0;
    QString sourceKind;
    QString label;
    PriceRuleType ruleType = PriceRuleType::none;
    std::optional<qint64> ruleValue;
    PriceWatchMode mode = PriceWatchMode::notify;
    std::optional<qint64> floorPrice;
    std::optional<qint64> ceilingPrice;
    std::optional<double> minMarginPercent;
    bool isActive = true;
    std::optional<QString> sourceTitle;
    std::optional<qint64> lastPrice;
    std::optional<bool> lastInStock;
    std::optional<QDateTime> lastObservedAt;
    std::optional<QDateTime> lastReadAt;
    std::optional<QDateTime> nextReadAt;
    PriceWatchStatus status = PriceWatchStatus::pending;
    std::optional<double> gapPercent;
    std::optional<RadarSuggestion> pendingSuggestion;
    std::vector<PricePoint> history;

    bool isIndex() const { return sourceKind == QLatin1String("index"); }

    // `readAt` stamps the history points that come without a time.
    static PriceWatch fromJson(const Json& json, const QDateTime& readAt);
    bool operator==(const PriceWatch&) const = default;
};

struct RadarPriceChange
{
    QString id;
    QString productName;
    qint64 oldPrice = 0;
    qint64 newPrice = 0;
    bool canUndo = false;

    static RadarPriceChange fromJson(const Json& json);
    bool operator==(const RadarPriceChange&) const = default;
};

struct RadarOpportunity
{
    QString name;
    qint64 monthlyGain = 0;

    static RadarOpportunity fromJson(const Json& json);
    bool operator==(const RadarOpportunity&) const = default;
};

struct RadarSummary
{
    qint64 watches = 0;
    qint64 productsCompared = 0;
    qint64 cheaperThanMarket = 0;
    qint64 dearerThanMarket = 0;
    qint64 inLine = 0;
    qint64 brokenWatches = 0;
    qint64 opportunityMonthly = 0;
    std::vector<RadarOpportunity> opportunities;

    static RadarSummary fromJson(const Json& json);
    bool operator==(const RadarSummary&) const = default;
};

struct RadarSettings
{
    double minMarginPercent = 5;
    double maxStepPercent = 10;
    qint64 rounding = 10000;

    static RadarSettings fromJson(const Json& json);
    bool operator==(const RadarSettings&) const = default;
};

struct RadarConsentState
{
    QString requiredVersion;
    bool accepted = false;

    static RadarConsentState fromJson(const Json& json);
    bool operator==(const RadarConsentState&) const = default;
};

struct RadarLimits
{
    qint64 autoIntervalMinutes = 30;
    qint64 manualGapSeconds = 120;
    qint64 requestSpacingSeconds = 8;
    qint64 hourlyCap = 120;
    qint64 activeFromHour = 8;
    qint64 activeToHour = 23;
    qint64 breakerThreshold = 3;
    qint64 breakerPauseMinutes = 360;
    qint64 slowAfterDays = 3;
    qint64 slowIntervalMinutes = 360;

    // Accepts a missing or null object: every field keeps its default.
    static RadarLimits fromJson(const Json* json);
    bool operator==(const RadarLimits&) const = default;
};

struct RadarSite
{
    QString slug;
    QString name;
    QStringList domains;
    QString adapter = QStringLiteral("generic");
    QString priceUnit = QStringLiteral("rial");
    RadarLimits limits;

    static RadarSite fromJson(const Json& json);
    bool operator==(const RadarSite&) const = default;
};

struct RadarIndex
{
    QString code;
    QString name;

    static RadarIndex fromJson(const Json& json);
    bool operator==(const RadarIndex&) const = default;
};

struct RadarCatalog
{
    std::vector<RadarSite> sites;
    std::vector<RadarIndex> indexes;

    static RadarCatalog fromJson(const Json& json);
    bool operator==(const RadarCatalog&) const = default;
};

struct ResolvedLink
{
    QString key;
    RadarSite site;

    static ResolvedLink fromJson(const Json& json);
    bool operator==(const ResolvedLink&) const = default;
};

struct LinkPreview
{
    QString url;
    QString siteName;
    std::optional<QString> title;
    std::optional<QString> imageUrl;
    qint64 price = 0;
    std::optional<bool> inStock;

    // The first reading of a new watch: all four keys, an absent value as null.
    Json toReadingJson() const;
    bool operator==(const LinkPreview&) const = default;
};

struct ClaimItem
{
    QString watchId;
    QString claimToken;
    QString url;
    QString site;

    static ClaimItem fromJson(const Json& json);
    bool operator==(const ClaimItem&) const = default;
};

struct ClaimSkip
{
    QString reason;
    std::optional<qint64> retryAfterSeconds;

    static ClaimSkip fromJson(const Json& json);
    bool operator==(const ClaimSkip&) const = default;
};

struct ClaimResult
{
    std::vector<ClaimItem> items;
    std::vector<ClaimSkip> skipped;
    std::map<QString, RadarLimits> siteLimits;

    static ClaimResult fromJson(const Json& json);
    bool operator==(const ClaimResult&) const = default;
};

struct MonitorSite
{
    QString slug;
    QString name;
    RadarLimits limits;
    qint64 watches = 0;
    std::optional<QDateTime> nextReadAt;
    std::optional<QDateTime> lastReadAt;

    static MonitorSite fromJson(const Json& json);
    bool operator==(const MonitorSite&) const = default;
};

struct MonitorDevice
{
    // Kept to tell this device's own line from the others.
    QString deviceId;
    std::optional<QString> platform;
    std::optional<QString> name;
    std::optional<QDateTime> lastSeenAt;
    qint64 readsTotal = 0;

    static MonitorDevice fromJson(const Json& json);
    bool operator==(const MonitorDevice&) const = default;
};

struct RadarMonitor
{
    std::vector<MonitorSite> sites;
    std::vector<MonitorDevice> devices;

    static RadarMonitor fromJson(const Json& json);
    bool operator==(const RadarMonitor&) const = default;
};

// One reading of one claimed watch, as the readings request sends it.
struct ReadingReport
{
    QString watchId;
    QString claimToken;
    QString status; // "ok", "deferred" or a failure code
    std::optional<qint64> price;
    std::optional<bool> inStock;
    std::optional<QString> title;
    std::optional<QString> imageUrl;

    // Keys in wire order; the reading's values only with "ok", each left out when absent.
    Json toJson() const;
    bool operator==(const ReadingReport&) const = default;
};

// The create body, keys in wire order; an absent optional value leaves its key out.
struct PriceWatchDraft
{
    qint64 productId = 0;
    QString sourceKind;
    QString source;
    PriceRuleType ruleType = PriceRuleType::none;
    std::optional<qint64> ruleValue; // sent only for the two offset rules
    PriceWatchMode mode = PriceWatchMode::notify;
    std::optional<qint64> floorPrice;
    std::optional<qint64> ceilingPrice;
    std::optional<double> minMarginPercent;
    std::optional<LinkPreview> reading;

    Json toJson() const;
};

// The limits sheet's update body: the three keys always, each null when cleared.
Json priceWatchLimitsBody(std::optional<qint64> floorPrice, std::optional<qint64> ceilingPrice,
                          std::optional<double> minMarginPercent);

} // namespace orvane

/*
 * Turns the radar's JSON answers into its model types and builds the JSON bodies it sends. A
 * fromJson() here first requires an object where it is handed a value, then reads its keys through
 * json_read, passing a record name along; nested records go through their own fromJson(), as a
 * watch does with its suggestion and history. Required keys and exact integers are read strictly,
 * while dates and lenient decimals become absent when they do not read. On the way out, absent
 * values are either left out or written as null, depending on the body.
 */
#include "price_radar/price_radar_models.h"

#include "api/iso_date_time.h"
#include "api/json_read.h"

namespace orvane {
namespace {

using json_read::Integer;

// Integers of the radar are JSON integers; a fraction is a value of the wrong type.
std::optional<qint64> integerOf(const Json& json, const char* record, const char* key)
{
    return json_read::optionalInteger(json, record, key, Integer::exact);
}

// "A number, cut toward zero".
std::optional<qint64> truncatedOf(const Json& json, const char* record, const char* key)
{
    // Used for limits, counts and waiting times, where 2.9 reads as 2; prices go through
    // integerOf() instead.
    return json_read::optionalInteger(json, record, key, Integer::truncated);
}

// A number or a text holding one; anything else is absent and never fails the answer.
std::optional<double> lenientDecimal(const Json& json, const char* key)
{
    return json_read::lenientNumber(json_read::present(json, key));
}

// A date-time that does not read is absent, never a fault.
std::optional<QDateTime> lenientDate(const Json& json, const char* key)
{
    const auto text = json_read::textIfText(json_read::present(json, key));
    if (!text)
        return std::nullopt;
    const auto parsed = parseIsoDateTime(*text);
    if (!parsed)
        return std::nullopt;
    // The same instant, expressed in the device's local time zone.
    return parsed->toLocalTime();
}

// Validates a key that is read but not kept.
void readNotKept(const Json& json, const char* record, const char* key,
                 void (*check)(const Json&, const char*, const char*))
{
    // The check is run for its verdict alone, so a key the model has no field for is still held to
    // its type.
    check(json, record, key);
}

// This and the four wrappers below give the json_read calls the one signature readNotKept() takes;
// their results are dropped on purpose.
void optionalIntegerKey(const Json& json, const char* record, const char* key)
{
    (void)integerOf(json, record, key);
}

void optionalTextKey(const Json& json, const char* record, const char* key)
{
    (void)json_read::optionalText(json, record, key);
}

void optionalNumberKey(const Json& json, const char* record, const char* key)
{
    // Fractions are fine here, unlike with optionalIntegerKey().
    if (const Json* value = json_read::present(json, key))
        (void)json_read::number(*value, record, key);
}

void requiredIntegerKey(const Json& json, const char* record, const char* key)
{
    (void)json_read::requiredInteger(json, record, key, Integer::exact);
}

void requiredTextKey(const Json& json, const char* record, const char* key)
{
    (void)json_read::requiredText(json, record, key);
}

// Gives nullptr for an absent key, so callers can skip the block and keep their defaults.
// Otherwise the pointer leads into the given JSON, which must outlive its use.
const Json* optionalObject(const Json& json, const char* record, const char* key)
{
    const Json* value = json_read::present(json, key);
    if (!value)
        return nullptr;
    return &json_read::object(*value, record, key);
}

// Leaves the key out when there is no value; orNull() is the counterpart for bodies that name the
// key with a null.
void putOptional(Json& json, const char* key, const std::optional<qint64>& value)
{
    if (value)
        json[key] = *value;
}

void putOptional(Json& json, const char* key, const std::optional<QString>& value)
{
    if (value)
        json[key] = value->toStdString();
}

Json orNull(const std::optional<QString>& value)
{
    return value ? Json(value->toStdString()) : Json(nullptr);
}

} // namespace

// There is no default case, so a compiler can point out a new enumerator without a text. The empty
// text at the end serves a value outside the enumeration.
QString label(PriceRuleType type)
{
    switch (type) {
    case PriceRuleType::none:
        return QStringLiteral("فقط پایش");
    case PriceRuleType::equal:
        return QStringLiteral("برابر با منبع");
    case PriceRuleType::offsetAmount:
        return QStringLiteral("منبع ± مبلغ");
    case PriceRuleType::offsetPercent:
        return QStringLiteral("منبع ± درصد");
    case PriceRuleType::indexFollow:
        return QStringLiteral("تابع نرخ بازار");
    }
    return {};
}

// Built like the label of the rule types: a new mode needs its own case here or it shows as an
// empty text.
QString label(PriceWatchMode mode)
{
    switch (mode) {
    case PriceWatchMode::notify:
        return QStringLiteral("فقط اطلاع‌رسانی");
    case PriceWatchMode::suggest:
        return QStringLiteral("پیشنهاد قیمت");
    }
    return {};
}

// Names the state of a watch for the user; a status without a case would show as an empty text.
QString label(PriceWatchStatus status)
{
    switch (status) {
    case PriceWatchStatus::pending:
        return QStringLiteral("در انتظار اولین قیمت");
    case PriceWatchStatus::ok:
        return QStringLiteral("فعال");
    case PriceWatchStatus::error:
        return QStringLiteral("خطا در خواندن قیمت");
    case PriceWatchStatus::stale:
        return QStringLiteral("قیمت قدیمی");
    case PriceWatchStatus::paused:
        return QStringLiteral("متوقف‌شده");
    }
    return {};
}

// readAt stands in for an observation time that is missing or does not read, so a point always has
// a time to be placed by.
PricePoint PricePoint::fromJson(const Json& json, const QDateTime& readAt)
{
    static constexpr const char* kRecord = "price point";
    json_read::requireObject(json, kRecord);
    PricePoint point;
    point.price = json_read::requiredInteger(json, kRecord, "price", Integer::exact);
    readNotKept(json, kRecord, "our_price", &optionalIntegerKey);
    point.observedAt = lenientDate(json, "observed_at").value_or(readAt);
    return point;
}

RadarSuggestion RadarSuggestion::fromJson(const Json& json)
{
    static constexpr const char* kRecord = "radar suggestion";
    json_read::requireObject(json, kRecord);
    RadarSuggestion suggestion;
    suggestion.id = json_read::requiredText(json, kRecord, "id");
    suggestion.status = json_read::requiredText(json, kRecord, "status");
    suggestion.priceWatchId = json_read::requiredText(json, kRecord, "price_watch_id");
    // The product is optional. Its keys are read under the suggestion's record name, and a missing
    // name becomes an empty text while a missing id stays absent.
    if (const Json* product = optionalObject(json, kRecord, "product")) {
        suggestion.productId = integerOf(*product, kRecord, "id");
        suggestion.productName =
            json_read::optionalText(*product, kRecord, "name").value_or(QString());
    }
    suggestion.watchLabel =
        json_read::optionalText(json, kRecord, "watch_label").value_or(QString());
    // All three prices are required; unlike in PricePoint, the way a fraction is treated is left
    // to the default of requiredInteger().
    suggestion.currentPrice = json_read::requiredInteger(json, kRecord, "current_price");
    suggestion.suggestedPrice = json_read::requiredInteger(json, kRecord, "suggested_price");
    suggestion.sourcePrice = json_read::requiredInteger(json, kRecord, "source_price");
    // Lenient on purpose: a margin that does not read is absent and leaves the rest of the
    // suggestion usable.
    suggestion.marginPercent = lenientDecimal(json, "margin_percent");
    suggestion.adjustments = json_read::textList(json, kRecord, "adjustments");
    suggestion.reviewReason = json_read::optionalText(json, kRecord, "review_reason");
    return suggestion;
}

// Reads one watch with its optional product, waiting suggestion and price history. readAt is
// handed on to the history points and is not used for the watch's own times, which stay absent
// when they do not read.
PriceWatch PriceWatch::fromJson(const Json& json, const QDateTime& readAt)
{
    static constexpr const char* kRecord = "price watch";
    json_read::requireObject(json, kRecord);
    PriceWatch watch;
    watch.id = json_read::requiredText(json, kRecord, "id");
    if (const Json* product = optionalObject(json, kRecord, "product")) {
        // Within a product object, a missing id or sale price becomes 0, so 0 here means "not
        // given" as well.
        watch.productId = integerOf(*product, kRecord, "id").value_or(0);
        watch.productName = json_read::optionalText(*product, kRecord, "name").value_or(QString());
        watch.productSalePrice = integerOf(*product, kRecord, "sale_price").value_or(0);
        readNotKept(*product, kRecord, "purchase_price", &optionalIntegerKey);
    }
    watch.sourceKind = json_read::requiredText(json, kRecord, "source_kind");
    // Required although the watch has no field for it: an answer without it is refused like one
    // without a label.
    readNotKept(json, kRecord, "source_key", &requiredTextKey);
    watch.label = json_read::requiredText(json, kRecord, "label");
    // fromWire() receives the optional itself, so what a missing rule type, mode or status turns
    // into is settled there and not here.
    watch.ruleType = fromWire<PriceRuleType>(json_read::optionalText(json, kRecord, "rule_type"));
    watch.ruleValue = integerOf(json, kRecord, "rule_value");
    watch.mode = fromWire<PriceWatchMode>(json_read::optionalText(json, kRecord, "mode"));
    watch.floorPrice = integerOf(json, kRecord, "floor_price");
    watch.ceilingPrice = integerOf(json, kRecord, "ceiling_price");
    watch.minMarginPercent = lenientDecimal(json, "min_margin_percent");
    // A watch counts as active unless the answer says otherwise.
    watch.isActive = json_read::optionalBool(json, kRecord, "is_active").value_or(true);
    watch.sourceTitle = json_read::optionalText(json, kRecord, "source_title");
    watch.lastPrice = integerOf(json, kRecord, "last_price");
    readNotKept(json, kRecord, "previous_price", &optionalIntegerKey);
    // Kept optional, so "not known" stays apart from "out of stock".
    watch.lastInStock = json_read::optionalBool(json, kRecord, "last_in_stock");
    watch.lastObservedAt = lenientDate(json, "last_observed_at");
    watch.lastReadAt = lenientDate(json, "last_read_at");
    watch.nextReadAt = lenientDate(json, "next_read_at");
    watch.status = fromWire<PriceWatchStatus>(json_read::optionalText(json, kRecord, "status"));
    readNotKept(json, kRecord, "last_error", &optionalTextKey);
    watch.gapPercent = lenientDecimal(json, "gap_percent");
    // The nested suggestion is held to its own required keys; without one the field stays empty.
    if (const Json* suggestion = optionalObject(json, kRecord, "pending_suggestion"))
        watch.pendingSuggestion = RadarSuggestion::fromJson(*suggestion);
    // A null history is treated like a missing one and leaves the list empty. Points are kept in
    // the order the answer gives them.
    if (const Json* history = json_read::present(json, "history"); history && !history->is_null())
        for (const Json& point : json_read::list(*history, kRecord, "history"))
            watch.history.push_back(PricePoint::fromJson(point, readAt));
    return watch;
}

// Both prices are required, while the product's name may be missing and then reads as an empty
// text.
RadarPriceChange RadarPriceChange::fromJson(const Json& json)
{
    static constexpr const char* kRecord = "radar price change";
    json_read::requireObject(json, kRecord);
    RadarPriceChange change;
    change.id = json_read::requiredText(json, kRecord, "id");
    if (const Json* product = optionalObject(json, kRecord, "product"))
        change.productName = json_read::optionalText(*product, kRecord, "name").value_or(QString());
    change.oldPrice = json_read::requiredInteger(json, kRecord, "old_price");
    change.newPrice = json_read::requiredInteger(json, kRecord, "new_price");
    // Without the key the change is taken as one that cannot be undone.
    change.canUndo = json_read::optionalBool(json, kRecord, "can_undo").value_or(false);
    return change;
}

// Keeps just the name and the monthly gain. The product id and the two prices are still required,
// so an entry lacking them is not accepted.
RadarOpportunity RadarOpportunity::fromJson(const Json& json)
{
    static constexpr const char* kRecord = "radar opportunity";
    json_read::requireObject(json, kRecord);
    RadarOpportunity opportunity;
    readNotKept(json, kRecord, "product_id", &requiredIntegerKey);
    opportunity.name = json_read::requiredText(json, kRecord, "name");
    readNotKept(json, kRecord, "our_price", &requiredIntegerKey);
    readNotKept(json, kRecord, "market_price", &requiredIntegerKey);
    opportunity.monthlyGain = json_read::requiredInteger(json, kRecord, "monthly_gain");
    return opportunity;
}

// Counters default to 0 when missing, so a caller cannot tell "none" from "not given". A counter
// of the wrong type is not covered by that default.
RadarSummary RadarSummary::fromJson(const Json& json)
{
    static constexpr const char* kRecord = "radar summary";
    json_read::requireObject(json, kRecord);
    RadarSummary summary;
    summary.watches = integerOf(json, kRecord, "watches").value_or(0);
    summary.productsCompared = integerOf(json, kRecord, "products_compared").value_or(0);
    summary.cheaperThanMarket = integerOf(json, kRecord, "cheaper_than_market").value_or(0);
    summary.dearerThanMarket = integerOf(json, kRecord, "dearer_than_market").value_or(0);
    summary.inLine = integerOf(json, kRecord, "in_line").value_or(0);
    // Its type is checked, but the number itself is not kept in the summary.
    readNotKept(json, kRecord, "pending_suggestions", &optionalIntegerKey);
    summary.brokenWatches = integerOf(json, kRecord, "broken_watches").value_or(0);
    summary.opportunityMonthly = integerOf(json, kRecord, "opportunity_monthly").value_or(0);
    summary.opportunities =
        json_read::optionalListOf<RadarOpportunity>(json, kRecord, "opportunities");
    return summary;
}

RadarSettings RadarSettings::fromJson(const Json& json)
{
    static constexpr const char* kRecord = "radar settings";
    json_read::requireObject(json, kRecord);
    RadarSettings settings;
    // The fallback serves a missing key and also a value that does not read as a number. The
    // rounding below is stricter: its 10000 replaces a missing value, not one of the wrong type.
    settings.minMarginPercent = lenientDecimal(json, "min_margin_percent").value_or(5);
    settings.maxStepPercent = lenientDecimal(json, "max_step_percent").value_or(10);
    settings.rounding = integerOf(json, kRecord, "rounding").value_or(10000);
    return settings;
}

RadarConsentState RadarConsentState::fromJson(const Json& json)
{
    static constexpr const char* kRecord = "radar consent";
    json_read::requireObject(json, kRecord);
    // Filled by position, so the order must follow the fields of RadarConsentState. A missing
    // "accepted" counts as not accepted.
    return {json_read::requiredText(json, kRecord, "required_version"),
            json_read::optionalBool(json, kRecord, "accepted").value_or(false)};
}

// Takes a pointer so that the result of optionalObject() can be passed in directly. No object, or
// a null, gives the default limits.
RadarLimits RadarLimits::fromJson(const Json* json)
{
    static constexpr const char* kRecord = "radar limits";
    RadarLimits limits;
    if (!json || json->is_null())
        return limits;
    json_read::requireObject(*json, kRecord);
    // Overwrites a field just when its key is there. An answer with nothing but "hourly_cap": 20.7
    // sets hourlyCap to 20 and leaves the other nine limits at their defaults.
    const auto read = [&](const char* key, qint64& field) {
        if (const auto value = truncatedOf(*json, kRecord, key))
            field = *value;
    };
    read("auto_interval_minutes", limits.autoIntervalMinutes);
    read("manual_gap_seconds", limits.manualGapSeconds);
    read("request_spacing_seconds", limits.requestSpacingSeconds);
    read("hourly_cap", limits.hourlyCap);
    read("active_from_hour", limits.activeFromHour);
    read("active_to_hour", limits.activeToHour);
    read("breaker_threshold", limits.breakerThreshold);
    read("breaker_pause_minutes", limits.breakerPauseMinutes);
    read("slow_after_days", limits.slowAfterDays);
    read("slow_interval_minutes", limits.slowIntervalMinutes);
    return limits;
}

// Used for the sites of the catalog and for the site of a resolved link, so a change here reaches
// both.
RadarSite RadarSite::fromJson(const Json& json)
{
    static constexpr const char* kRecord = "radar site";
    json_read::requireObject(json, kRecord);
    RadarSite site;
    site.slug = json_read::requiredText(json, kRecord, "slug");
    site.name = json_read::requiredText(json, kRecord, "name");
    site.domains = json_read::textList(json, kRecord, "domains");
    // The fallback is the value the new object already holds, which keeps the default in the
    // type's definition alone. The price unit below works the same way, and it decides the
    // conversion to rials when a page names no currency.
    site.adapter = json_read::optionalText(json, kRecord, "adapter").value_or(site.adapter);
    site.priceUnit = json_read::optionalText(json, kRecord, "price_unit").value_or(site.priceUnit);
    // A site without limits gets the default ones.
    site.limits = RadarLimits::fromJson(optionalObject(json, kRecord, "limits"));
    return site;
}

RadarIndex RadarIndex::fromJson(const Json& json)
{
    static constexpr const char* kRecord = "radar index";
    json_read::requireObject(json, kRecord);
    // Filled by position: code first, then name. Both are texts, so swapping them would still
    // compile.
    return {json_read::requiredText(json, kRecord, "code"),
            json_read::requiredText(json, kRecord, "name")};
}

RadarCatalog RadarCatalog::fromJson(const Json& json)
{
    static constexpr const char* kRecord = "radar catalog";
    json_read::requireObject(json, kRecord);
    // Sites come before indexes, following the order of the fields.
    return {json_read::optionalListOf<RadarSite>(json, kRecord, "sites"),
            json_read::optionalListOf<RadarIndex>(json, kRecord, "indexes")};
}

ResolvedLink ResolvedLink::fromJson(const Json& json)
{
    static constexpr const char* kRecord = "resolved link";
    json_read::requireObject(json, kRecord);
    ResolvedLink link;
    link.key = json_read::requiredText(json, kRecord, "key");
    // The site is required here, because a link without one could not be matched to a price unit
    // or limits.
    link.site = RadarSite::fromJson(json_read::requiredObject(json, kRecord, "site"));
    return link;
}

Json LinkPreview::toReadingJson() const
{
    // Absent values are written as null, so all four keys are present. The inner pairs each begin
    // with a text, which makes the JSON library build an object and not a list.
    return Json{{"price", price},
                {"in_stock", inStock ? Json(*inStock) : Json(nullptr)},
                {"title", orNull(title)},
                {"image_url", orNull(imageUrl)}};
}

ClaimItem ClaimItem::fromJson(const Json& json)
{
    static constexpr const char* kRecord = "claim item";
    json_read::requireObject(json, kRecord);
    // Four texts filled by position; a changed field order would still compile and mix them up.
    // The claim token goes back to the server in ReadingReport::toJson(), next to the same watch
    // id.
    return {json_read::requiredText(json, kRecord, "watch_id"),
            json_read::requiredText(json, kRecord, "claim_token"),
            json_read::requiredText(json, kRecord, "url"),
            json_read::requiredText(json, kRecord, "site")};
}

// Explains why a watch was not handed out. The watch id must be there but is not kept.
ClaimSkip ClaimSkip::fromJson(const Json& json)
{
    static constexpr const char* kRecord = "claim skip";
    json_read::requireObject(json, kRecord);
    readNotKept(json, kRecord, "watch_id", &requiredTextKey);
    ClaimSkip skip;
    skip.reason = json_read::optionalText(json, kRecord, "reason").value_or(QString());
    // Stays absent when not given, so that is not mistaken for a wait of 0 seconds.
    skip.retryAfterSeconds = truncatedOf(json, kRecord, "retry_after_seconds");
    return skip;
}

// Holds the watches handed out, those skipped, and limits by site for this round.
ClaimResult ClaimResult::fromJson(const Json& json)
{
    static constexpr const char* kRecord = "claim result";
    json_read::requireObject(json, kRecord);
    ClaimResult result;
    result.items = json_read::optionalListOf<ClaimItem>(json, kRecord, "items");
    result.skipped = json_read::optionalListOf<ClaimSkip>(json, kRecord, "skipped");
    // "sites" is an object whose keys are the slugs, not a list as in the catalog.
    if (const Json* sites = optionalObject(json, kRecord, "sites")) {
        for (const auto& [slug, entry] : sites->items()) {
            const Json& site = json_read::object(entry, kRecord, "sites");
            // A slug whose entry has no limits is still entered, with the default ones, so looking
            // it up finds something.
            result.siteLimits[QString::fromStdString(slug)] =
                RadarLimits::fromJson(optionalObject(site, kRecord, "limits"));
        }
    }
    return result;
}

// A site as the monitor shows it: slug and name are required, the limits fall back to the
// defaults, and both times may be absent.
MonitorSite MonitorSite::fromJson(const Json& json)
{
    static constexpr const char* kRecord = "monitor site";
    json_read::requireObject(json, kRecord);
    MonitorSite site;
    site.slug = json_read::requiredText(json, kRecord, "slug");
    site.name = json_read::requiredText(json, kRecord, "name");
    site.limits = RadarLimits::fromJson(optionalObject(json, kRecord, "limits"));
    // A fraction is cut off and a missing count reads as 0.
    site.watches = truncatedOf(json, kRecord, "watches").value_or(0);
    site.nextReadAt = lenientDate(json, "next_read_at");
    site.lastReadAt = lenientDate(json, "last_read_at");
    return site;
}

// Just the device id is required; platform, name and last sighting stay absent when not given.
MonitorDevice MonitorDevice::fromJson(const Json& json)
{
    static constexpr const char* kRecord = "monitor device";
    json_read::requireObject(json, kRecord);
    MonitorDevice device;
    device.deviceId = json_read::requiredText(json, kRecord, "device_id");
    device.platform = json_read::optionalText(json, kRecord, "platform");
    device.name = json_read::optionalText(json, kRecord, "name");
    device.lastSeenAt = lenientDate(json, "last_seen_at");
    // Read like the watch count of a site: truncated, and 0 when missing.
    device.readsTotal = truncatedOf(json, kRecord, "reads_total").value_or(0);
    return device;
}

RadarMonitor RadarMonitor::fromJson(const Json& json)
{
    static constexpr const char* kRecord = "radar monitor";
    json_read::requireObject(json, kRecord);
    RadarMonitor monitor;
    monitor.sites = json_read::optionalListOf<MonitorSite>(json, kRecord, "sites");
    monitor.devices = json_read::optionalListOf<MonitorDevice>(json, kRecord, "devices");
    // Any number passes, whole or not; the value has no field in the monitor.
    readNotKept(json, kRecord, "max_watches", &optionalNumberKey);
    return monitor;
}

// The watch id, claim token and status are written for every report; the values of the page follow
// for a successful one alone.
Json ReadingReport::toJson() const
{
    Json json = Json::object();
    json["watch_id"] = watchId.toStdString();
    json["claim_token"] = claimToken.toStdString();
    json["status"] = status.toStdString();
    // A report with status "blocked" and a leftover price of 500 sends its three first keys and no
    // price.
    if (status != QLatin1String("ok"))
        return json;
    putOptional(json, "price", price);
    // Written when known, so false means out of stock and a missing key means that nobody knows.
    if (inStock)
        json["in_stock"] = *inStock;
    putOptional(json, "title", title);
    putOptional(json, "image_url", imageUrl);
    return json;
}

// Builds the body for a new watch. Limits that are not set are left out, in contrast to
// priceWatchLimitsBody().
Json PriceWatchDraft::toJson() const
{
    Json json = Json::object();
    json["product_id"] = productId;
    json["source_kind"] = sourceKind.toStdString();
    json["source"] = source.toStdString();
    json["rule_type"] = toWire(ruleType).toStdString();
    // Just the two offset rules carry a value, so one left over in the draft from another choice
    // is not sent.
    if (ruleType == PriceRuleType::offsetAmount || ruleType == PriceRuleType::offsetPercent)
        putOptional(json, "rule_value", ruleValue);
    json["mode"] = toWire(mode).toStdString();
    putOptional(json, "floor_price", floorPrice);
    putOptional(json, "ceiling_price", ceilingPrice);
    if (minMarginPercent)
        json["min_margin_percent"] = *minMarginPercent;
    // The preview belongs to a page address; for another kind of source it is held back even if
    // the draft still has one.
    if (reading && sourceKind == QLatin1String("url"))
        json["reading"] = reading->toReadingJson();
    return json;
}

// Names all three limits each time, with null for one that is not set. A floor of 500 alone gives
// 500, null and null, so the body states the full set instead of leaving gaps.
Json priceWatchLimitsBody(std::optional<qint64> floorPrice, std::optional<qint64> ceilingPrice,
                          std::optional<double> minMarginPercent)
{
    Json json = Json::object();
    json["floor_price"] = floorPrice ? Json(*floorPrice) : Json(nullptr);
    json["ceiling_price"] = ceilingPrice ? Json(*ceilingPrice) : Json(nullptr);
    json["min_margin_percent"] = minMarginPercent ? Json(*minMarginPercent) : Json(nullptr);
    return json;
}

} // namespace orvane

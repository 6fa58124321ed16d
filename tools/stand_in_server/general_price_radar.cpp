// The general API's price radar: watches of outside prices on the business's products, the
// suggestions and price changes made from what devices read, the radar's settings and terms,
// and the claim and readings through which devices read pages for the business. The stand-in
// never reads a page itself: devices do, and report.
#include "tools/stand_in_server/api.h"
#include "tools/stand_in_server/invoicing_rules.h"

#include <algorithm>
#include <cmath>

namespace orvane::standin {

namespace {

using Clock = std::chrono::system_clock;

// The version a business must have accepted before claim hands out work. Changing it makes
// consentJson report earlier acceptances as not accepted.
const char* const kTermsVersion = "1";
const char* const kWatchNotFound = "پایش پیدا نشد.";
const char* const kSuggestionNotFound = "پیشنهاد پیدا نشد.";
const char* const kChangeNotFound = "تغییر قیمت پیدا نشد.";
// Used in three places that must agree: the limits told to clients, the next_read_at of a watch
// and the waiting time in claim.
constexpr int kAutoIntervalMinutes = 30;
// The shorter wait that claim applies when a device names the watches it wants.
constexpr int kManualGapSeconds = 120;

// One supported shop. The slug is what a watch stores in its site field, and monitor matches on
// it; the domains decide in resolveUrl which addresses belong to the shop.
struct SiteInfo
{
    const char* slug;
    const char* name;
    std::vector<std::string> domains;
    const char* adapter;
    const char* priceUnit;
};

// Built on the first call and kept until the program ends, so the SiteInfo pointers that
// resolveUrl returns stay valid.
const std::vector<SiteInfo>& sites()
{
    static const std::vector<SiteInfo> list{
        {"kalashop", "کالاشاپ", {"kalashop.ir"}, "generic", "toman"},
        {"bazarnet", "بازارنت", {"bazarnet.ir"}, "generic", "rial"},
        {"digikala", "دیجی‌کالا", {"digikala.com"}, "digikala", "rial"},
    };
    return list;
}

// Pairs of code and shown name. createWatch stores the code as the watch's source key and the name
// as its label.
const std::vector<std::pair<const char*, const char*>>& indexes()
{
    static const std::vector<std::pair<const char*, const char*>> list{{"gold_18k", "طلای ۱۸ عیار"},
                                                                       {"usd_free", "دلار آزاد"}};
    return list;
}

// claim applies the first two values itself. The others are reported here without being applied by
// the handlers below.
Json limitsJson()
{
    return Json{{"auto_interval_minutes", kAutoIntervalMinutes},
                {"manual_gap_seconds", kManualGapSeconds},
                {"request_spacing_seconds", 8},
                {"hourly_cap", 120},
                {"active_from_hour", 8},
                {"active_to_hour", 23},
                {"breaker_threshold", 3},
                {"breaker_pause_minutes", 360},
                {"slow_after_days", 3},
                {"slow_interval_minutes", 360}};
}

Json siteJson(const SiteInfo& site)
{
    return Json{{"slug", site.slug},
                {"name", site.name},
                {"domains", site.domains},
                {"adapter", site.adapter},
                {"price_unit", site.priceUnit},
                {"limits", limitsJson()}};
}

// Takes its text by value and changes that copy. The cast to unsigned char matters because tolower
// is undefined for negative values, which the bytes of Persian text can be where char is signed.
std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The site a page address belongs to, and the address as the radar keeps it.
std::optional<std::pair<const SiteInfo*, std::string>> resolveUrl(const std::string& url)
{
    const std::string text = trimmed(url);
    const std::string scheme = "https://";
    // The scheme is compared in lower case, so its spelling does not matter, but an address
    // without https is refused.
    if (lower(text).rfind(scheme, 0) != 0)
        return std::nullopt;
    const std::string rest = text.substr(scheme.size());
    // The host ends at the first slash, question mark or hash. When there is none, find_first_of
    // gives npos and substr takes the whole rest.
    const std::string host = lower(rest.substr(0, rest.find_first_of("/?#")));
    // A host fits when it is the domain itself or a subdomain of it. The dot in the comparison
    // keeps out a longer name that merely ends in the same letters. The address is put together
    // again with scheme and host in lower case and the rest untouched, because paths can depend on
    // case. This makes the result usable as a key for finding duplicates.
    for (const SiteInfo& site : sites())
        for (const std::string& domain : site.domains)
            if (host == domain || (host.size() > domain.size() && host.ends_with("." + domain)))
                return std::pair{&site, scheme + host + rest.substr(host.size())};
    return std::nullopt;
}

// Works for any type that can be tested and dereferenced; an empty value is written as null.
Json optionalJson(const auto& value)
{
    return value ? Json(*value) : Json(nullptr);
}

Json timeJson(const std::optional<Clock::time_point>& at)
{
    return at ? Json(instantText(*at)) : Json(nullptr);
}

// Returns a reference into the business, so what handlers change through it is stored at once.
PriceRadarData& radarOf(Call& call)
{
    return call.business->priceRadar;
}

// The pointer leads into the vector of watches, so it must not be kept across an insertion or
// removal there.
RadarWatchRecord* watchById(Call& call, const std::string& id)
{
    for (RadarWatchRecord& watch : radarOf(call).watches)
        if (watch.id == id)
            return &watch;
    return nullptr;
}

// Returns JSON null when the product is no longer in the catalogue, so watches, suggestions and
// changes that name it can still be listed.
Json productJson(Call& call, std::int64_t productId)
{
    const CatalogProduct* product = call.business->catalog.product(productId);
    if (!product)
        return nullptr;
    return Json{{"id", product->id},
                {"name", product->name},
                {"sale_price", product->salePrice},
                {"purchase_price", optionalJson(product->purchasePrice)}};
}

// The product is looked up anew, so its sale_price is today's, while current_price is the one
// stored when the suggestion was made. The two differ once the product's price has been edited. A
// watch that cannot be found leaves the label empty.
Json suggestionJson(Call& call, const RadarSuggestionRecord& suggestion)
{
    const RadarWatchRecord* watch = watchById(call, suggestion.watchId);
    // The margin is a share of the suggested price, not of the source price, and a price of zero
    // is kept out of the division. Suggested 1100 against source 1000 gives 100 * 100 / 1100 =
    // 9.09, which is sent as 9.1 after rounding to one decimal.
    const double margin = suggestion.suggestedPrice > 0
                              ? 100.0 * (suggestion.suggestedPrice - suggestion.sourcePrice) /
                                    static_cast<double>(suggestion.suggestedPrice)
                              : 0.0;
    return Json{{"id", suggestion.id},
                {"status", suggestion.status},
                {"price_watch_id", suggestion.watchId},
                {"product", productJson(call, suggestion.productId)},
                {"watch_label", watch ? watch->label : std::string()},
                {"current_price", suggestion.currentPrice},
                {"suggested_price", suggestion.suggestedPrice},
                {"source_price", suggestion.sourcePrice},
                {"margin_percent", std::round(margin * 10) / 10},
                {"adjustments", Json::array()},
                {"review_reason", nullptr}};
}

// The first match is enough, because suggestFrom retires a watch's pending suggestion before it
// adds another.
const RadarSuggestionRecord* pendingSuggestionOf(Call& call, const std::string& watchId)
{
    for (const RadarSuggestionRecord& suggestion : radarOf(call).suggestions)
        if (suggestion.watchId == watchId && suggestion.status == "pending")
            return &suggestion;
    return nullptr;
}

// Joins the stored watch with values worked out now: the gap to our price, the next reading time
// and the pending suggestion. A product that is gone leaves product, our_price and gap_percent
// null.
Json watchJson(Call& call, const RadarWatchRecord& watch)
{
    const CatalogProduct* product = call.business->catalog.product(watch.productId);
    // The history holds only source prices. our_price is the product's present sale price repeated
    // at each point, so it does not show what we charged at that time.
    Json history = Json::array();
    for (const RadarPoint& point : watch.history)
        history.push_back(Json{{"price", point.price},
                               {"our_price", product ? Json(product->salePrice) : Json(nullptr)},
                               {"observed_at", instantText(point.at)}});
    // Says how far our price lies from the source price, in percent with one decimal; above zero
    // means we are dearer. Our 1000 against 1100 gives 1000 * -100 / 1100 = -90.9, rounded to -91
    // and divided by 10 to -9.1. Without a product or a positive last price it stays empty.
    std::optional<double> gap;
    if (product && watch.lastPrice && *watch.lastPrice > 0)
        gap = std::round(1000.0 * (product->salePrice - *watch.lastPrice) /
                         static_cast<double>(*watch.lastPrice)) /
              10;
    // Only active page watches have a next reading. One that was never read is due now, and the
    // others 30 minutes after the last reading, the same wait claim uses for devices that name no
    // watches.
    std::optional<Clock::time_point> next;
    if (watch.active && watch.sourceKind == "url")
        next = watch.lastReadAt ? *watch.lastReadAt + std::chrono::minutes(kAutoIntervalMinutes)
                                : call.store.now();
    const RadarSuggestionRecord* pending = pendingSuggestionOf(call, watch.id);
    // last_observed_at comes from the last price in the history, while last_read_at also moves on
    // a failed reading, so the two can differ. An inactive watch is shown as "paused", but its
    // stored status is kept and returns when it is switched on again.
    return Json{{"id", watch.id},
                {"product", productJson(call, watch.productId)},
                {"source_kind", watch.sourceKind},
                {"source_key", watch.sourceKey},
                {"label", watch.label},
                {"rule_type", watch.ruleType},
                {"rule_value", optionalJson(watch.ruleValue)},
                {"mode", watch.mode},
                {"floor_price", optionalJson(watch.floorPrice)},
                {"ceiling_price", optionalJson(watch.ceilingPrice)},
                {"min_margin_percent", optionalJson(watch.minMarginPercent)},
                {"notify_threshold_percent", nullptr},
                {"is_active", watch.active},
                {"source_title", optionalJson(watch.sourceTitle)},
                {"last_price", optionalJson(watch.lastPrice)},
                {"previous_price", optionalJson(watch.previousPrice)},
                {"last_in_stock", optionalJson(watch.lastInStock)},
                {"last_observed_at", watch.history.empty()
                                         ? Json(nullptr)
                                         : Json(instantText(watch.history.back().at))},
                {"last_read_at", timeJson(watch.lastReadAt)},
                {"next_read_at", timeJson(next)},
                {"status", watch.active ? watch.status : std::string("paused")},
                {"last_error", optionalJson(watch.lastError)},
                {"gap_percent", optionalJson(gap)},
                {"pending_suggestion", pending ? suggestionJson(call, *pending) : Json(nullptr)},
                {"history", history}};
}

// Old and new price are those stored with the change; the product beside them is read from the
// catalogue now and may have another price.
Json changeJson(Call& call, const RadarChangeRecord& change)
{
    return Json{{"id", change.id},
                {"product", productJson(call, change.productId)},
                {"old_price", change.oldPrice},
                {"new_price", change.newPrice},
                {"can_undo", change.canUndo},
                {"created_at", instantText(change.at)}};
}

// Watches, suggestions and changes share one counter. At 4, a new watch becomes "w4" and a
// suggestion made from it "s5", so gaps within one kind are normal.
std::string nextId(Call& call, const char* prefix)
{
    return prefix + std::to_string(radarOf(call).nextId++);
}

// A missing key, null and a value of another type all give an empty result. A number written with
// a fraction, such as 5.0, is not an integer either. Callers that must tell a missing key from
// null have to ask the body themselves, as updateWatch does.
std::optional<std::int64_t> integerOf(const Json& body, const char* key)
{
    const auto it = body.find(key);
    if (it == body.end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<std::int64_t>();
}

// Accepts whole and fractional numbers alike, for the percent fields.
std::optional<double> numberOf(const Json& body, const char* key)
{
    const auto it = body.find(key);
    if (it == body.end() || !it->is_number())
        return std::nullopt;
    return it->get<double>();
}

// The price the watch's rule asks for, kept within the watch's limits, rounded as the settings say.
std::optional<std::int64_t> rulePrice(const PriceRadarData& radar, const RadarWatchRecord& watch,
                                      std::int64_t source)
{
    // An amount rule adds its value to the source price, and a negative value goes below it. A
    // percent rule counts in hundredths of a percent: 250 on a source of 100000 gives 100000 *
    // 1.025 = 102500. A missing value counts as 0. Any other rule, such as the default "none",
    // asks for no price.
    double price = 0;
    if (watch.ruleType == "equal" || watch.ruleType == "index_follow")
        price = static_cast<double>(source);
    else if (watch.ruleType == "offset_amount")
        price = static_cast<double>(source + watch.ruleValue.value_or(0));
    else if (watch.ruleType == "offset_percent")
        price = source * (1 + watch.ruleValue.value_or(0) / 10000.0);
    else
        return std::nullopt;
    // A step of at least 1 keeps the division from meeting zero. With a step of 1000, 102530
    // becomes 102.53, then 103, then 103000; halves are rounded away from zero.
    const double step = static_cast<double>(std::max<std::int64_t>(radar.rounding, 1));
    auto rounded = static_cast<std::int64_t>(std::llround(price / step) * step);
    // Limits come after rounding, so rounding cannot carry the price past them. The result then
    // need not be a multiple of the step: a floor of 103400 turns 103000 into 103400.
    if (watch.floorPrice)
        rounded = std::max(rounded, *watch.floorPrice);
    // Applied last, so the ceiling wins if it is set below the floor.
    if (watch.ceilingPrice)
        rounded = std::min(rounded, *watch.ceilingPrice);
    // Zero or less is no price to offer. An offset of -500 on a source of 300 gives -200 and
    // therefore nothing, unless a floor has lifted it.
    return rounded > 0 ? std::optional(rounded) : std::nullopt;
}

// Turns a source price into a pending suggestion. createWatch calls it for the reading sent with a
// new watch, and readings for each successful one. It does not touch the product's price; that
// happens in applySuggestion. Watches in another mode return before anything changes.
void suggestFrom(Call& call, RadarWatchRecord& watch, std::int64_t source)
{
    PriceRadarData& radar = radarOf(call);
    CatalogProduct* product = call.business->catalog.product(watch.productId);
    if (!product || watch.mode != "suggest")
        return;
    const auto price = rulePrice(radar, watch, source);
    // Done before the test below, so an older suggestion is withdrawn even when the new reading
    // leads to none. Otherwise a suggestion based on an outdated source price could still be
    // applied.
    for (RadarSuggestionRecord& old : radar.suggestions)
        if (old.watchId == watch.id && old.status == "pending")
            old.status = "superseded";
    // Nothing to suggest when the rule gives no price or the product already has it.
    if (!price || *price == product->salePrice)
        return;
    // The present sale price is stored with the suggestion so that applySuggestion can tell
    // whether it was changed in the meantime.
    radar.suggestions.push_back(RadarSuggestionRecord{
        nextId(call, "s"), watch.id, "pending", product->id, product->salePrice, *price, source});
}

// Wraps a value in the usual 200 reply. Handlers that answer 201 build theirs by hand.
Reply data(Json value)
{
    return {200, Json{{"data", std::move(value)}}};
}

// Compares each watch's last price with the product's sale price in one pass. The counts go by
// watch, so a product watched at two sources adds two to products_compared.
Reply summary(Call& call)
{
    std::int64_t compared = 0, cheaper = 0, dearer = 0, inLine = 0, broken = 0, monthly = 0;
    Json opportunities = Json::array();
    for (const RadarWatchRecord& watch : radarOf(call).watches) {
        // Counted before the watches without a product or price are skipped, so one that failed on
        // its first reading is included. The comparison adds 1 or 0.
        broken += watch.status == "error";
        const CatalogProduct* product = call.business->catalog.product(watch.productId);
        if (!product || !watch.lastPrice)
            continue;
        ++compared;
        if (product->salePrice < *watch.lastPrice) {
            ++cheaper;
            // The gain assumes a fixed 10 units a month, the same figure sent as units_30d. Our
            // 90000 against 100000 gives 10000 * 10 = 100000, and monthly sums this over all
            // cheaper watches.
            const std::int64_t gain = (*watch.lastPrice - product->salePrice) * 10;
            monthly += gain;
            opportunities.push_back(Json{{"product_id", product->id},
                                         {"name", product->name},
                                         {"our_price", product->salePrice},
                                         {"market_price", *watch.lastPrice},
                                         {"units_30d", 10},
                                         {"monthly_gain", gain}});
        } else if (product->salePrice > *watch.lastPrice) {
            ++dearer;
        } else {
            ++inLine;
        }
    }
    std::int64_t pending = 0;
    for (const RadarSuggestionRecord& suggestion : radarOf(call).suggestions)
        pending += suggestion.status == "pending";
    // The number of watches covers all of them, including those skipped above, so it can exceed
    // products_compared.
    return data(Json{{"watches", radarOf(call).watches.size()},
                     {"products_compared", compared},
                     {"cheaper_than_market", cheaper},
                     {"dearer_than_market", dearer},
                     {"in_line", inLine},
                     {"pending_suggestions", pending},
                     {"broken_watches", broken},
                     {"opportunity_monthly", monthly},
                     {"opportunities", opportunities}});
}

// Returns the first watches in stored order, 20 unless per_page says otherwise. The value is held
// between 1 and 100, so 500 gives at most 100; text that parseId does not accept leaves the 20.
Reply listWatches(Call& call)
{
    std::size_t perPage = 20;
    if (const auto asked = parseId(call.request.get_param_value("per_page")))
        perPage = static_cast<std::size_t>(std::clamp<std::int64_t>(*asked, 1, 100));
    Json list = Json::array();
    for (const RadarWatchRecord& watch : radarOf(call).watches)
        if (list.size() < perPage)
            list.push_back(watchJson(call, watch));
    return data(list);
}

// Tells a client in advance whether a link can be watched, and stores nothing. The key comes from
// the same resolveUrl that createWatch uses, so it is the key the watch would get. An empty link
// is a field error, while an unsupported shop has its own error code.
Reply resolveLink(Call& call)
{
    const auto url = textField(call.body, "url");
    if (!url || trimmed(*url).empty()) {
        FieldErrors errors;
        errors.add("url", "پیوند محصول را وارد کنید.");
        return errors.reply();
    }
    const auto resolved = resolveUrl(*url);
    if (!resolved)
        return withError(422, "unsupported_site",
                         "این فروشگاه هنوز پشتیبانی نمی‌شود.");
    return data(Json{{"key", resolved->second}, {"site", siteJson(*resolved->first)}});
}

// Fills the new watch while checking the input, but stores it only when all checks have passed. An
// optional reading in the body gives the watch its first price at once, so that a suggestion can
// already be part of the reply.
Reply createWatch(Call& call)
{
    FieldErrors errors;
    const auto productId = integerOf(call.body, "product_id");
    if (!productId || !call.business->catalog.product(*productId))
        errors.add("product_id", "کالا را انتخاب کنید.");
    const std::string kind = textField(call.body, "source_kind").value_or("");
    const std::string source = textField(call.body, "source").value_or("");
    RadarWatchRecord watch;
    // The source is an address, and the shop's name becomes the label. The key is the form
    // resolveUrl returns, not the text that was sent.
    if (kind == "url") {
        const auto resolved = resolveUrl(source);
        if (!resolved) {
            errors.add("source",
                       "این فروشگاه هنوز پشتیبانی نمی‌شود.");
        } else {
            watch.site = resolved->first->slug;
            watch.label = resolved->first->name;
            watch.sourceKey = resolved->second;
        }
    } else if (kind == "index") {
        // The code must match exactly. No site is set for an index watch, and claim passes it over
        // because of its kind.
        const auto found = std::find_if(indexes().begin(), indexes().end(),
                                        [&](const auto& index) { return source == index.first; });
        if (found == indexes().end()) {
            errors.add("source", "شاخص بازار را انتخاب کنید.");
        } else {
            watch.label = found->second;
            watch.sourceKey = found->first;
        }
    } else {
        errors.add("source_kind", "منبع قیمت را انتخاب کنید.");
    }
    if (!errors.empty())
        return errors.reply();
    // The same source may be watched for different products, but only once for each product. This
    // has to follow the error reply above, since productId is known to hold a value only from
    // there on.
    for (const RadarWatchRecord& other : radarOf(call).watches)
        if (other.productId == *productId && other.sourceKey == watch.sourceKey)
            return withError(
                409, "duplicate_watch",
                "این منبع برای این کالا قبلاً پایش می‌شود.");
    // Taken after the duplicate check, so refused calls use up no number.
    watch.id = nextId(call, "w");
    watch.productId = *productId;
    watch.sourceKind = kind;
    // With the defaults "none" and "notify" a watch only records prices: suggestFrom returns at
    // the mode, and rulePrice has no price for that rule.
    watch.ruleType = textField(call.body, "rule_type").value_or("none");
    watch.ruleValue = integerOf(call.body, "rule_value");
    watch.mode = textField(call.body, "mode").value_or("notify");
    watch.floorPrice = integerOf(call.body, "floor_price");
    watch.ceilingPrice = integerOf(call.body, "ceiling_price");
    watch.minMarginPercent = numberOf(call.body, "min_margin_percent");
    // A reading without an integer price is ignored as a whole, and the watch is then created as
    // never read.
    if (const auto reading = call.body.find("reading");
        reading != call.body.end() && reading->is_object()) {
        if (const auto price = integerOf(*reading, "price")) {
            watch.lastPrice = *price;
            watch.history.push_back({*price, call.store.now()});
            // Counts as a reading, so claim makes devices wait before this page is read again.
            watch.lastReadAt = call.store.now();
            watch.status = "ok";
            watch.sourceTitle = textField(*reading, "title");
            watch.lastInStock = boolField(*reading, "in_stock");
        }
    }
    // The vector keeps a copy, so from here on the stored watch is used and no longer the local
    // one.
    radarOf(call).watches.push_back(watch);
    if (watch.lastPrice)
        suggestFrom(call, radarOf(call).watches.back(), *watch.lastPrice);
    // Built after suggestFrom, so that pending_suggestion already shows what the first reading led
    // to.
    return {201, Json{{"data", watchJson(call, radarOf(call).watches.back())}}};
}

Reply getWatch(Call& call)
{
    const RadarWatchRecord* watch = watchById(call, call.param(1));
    if (!watch)
        return message(404, kWatchNotFound);
    return data(watchJson(call, *watch));
}

// Changes only the fields named below; product, source and rule stay as created. A pending
// suggestion is not recomputed: new limits count from the next reading on.
Reply updateWatch(Call& call)
{
    RadarWatchRecord* watch = watchById(call, call.param(1));
    if (!watch)
        return message(404, kWatchNotFound);
    // Changed only when the body holds a usable value; unlike the limits below, these two cannot
    // be cleared.
    if (const auto active = boolField(call.body, "is_active"))
        watch->active = *active;
    if (const auto mode = textField(call.body, "mode"))
        watch->mode = *mode;
    // Here the presence of the key decides. A key with null removes the limit, because integerOf
    // then gives an empty result, while a missing key leaves the limit as it was.
    if (call.body.contains("floor_price"))
        watch->floorPrice = integerOf(call.body, "floor_price");
    if (call.body.contains("ceiling_price"))
        watch->ceilingPrice = integerOf(call.body, "ceiling_price");
    if (call.body.contains("min_margin_percent"))
        watch->minMarginPercent = numberOf(call.body, "min_margin_percent");
    return data(watchJson(call, *watch));
}

// Compares the size before and after to learn whether the id existed, so an unknown watch gets 404
// and nothing else is touched.
Reply deleteWatch(Call& call)
{
    auto& watches = radarOf(call).watches;
    const auto before = watches.size();
    const std::string id = call.param(1);
    std::erase_if(watches, [&](const RadarWatchRecord& watch) { return watch.id == id; });
    if (watches.size() == before)
        return message(404, kWatchNotFound);
    // Suggestions go with their watch, since they refer to it by id. Price changes stay and can
    // still be undone. A claim that is still out does no harm: readings finds no watch for it and
    // drops it.
    std::erase_if(radarOf(call).suggestions, [&](const RadarSuggestionRecord& suggestion) {
        return suggestion.watchId == id;
    });
    return {204, Json::object()};
}

// Suggestions that were applied, dismissed or superseded stay stored but are not listed.
Reply listSuggestions(Call& call)
{
    Json list = Json::array();
    for (const RadarSuggestionRecord& suggestion : radarOf(call).suggestions)
        if (suggestion.status == "pending")
            list.push_back(suggestionJson(call, suggestion));
    return data(list);
}

// Finds a suggestion by its own id, unlike pendingSuggestionOf, which goes by the watch. One that
// has been dealt with is not found, so a second apply or dismiss of the same suggestion gets 404.
RadarSuggestionRecord* pendingSuggestion(Call& call)
{
    for (RadarSuggestionRecord& suggestion : radarOf(call).suggestions)
        if (suggestion.id == call.param(1) && suggestion.status == "pending")
            return &suggestion;
    return nullptr;
}

// Puts the suggested price on the product and records the change so that undoChange can take it
// back.
Reply applySuggestion(Call& call)
{
    RadarSuggestionRecord* suggestion = pendingSuggestion(call);
    if (!suggestion)
        return message(404, kSuggestionNotFound);
    CatalogProduct* product = call.business->catalog.product(suggestion->productId);
    if (!product)
        return message(404, kSuggestionNotFound);
    // Guards against overwriting a price that was edited after the suggestion was made. If it was
    // made at 1000 and the product now costs 1050, the reply is 409, the price stays and the
    // suggestion remains pending.
    if (product->salePrice != suggestion->currentPrice)
        return withError(409, "price_changed",
                         "قیمت کالا در این فاصله تغییر کرده است. پیشنهاد را دوباره ببینید.");
    suggestion->status = "applied";
    // The record must be built before the price is overwritten, because it takes the old price
    // from the product.
    RadarChangeRecord change{nextId(call, "c"),          product->id, product->salePrice,
                             suggestion->suggestedPrice, true,        call.store.now()};
    product->salePrice = suggestion->suggestedPrice;
    // New changes go to the front, so listChanges returns the latest first without sorting.
    radarOf(call).changes.insert(radarOf(call).changes.begin(), change);
    return data(changeJson(call, change));
}

// Leaves the product's price alone. The watch goes on, so a later reading can bring the same
// suggestion again under a new id.
Reply dismissSuggestion(Call& call)
{
    RadarSuggestionRecord* suggestion = pendingSuggestion(call);
    if (!suggestion)
        return message(404, kSuggestionNotFound);
    suggestion->status = "dismissed";
    return {204, Json::object()};
}

Reply listChanges(Call& call)
{
    Json list = Json::array();
    for (const RadarChangeRecord& change : radarOf(call).changes)
        list.push_back(changeJson(call, change));
    return data(list);
}

// Sets the product back to its price before the change and records that step as a change of its
// own. A change from 1000 to 1100 stays in the list, followed by one from 1100 to 1000.
Reply undoChange(Call& call)
{
    auto& changes = radarOf(call).changes;
    const auto it = std::find_if(changes.begin(), changes.end(),
                                 [&](const RadarChangeRecord& c) { return c.id == call.param(1); });
    if (it == changes.end())
        return message(404, kChangeNotFound);
    CatalogProduct* product = call.business->catalog.product(it->productId);
    // The product must still have the price this change gave it; otherwise undoing would wipe out
    // a later edit.
    if (!it->canUndo || !product || product->salePrice != it->newPrice)
        return withError(409, "cannot_undo",
                         "این تغییر قیمت دیگر برگشت‌پذیر نیست.");
    // The flag is cleared here and is false in the new record too, so a change can be undone once
    // and the undo itself cannot be undone.
    it->canUndo = false;
    RadarChangeRecord undo{nextId(call, "c"), product->id, product->salePrice,
                           it->oldPrice,      false,       call.store.now()};
    product->salePrice = it->oldPrice;
    // Must come last: inserting into the vector makes the iterator invalid, so everything needed
    // from it has been read by now.
    changes.insert(changes.begin(), undo);
    return data(changeJson(call, undo));
}

Json settingsJson(const PriceRadarData& radar)
{
    return Json{{"min_margin_percent", radar.minMarginPercent},
                {"max_step_percent", radar.maxStepPercent},
                {"rounding", radar.rounding}};
}

// Needs all three values in each call, although the route is a PATCH. Errors are collected first
// and nothing is stored unless every value passes, so the settings never change by halves.
Reply updateSettings(Call& call)
{
    PriceRadarData& radar = radarOf(call);
    FieldErrors errors;
    const auto margin = numberOf(call.body, "min_margin_percent");
    const auto step = numberOf(call.body, "max_step_percent");
    const auto rounding = integerOf(call.body, "rounding");
    // A margin of 0 is allowed, whereas the largest step below must be above 0; both may go up to
    // 100.
    if (!margin || *margin < 0 || *margin > 100)
        errors.add("min_margin_percent", "حداقل حاشیه سود باید بین ۰ تا ۱۰۰ درصد باشد.");
    if (!step || *step <= 0 || *step > 100)
        errors.add("max_step_percent", "بیشترین تغییر باید بین ۰ تا ۱۰۰ درصد باشد.");
    if (!rounding || *rounding < 1)
        errors.add("rounding", "گرد کردن را انتخاب کنید.");
    if (!errors.empty())
        return errors.reply();
    radar.minMarginPercent = *margin;
    radar.maxStepPercent = *step;
    // rulePrice uses this as its step from the next suggestion on. Pending suggestions keep their
    // price.
    radar.rounding = *rounding;
    return data(settingsJson(radar));
}

Json consentJson(const PriceRadarData& radar)
{
    return Json{{"required_version", kTermsVersion},
                {"accepted", radar.acceptedTerms == kTermsVersion}};
}

Reply acceptConsent(Call& call)
{
    // The client must send back the version it showed the user. A missing version is an empty
    // optional, compares unequal and is refused like an old one.
    if (textField(call.body, "version") != kTermsVersion)
        return withError(
            422, "terms_outdated",
            "نسخه قوانین به‌روز نیست. دوباره تلاش کنید.");
    radarOf(call).acceptedTerms = kTermsVersion;
    return data(consentJson(radarOf(call)));
}

Reply consentRequired()
{
    return withError(403, "consent_required", "قوانین رادار قیمت پذیرفته نشده است.");
}

// Hands a device the pages it should read, each with a token that readings asks for later. Consent
// is checked first, so without it the device is not even recorded. The answer also names watches
// that were read too recently and the limits of the sites involved.
Reply claim(Call& call)
{
    PriceRadarData& radar = radarOf(call);
    if (radar.acceptedTerms != kTermsVersion)
        return consentRequired();
    const std::string deviceId = textField(call.body, "device_id").value_or("");
    if (deviceId.empty()) {
        FieldErrors errors;
        errors.add("device_id", "شناسه دستگاه لازم است.");
        return errors.reply();
    }
    // The entry is created on a device's first claim. Later claims refresh the platform and the
    // time but keep the count of readings.
    RadarDeviceRecord& device = radar.devices[deviceId];
    device.platform = textField(call.body, "platform").value_or("");
    device.lastSeen = call.store.now();
    // Without a list this is an automatic round over all watches. With a list only the named ones
    // are considered, so an empty list yields nothing. Entries that are not strings are dropped.
    std::optional<std::vector<std::string>> asked;
    if (const auto ids = call.body.find("watch_ids"); ids != call.body.end() && ids->is_array()) {
        asked.emplace();
        for (const Json& id : *ids)
            if (id.is_string())
                asked->push_back(id.get<std::string>());
    }
    const auto now = call.store.now();
    Json items = Json::array();
    Json skipped = Json::array();
    Json siteLimits = Json::object();
    for (const RadarWatchRecord& watch : radar.watches) {
        // Index watches have no page to read. They and inactive ones are left out without an entry
        // in skipped, even when the device asked for them.
        if (watch.sourceKind != "url" || !watch.active)
            continue;
        if (asked && std::find(asked->begin(), asked->end(), watch.id) == asked->end())
            continue;
        // Naming watches shortens the wait from 1800 seconds to 120.
        const auto gap = asked ? std::chrono::seconds(kManualGapSeconds)
                               : std::chrono::seconds(kAutoIntervalMinutes * 60);
        // The remaining wait is sent along: a watch read 50 seconds ago and asked for by name
        // gives 120 - 50 = 70. Parts of a second are cut off. A watch that was never read does not
        // wait.
        if (watch.lastReadAt && now < *watch.lastReadAt + gap) {
            const auto wait =
                std::chrono::duration_cast<std::chrono::seconds>(*watch.lastReadAt + gap - now);
            skipped.push_back(Json{{"watch_id", watch.id},
                                   {"reason", "too_soon"},
                                   {"retry_after_seconds", wait.count()}});
            continue;
        }
        // Ties the token to this watch and this device. Claiming does not move lastReadAt; only a
        // reading does, so a claim that is never answered does not hold the watch back.
        const std::string token = call.store.randomHex(12);
        radar.claims[token] = RadarClaim{watch.id, deviceId};
        items.push_back(Json{{"watch_id", watch.id},
                             {"claim_token", token},
                             {"url", watch.sourceKey},
                             {"site", watch.site}});
        // Keyed by site, so several pages of one shop give a single entry.
        siteLimits[watch.site] = Json{{"limits", limitsJson()}};
    }
    return data(Json{{"items", items}, {"skipped", skipped}, {"sites", siteLimits}});
}

Reply catalog(Call&)
{
    Json siteList = Json::array();
    for (const SiteInfo& site : sites())
        siteList.push_back(siteJson(site));
    Json indexList = Json::array();
    for (const auto& [code, name] : indexes())
        indexList.push_back(Json{{"code", code}, {"name", name}});
    return data(Json{{"sites", siteList}, {"indexes", indexList}});
}

// Takes in what devices read. Each entry is handled on its own, and one that does not fit its
// claim is passed over without stopping the rest. A successful reading updates the watch and may
// lead to a suggestion.
Reply readings(Call& call)
{
    PriceRadarData& radar = radarOf(call);
    // A missing id becomes an empty text and fits no claim, because claim refuses empty device
    // ids.
    const std::string deviceId = textField(call.body, "device_id").value_or("");
    const auto list = call.body.find("readings");
    if (list == call.body.end() || !list->is_array())
        return message(422, "خوانش‌ها فرستاده نشد.");
    for (const Json& reading : *list) {
        if (!reading.is_object())
            continue;
        const auto token = textField(reading, "claim_token");
        const auto claimIt = token ? radar.claims.find(*token) : radar.claims.end();
        // The token must be known, belong to this device and have been given out for this watch.
        // The test for end() comes first because the others read through the iterator. A missing
        // watch_id is an empty optional and compares unequal.
        if (claimIt == radar.claims.end() || claimIt->second.deviceId != deviceId ||
            textField(reading, "watch_id") != claimIt->second.watchId)
            continue;
        RadarWatchRecord* watch = watchById(call, claimIt->second.watchId);
        // A token serves for one reading, so a report sent twice is counted once. The watch id is
        // read on the line before, since erasing makes the iterator invalid.
        radar.claims.erase(claimIt);
        if (!watch)
            continue;
        const std::string status = textField(reading, "status").value_or("");
        // The device did not read the page. The token is used up, but lastReadAt stays, so the
        // watch can be claimed again right away.
        if (status == "deferred")
            continue;
        // Set for failed readings too, so a page that cannot be read is also given its pause
        // before the next claim.
        watch->lastReadAt = call.store.now();
        ++radar.devices[deviceId].reads;
        const auto price = integerOf(reading, "price");
        // A status of "ok" still needs a price above zero. On failure the last price and the
        // history are kept, so comparisons go on with the last known price.
        if (status != "ok" || !price || *price <= 0) {
            watch->status = "error";
            watch->lastError = status;
            continue;
        }
        watch->status = "ok";
        watch->lastError.reset();
        // Must come before the new price is stored, or both fields would hold the same value.
        watch->previousPrice = watch->lastPrice;
        watch->lastPrice = *price;
        // Replaced each time, so a reading that says nothing about stock clears the earlier
        // answer. The title below is kept until a new one arrives.
        watch->lastInStock = boolField(reading, "in_stock");
        if (const auto title = textField(reading, "title"))
            watch->sourceTitle = title;
        watch->history.push_back({*price, call.store.now()});
        // Called last, when the watch already holds the new price.
        suggestFrom(call, *watch, *price);
    }
    // The same answer whether entries were used or passed over; a device cannot tell from it which
    // ones counted.
    return {202, Json::object()};
}

// Shows per site how many watches there are and when one was last read, and the devices that have
// made a claim.
Reply monitor(Call& call)
{
    const PriceRadarData& radar = call.business->priceRadar;
    Json siteList = Json::array();
    for (const SiteInfo& site : sites()) {
        std::int64_t count = 0;
        std::optional<Clock::time_point> last;
        // Counts inactive watches as well. Index watches have no site and so fit none of the
        // slugs.
        for (const RadarWatchRecord& watch : radar.watches) {
            if (watch.site != site.slug)
                continue;
            ++count;
            // Keeps the latest reading time of the site's watches; it stays empty, and is sent as
            // null, if none has been read.
            if (watch.lastReadAt && (!last || *watch.lastReadAt > *last))
                last = watch.lastReadAt;
        }
        // Sites without watches are left out instead of being shown with a count of 0.
        if (count == 0)
            continue;
        siteList.push_back(Json{{"slug", site.slug},
                                {"name", site.name},
                                {"limits", limitsJson()},
                                {"watches", count},
                                {"next_read_at", nullptr},
                                {"last_read_at", timeJson(last)}});
    }
    Json deviceList = Json::array();
    for (const auto& [id, device] : radar.devices)
        deviceList.push_back(Json{{"device_id", id},
                                  {"platform", device.platform},
                                  {"name", nullptr},
                                  {"last_seen_at", instantText(device.lastSeen)},
                                  {"reads_total", device.reads}});
    return data(Json{{"sites", siteList}, {"devices", deviceList}, {"max_watches", 200}});
}

// Keeps the name of a shop the user would like to see supported. It is only stored: the list in
// sites does not change, so resolveUrl goes on refusing that shop.
Reply requestSite(Call& call)
{
    const auto name = textField(call.body, "site_name");
    if (!name || trimmed(*name).empty()) {
        FieldErrors errors;
        errors.add("site_name", "نام فروشگاه را وارد کنید.");
        return errors.reply();
    }
    radarOf(call).siteRequests.push_back(trimmed(*name));
    return {201, Json{{"data", Json{{"site_name", trimmed(*name)}}}}};
}

} // namespace

// Under Access::business the handlers can rely on call.business, which radarOf reads without
// asking; resolveLink and catalog do not need it. The id pattern takes one path segment, which the
// handlers read as param(1).
void addGeneralPriceRadarRoutes(Routes& routes)
{
    const std::string base = "/api/price-radar";
    const std::string id = "([^/]+)";
    routes.get(base + "/summary", Access::business, summary);
    routes.get(base + "/watches", Access::business, listWatches);
    routes.post(base + "/watches", Access::business, createWatch);
    routes.post(base + "/watches/resolve", Access::business, resolveLink);
    routes.get(base + "/watches/" + id, Access::business, getWatch);
    routes.patch(base + "/watches/" + id, Access::business, updateWatch);
    routes.del(base + "/watches/" + id, Access::business, deleteWatch);
    routes.get(base + "/suggestions", Access::business, listSuggestions);
    routes.post(base + "/suggestions/" + id + "/apply", Access::business, applySuggestion);
    routes.post(base + "/suggestions/" + id + "/dismiss", Access::business, dismissSuggestion);
    routes.get(base + "/changes", Access::business, listChanges);
    routes.post(base + "/changes/" + id + "/undo", Access::business, undoChange);
    routes.get(base + "/settings", Access::business,
               [](Call& call) { return data(settingsJson(radarOf(call))); });
    routes.patch(base + "/settings", Access::business, updateSettings);
    routes.get(base + "/consent", Access::business,
               [](Call& call) { return data(consentJson(radarOf(call))); });
    routes.post(base + "/consent", Access::business, acceptConsent);
    routes.post(base + "/site-requests", Access::business, requestSite);
    routes.post(base + "/claim", Access::business, claim);
    routes.get(base + "/catalog", Access::business, catalog);
    routes.post(base + "/readings", Access::business, readings);
    routes.get(base + "/monitor", Access::business, monitor);
}

} // namespace orvane::standin

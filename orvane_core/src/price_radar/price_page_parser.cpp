/*
 * Reads a price, availability, title, image and currency out of a shop page's raw text or a
 * product API answer. For a page, parse() collects offers from the JSON-LD blocks and lets
 * chooseOffer() pick one; meta tags, microdata and the title element then fill what is still
 * absent. For the API shop, plan() turns the page address into an API address and a variant id,
 * and DigikalaReader::parse() needs that same id to find the right variant in the answer. Both
 * ways leave the price in the source's own unit, and rials() converts it afterwards. Missing or
 * odd input ends as an absent value, not as an exception thrown here.
 */
#include "price_radar/price_page_parser.h"

#include "api/json_read.h"
#include "platform/http/json_parse.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <cmath>
#include <map>
#include <vector>

namespace orvane {
namespace {

constexpr auto kCaseless = QRegularExpression::CaseInsensitiveOption;
constexpr auto kDotAll = QRegularExpression::DotMatchesEverythingOption;

// Above this a double no longer rounds to a 64-bit integer.
constexpr double kLargestPrice = 9.0e18;

// One offer whose price could be read. addCandidates() fills it by position, so the order of the
// fields matters.
struct Candidate
{
    // Absent when the offer says nothing that availabilityOf() knows; chooseOffer() then keeps it
    // in the running.
    std::optional<bool> available;
    std::optional<QString> currency;
    qint64 price = 0;
};

// Adds a half and takes the floor, so 1250.5 gives 1251 and 0.4 gives 0. Callers that must not
// accept 0 have to test for it themselves.
std::optional<qint64> rounded(double value)
{
    // The range has to be checked before the cast, because converting a double that does not fit a
    // 64-bit integer is undefined.
    if (!std::isfinite(value) || value <= 0 || value >= kLargestPrice)
        return std::nullopt;
    return static_cast<qint64>(std::floor(value + 0.5));
}

// Cut at a character boundary: half of a surrogate pair would not survive being written out.
QString cutTitle(QString title)
{
    if (title.size() > PageReading::kMaxTitleLength) {
        title.truncate(PageReading::kMaxTitleLength);
        // After the cut the text holds exactly 250 units, so back() has something to look at;
        // dropping a split pair leaves 249.
        if (title.back().isHighSurrogate())
            title.chop(1);
    }
    return title;
}

// Searches for the words inside the text, so a full schema address ending in "InStock" counts as
// well as the bare word. The search is case-sensitive, and a text with none of the words gives
// nothing rather than false.
std::optional<bool> availabilityOf(const Json* value)
{
    if (!value || !value->is_string())
        return std::nullopt;
    const std::string& text = value->get_ref<const std::string&>();
    const auto has = [&](const char* word) { return text.find(word) != std::string::npos; };
    // The negative words come first, so a text holding both kinds reads as unavailable.
    if (has("OutOfStock") || has("SoldOut") || has("Discontinued"))
        return false;
    if (has("InStock") || has("LimitedAvailability"))
        return true;
    return std::nullopt;
}

std::optional<bool> availabilityOf(const QString& text)
{
    // Wrapped as a JSON text so that meta tags and JSON-LD offers follow the same word rules.
    const Json value(text.toStdString());
    return availabilityOf(&value);
}

std::optional<QString> cleaned(const QString& text)
{
    // Trims the ends and folds inner runs of white space into one space; a text of white space
    // alone becomes absent, which lets parse() go on to its next source.
    QString result = text.simplified();
    if (result.isEmpty())
        return std::nullopt;
    return result;
}

// Accepts a null pointer, so the result of member() can be passed straight in.
std::optional<QString> cleanedJson(const Json* value)
{
    if (!value || !value->is_string())
        return std::nullopt;
    return cleaned(QString::fromStdString(value->get<std::string>()));
}

// The pointer leads into the given object and lives no longer than it does. A key that holds JSON
// null still gives a pointer, unlike a missing key, so callers that care must test for null.
const Json* member(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// The image may be a text, a list or an object. For a list just the first entry is looked at, and
// it counts when it is a text.
std::optional<QString> firstImage(const Json* value)
{
    if (!value)
        return std::nullopt;
    if (value->is_array())
        return value->empty() ? std::nullopt : cleanedJson(&value->front());
    if (value->is_object()) {
        const Json* url = member(*value, "url");
        // "contentUrl" is asked for when the "url" key is missing, not when its value is unusable.
        return cleanedJson(url ? url : member(*value, "contentUrl"));
    }
    return cleanedJson(value);
}

// "@type" may be one text or a list of texts; the name has to match "Product" exactly, including
// its case.
bool isProduct(const Json& object)
{
    const Json* type = member(object, "@type");
    if (!type)
        return false;
    if (type->is_string())
        return type->get_ref<const std::string&>() == "Product";
    if (type->is_array()) {
        for (const Json& entry : *type)
            if (entry.is_string() && entry.get_ref<const std::string&>() == "Product")
                return true;
    }
    return false;
}

// Walks the whole tree depth first, so products nested in a graph, a list or another product are
// found too. An outer product comes before those inside it, which decides whose title parse()
// takes. The stored pointers lead into the given value, which must outlive the list.
void collectProducts(const Json& value, std::vector<const Json*>& products)
{
    if (value.is_object()) {
        if (isProduct(value))
            products.push_back(&value);
        for (const auto& entry : value)
            collectProducts(entry, products);
    } else if (value.is_array()) {
        for (const Json& entry : value)
            collectProducts(entry, products);
    }
}

// Adds one candidate for each offer with a readable price. "offers" may be a single object or a
// list; with any other shape nothing is added.
void addCandidates(const Json& product, std::vector<Candidate>& candidates)
{
    const Json* offers = member(product, "offers");
    std::vector<const Json*> list;
    if (offers && offers->is_array()) {
        for (const Json& offer : *offers)
            if (offer.is_object())
                list.push_back(&offer);
    } else if (offers && offers->is_object()) {
        list.push_back(offers);
    }
    for (const Json* offer : list) {
        const Json* price = member(*offer, "price");
        // "lowPrice" steps in when "price" is missing or null. A price that is there but cannot be
        // read drops the offer instead.
        if (!price || price->is_null())
            price = member(*offer, "lowPrice");
        const auto read = price ? PricePageParser::toInt(*price) : std::nullopt;
        if (!read)
            continue;
        const Json* currency = member(*offer, "priceCurrency");
        candidates.push_back({availabilityOf(member(*offer, "availability")),
                              currency ? PageReading::currencyFrom(*currency) : std::nullopt,
                              *read});
    }
}

// Picks the cheapest offer not marked unavailable. With 900 sold out, 1200 of unknown availability
// and 1000 in stock, the pool is 1200 and 1000, and 1000 wins. The result is a copy, so it does
// not depend on the candidates afterwards.
std::optional<Candidate> chooseOffer(const std::vector<Candidate>& candidates)
{
    std::vector<const Candidate*> pool;
    for (const Candidate& candidate : candidates)
        if (candidate.available != false)
            pool.push_back(&candidate);
    // When all offers are unavailable they compete with each other, so the page still gives a
    // price, with available set to false.
    if (pool.empty())
        for (const Candidate& candidate : candidates)
            pool.push_back(&candidate);
    const Candidate* best = nullptr;
    for (const Candidate* candidate : pool)
        if (!best || candidate->price < best->price)
            best = candidate;
    return best ? std::optional(*best) : std::nullopt;
}

std::vector<Json> jsonLdBlocks(const QString& html)
{
    // The lazy group ends at the first closing tag; a greedy one would run several blocks together
    // into one text that is not JSON.
    static const QRegularExpression pattern(
        QStringLiteral(R"(<script[^>]+type=["']application/ld\+json["'][^>]*>(.*?)</script>)"),
        kCaseless | kDotAll);
    std::vector<Json> blocks;
    auto it = pattern.globalMatch(html);
    while (it.hasNext()) {
        // Decoded before parsing, so a block written with "&quot;" for its quotes still reads as
        // JSON.
        const QString text = PricePageParser::decodeReferences(it.next().captured(1).trimmed());
        Json value = parseJsonOrDiscarded(text.toStdString());
        // A block that is not valid JSON is passed over and the others still count.
        if (value.is_discarded())
            continue;
        if (value.is_object()) {
            blocks.push_back(std::move(value));
        } else if (value.is_array()) {
            // A top-level list is opened by one level, so what leaves here is objects alone;
            // deeper nesting is left to collectProducts().
            for (Json& element : value)
                if (element.is_object())
                    blocks.push_back(std::move(element));
        }
    }
    return blocks;
}

// Maps each tag's name to its decoded content. Names are stored in lower case, so lookups must use
// lower case as well, as with "pricecurrency".
std::map<QString, QString> metaTags(const QString& html)
{
    static const QRegularExpression tagPattern(QStringLiteral(R"(<meta\s+[^>]*>)"), kCaseless);
    static const QRegularExpression keyPattern(
        QStringLiteral(R"((?:property|name|itemprop)=["']([^"']+)["'])"), kCaseless);
    static const QRegularExpression valuePattern(QStringLiteral(R"(content=["']([^"']*)["'])"),
                                                 kCaseless);
    std::map<QString, QString> tags;
    auto it = tagPattern.globalMatch(html);
    while (it.hasNext()) {
        const QString tag = it.next().captured(0);
        // Name and content are matched separately, so their order inside the tag does not matter.
        const auto key = keyPattern.match(tag);
        const auto value = valuePattern.match(tag);
        if (!key.hasMatch() || !value.hasMatch())
            continue;
        // The first tag of a name wins and repeats are ignored. An empty content is stored too,
        // and counts as present.
        tags.try_emplace(key.captured(1).toLower(),
                         PricePageParser::decodeReferences(value.captured(1)));
    }
    return tags;
}

// The order of the keys is the order of preference. A key wins by being present, even if its value
// later proves unreadable. The pointer leads into the map and is valid while the map lives.
const QString* firstPresent(const std::map<QString, QString>& tags,
                            std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const auto it = tags.find(QLatin1String(key));
        if (it != tags.end())
            return &it->second;
    }
    return nullptr;
}

std::optional<qint64> textToInt(const QString& text)
{
    return PricePageParser::toInt(Json(text.toStdString()));
}

} // namespace

std::optional<QString> PageReading::currencyFrom(const Json& value)
{
    if (!value.is_string())
        return std::nullopt;
    const QString word = QString::fromStdString(value.get<std::string>()).trimmed().toUpper();
    if (word == QLatin1String("IRR") || word == QLatin1String("RIAL") ||
        word == QLatin1String("RIALS"))
        return QStringLiteral("rial");
    if (word == QLatin1String("IRT") || word == QLatin1String("TOMAN") ||
        word == QLatin1String("TOMANS"))
        return QStringLiteral("toman");
    return std::nullopt;
}

qint64 PageReading::rialMultiplier(const QString& sitePriceUnit) const
{
    // The page's own currency outranks the site's unit: 50000 marked "toman" gives 500000 rials
    // even where the site's unit is "rial".
    if (currency)
        return *currency == QLatin1String("rial") ? 1 : 10;
    return sitePriceUnit == QLatin1String("rial") ? 1 : 10;
}

std::optional<qint64> PageReading::rials(const QString& sitePriceUnit) const
{
    if (!price)
        return std::nullopt;
    // Compared before multiplying, so the product always fits.
    const qint64 multiplier = rialMultiplier(sitePriceUnit);
    // Integer division rounds down, which keeps the test strict enough: with a limit of 1005 and a
    // multiplier of 10, 100 passes as 1000 and 101 is refused.
    const qint64 largest = json_read::kLargestAmount / multiplier;
    if (*price > largest || *price < -largest)
        return std::nullopt;
    return *price * multiplier;
}

// A number goes straight to rounded(). A text is first rewritten with plain digits, then its first
// number is taken: "1,250,000.5 Toman" becomes "1250000.5Toman", matches "1250000.5" and gives
// 1250001.
std::optional<qint64> PricePageParser::toInt(const Json& value)
{
    if (value.is_number()) {
        const double number = value.get<double>();
        return rounded(number);
    }
    if (!value.is_string())
        return std::nullopt;
    const QString text = QString::fromStdString(value.get<std::string>());
    QString mapped;
    mapped.reserve(text.size());
    // Both digit ranges run from 0 to 9 in order, so the distance from the range's start is the
    // digit. Separators go before the match, since otherwise "12 500" would end at 12.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x06F0 && u <= 0x06F9)
            mapped += QChar(u'0' + (u - 0x06F0));
        else if (u >= 0x0660 && u <= 0x0669)
            mapped += QChar(u'0' + (u - 0x0660));
        else if (u == 0x066C || u == u',' || u == u' ')
            continue;
        else if (u == 0x066B)
            mapped += u'.';
        else
            mapped += c;
    }
    static const QRegularExpression number(QStringLiteral("[0-9]+(?:\\.[0-9]+)?"));
    const auto match = number.match(mapped);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double parsed = match.captured(0).toDouble(&ok);
    // Unlike a number, a text that rounds to 0 ("0.4") names no price.
    const auto price = ok ? rounded(parsed) : std::nullopt;
    return price && *price > 0 ? price : std::nullopt;
}

// Numeric references are decoded first and named ones after. "&amp;" must stay last: "&amp;lt;"
// then ends as the text "&lt;", while an earlier turn would make it "<".
QString PricePageParser::decodeReferences(const QString& text)
{
    if (!text.contains(u'&'))
        return text;
    // A reference that names no character is left as it stands.
    const auto replaceNumeric = [](const QString& in, const QRegularExpression& pattern, int base) {
        QString out;
        qsizetype last = 0;
        auto it = pattern.globalMatch(in);
        while (it.hasNext()) {
            const auto match = it.next();
            bool ok = false;
            const uint code = match.captured(1).toUInt(&ok, base);
            out += QStringView(in).mid(last, match.capturedStart() - last);
            // Surrogate codes and values above the Unicode range are no characters, and a number
            // too large for toUInt() clears ok; in these cases the reference is copied unchanged.
            if (ok && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
                const char32_t character = code;
                out += QString::fromUcs4(&character, 1);
            } else {
                out += match.captured(0);
            }
            last = match.capturedEnd();
        }
        // Copies what follows the last match; without a match this is the whole text.
        out += QStringView(in).mid(last);
        return out;
    };
    static const QRegularExpression decimal(QStringLiteral("&#([0-9]+);"));
    static const QRegularExpression hex(QStringLiteral("&#x([0-9a-fA-F]+);"));
    QString out = replaceNumeric(replaceNumeric(text, decimal, 10), hex, 16);
    out.replace(QLatin1String("&quot;"), QLatin1String("\""));
    out.replace(QLatin1String("&apos;"), QLatin1String("'"));
    out.replace(QLatin1String("&lt;"), QLatin1String("<"));
    out.replace(QLatin1String("&gt;"), QLatin1String(">"));
    out.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return out;
}

// Each source is asked just for what the ones before it left absent. Title and image come from the
// first product that has them, while the offers of all products compete together.
PageReading PricePageParser::parse(const QString& html) const
{
    PageReading reading;
    std::vector<Candidate> candidates;
    for (const Json& block : jsonLdBlocks(html)) {
        std::vector<const Json*> products;
        collectProducts(block, products);
        for (const Json* product : products) {
            if (!reading.title)
                reading.title = cleanedJson(member(*product, "name"));
            if (!reading.imageUrl)
                reading.imageUrl = firstImage(member(*product, "image"));
            addCandidates(*product, candidates);
        }
    }
    // Price, availability and currency are taken from the same offer, so a price is not paired
    // with another offer's currency.
    if (const auto offer = chooseOffer(candidates)) {
        reading.price = offer->price;
        reading.available = offer->available;
        reading.currency = offer->currency;
    }

    const std::map<QString, QString> tags = metaTags(html);
    if (!reading.price) {
        if (const QString* amount =
                firstPresent(tags, {"product:price:amount", "og:price:amount", "price"}))
            reading.price = textToInt(*amount);
        const QString* currency =
            firstPresent(tags, {"product:price:currency", "og:price:currency", "pricecurrency"});
        // Applies to a microdata price as well, which is why it is read before that price is
        // looked for.
        reading.currency =
            currency ? PageReading::currencyFrom(Json(currency->toStdString())) : std::nullopt;
        if (!reading.price) {
            // Searches the whole page, so elements other than meta count; the class that excludes
            // ">" keeps both attributes within one tag.
            static const QRegularExpression microdata(
                QStringLiteral(R"(itemprop=["']price["'][^>]*content=["']([^"']+)["'])"),
                kCaseless);
            const auto match = microdata.match(html);
            if (match.hasMatch())
                reading.price = textToInt(match.captured(1));
        }
    }
    if (!reading.title) {
        if (const QString* title = firstPresent(tags, {"og:title"}))
            reading.title = cleaned(*title);
    }
    if (!reading.title) {
        static const QRegularExpression titlePattern(QStringLiteral("<title[^>]*>(.*?)</title>"),
                                                     kCaseless | kDotAll);
        const auto match = titlePattern.match(html);
        // Meta values were decoded when collected, but this text comes straight from the page and
        // still needs it.
        if (match.hasMatch())
            reading.title = cleaned(decodeReferences(match.captured(1)));
    }
    if (!reading.imageUrl) {
        if (const QString* image = firstPresent(tags, {"og:image"}))
            reading.imageUrl = cleaned(*image);
    }
    // Also reached when the chosen offer gave a price but no known availability.
    if (!reading.available) {
        if (const QString* availability = firstPresent(tags, {"product:availability"}))
            reading.available = availabilityOf(*availability);
    }
    // Cut at the end, so the length limit holds whichever source gave the title.
    if (reading.title)
        reading.title = cutTitle(std::move(*reading.title));
    return reading;
}

// A path such as /product/dkp-123/name with variant_id=45 gives the API path /v2/product/123/ and
// variant 45. Only the captured digits enter the API address.
std::optional<DigikalaReader::Plan> DigikalaReader::plan(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid())
        return std::nullopt;
    static const QRegularExpression product(QStringLiteral("/product/dkp-([0-9]+)"));
    const auto match = product.match(parsed.path());
    if (!match.hasMatch())
        return std::nullopt;
    Plan plan;
    plan.apiUrl = QStringLiteral("https://") + kApiHost + QStringLiteral("/v2/product/") +
                  match.captured(1) + u'/';
    bool ok = false;
    const qint64 variant =
        QUrlQuery(parsed).queryItemValue(QStringLiteral("variant_id")).toLongLong(&ok);
    // A missing or non-numeric variant_id leaves the id absent, and parse() then takes the default
    // variant.
    if (ok)
        plan.variantId = variant;
    return plan;
}

// Walks down step by step and gives up at the first shape that does not fit. The currency stays
// absent, so rialMultiplier() goes by the site's unit.
std::optional<PageReading> DigikalaReader::parse(const Json& answer,
                                                 std::optional<qint64> variantId)
{
    const Json* data = member(answer, "data");
    const Json* product = data ? member(*data, "product") : nullptr;
    if (!product || !product->is_object())
        return std::nullopt;
    const Json* variant = nullptr;
    // The default variant serves just when no id was asked for. An id that is not in the list
    // gives nothing, rather than the price of a different variant.
    if (!variantId) {
        const Json* fallback = member(*product, "default_variant");
        if (fallback && fallback->is_object())
            variant = fallback;
    } else if (const Json* variants = member(*product, "variants");
               variants && variants->is_array()) {
        for (const Json& entry : *variants) {
            const Json* id = member(entry, "id");
            if (entry.is_object() && id && id->is_number() &&
                std::trunc(id->get<double>()) == static_cast<double>(*variantId)) {
                variant = &entry;
                break;
            }
        }
    }
    if (!variant)
        return std::nullopt;
    const Json* priceBlock = member(*variant, "price");
    const Json* selling = priceBlock ? member(*priceBlock, "selling_price") : nullptr;
    if (!selling || !selling->is_number())
        return std::nullopt;
    const double price = std::trunc(selling->get<double>());
    // Tested after the fraction is cut, so 0.9 becomes 0 and is refused; the upper bound keeps the
    // cast below within range.
    if (!(price > 0) || price >= kLargestPrice)
        return std::nullopt;
    PageReading reading;
    reading.price = static_cast<qint64>(price);
    if (const Json* title = member(*product, "title_fa"); title && title->is_string())
        reading.title = cutTitle(QString::fromStdString(title->get<std::string>()).trimmed());
    const Json* images = member(*product, "images");
    const Json* main = images ? member(*images, "main") : nullptr;
    const Json* urls = main ? member(*main, "url") : nullptr;
    if (urls && urls->is_array() && !urls->empty() && urls->front().is_string())
        reading.imageUrl = QString::fromStdString(urls->front().get<std::string>());
    const Json* status = member(*variant, "status");
    // A missing status or any word but "marketable" reads as false, so here availability is never
    // absent, unlike on a parsed page.
    reading.available =
        status && status->is_string() && status->get_ref<const std::string&>() == "marketable";
    return reading;
}

} // namespace orvane

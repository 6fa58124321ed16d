// Reading prices out of outside product pages: structured data, meta tags, microdata, and the
// shop API answer of the one adapted shop.

#include "price_radar/price_page_parser.h"

#include <gtest/gtest.h>

#include <functional>

namespace orvane::price_page_parser_test {
namespace {

// The JSON is pasted in unchecked, which lets a test pass a deliberately broken block. The text is
// taken as UTF-8, so Persian names survive.
QString ld(const std::string& json)
{
    return QStringLiteral("<script type=\"application/ld+json\">") + QString::fromStdString(json) +
           QStringLiteral("</script>");
}

PageReading parsed(const QString& html)
{
    return PricePageParser().parse(html);
}

TEST(PricePageParser, ChoosesTheCheapestOfferThatIsNotOutOfStock)
{
    // The cheaper offer, 1150000, is out of stock, so the dearer one wins although its price is
    // written as text. With the two prices the other way round the test could not tell this rule
    // from simply taking the lowest.
    const std::string offers = R"([{"price":1150000,"availability":"https://schema.org/OutOfStock"},
                                   {"price":"1200000","availability":"https://schema.org/InStock",
                                    "priceCurrency":"IRR"}])";
    const PageReading reading =
        parsed(ld(R"({"@type":"Product","name":"  گوشی   نمونه ","image":["a.jpg"],"offers":)" +
                  offers + "}"));
    EXPECT_EQ(reading.price, 1200000);
    EXPECT_EQ(reading.available, true);
    // The code IRR on the chosen offer is turned into the unit name the radar works with.
    EXPECT_EQ(reading.currency, "rial");
    // Runs of spaces inside the name shrink to one and those at the ends go. The image came as a
    // list, from which its entry is taken.
    EXPECT_EQ(reading.title, QStringLiteral("گوشی نمونه"));
    EXPECT_EQ(reading.imageUrl, "a.jpg");

    // When every offer is out of stock the cheapest of them still gives the price, 1150000, and
    // the reading is marked unavailable. The type may also be a list, as long as Product is in it.
    const PageReading allOut = parsed(ld(
        R"({"@type":["Thing","Product"],"offers":[{"price":1200000,"availability":"SoldOut"},
            {"price":1150000,"availability":"OutOfStock"}]})"));
    EXPECT_EQ(allOut.price, 1150000);
    EXPECT_EQ(allOut.available, false);
}

TEST(PricePageParser, ReadsOffersInTheirOwnWays)
{
    struct Case
    {
        const char* name;
        QString html;
        std::optional<qint64> price;
    };
    // The key that is present decides, even when its value cannot be read: an empty price hides
    // lowPrice, and the amount "call" hides the second meta tag with 10. A type must be exactly
    // Product. A block that does not parse is skipped without losing the next one, and a stray 3
    // in a list does no harm.
    const std::vector<Case> cases{
        {"low price without price", ld(R"({"@type":"Product","offers":{"lowPrice":900}})"), 900},
        {"an empty price is not replaced by the low price",
         ld(R"({"@type":"Product","offers":{"price":"","lowPrice":900}})"), std::nullopt},
        {"a nested product is found after its parent",
         ld(R"({"@graph":[{"@type":"WebPage","mainEntity":{"@type":"Product","offers":{"price":77}}}]})"),
         77},
        {"a prefixed type does not count",
         ld(R"({"@type":"schema:Product","offers":{"price":77}})"), std::nullopt},
        {"a broken block before a valid one",
         ld(R"({"@type":"Product", oops)") +
             ld(R"([{"@type":"Product","offers":{"price":55}}, 3])"),
         55},
        {"meta amount",
         QStringLiteral(R"(<meta property="product:price:amount" content="1,250,000">)"), 1250000},
        {"an unreadable first meta key is not replaced",
         QStringLiteral(
             R"(<meta property="product:price:amount" content="call"><meta name="price" content="10">)"),
         std::nullopt},
        {"microdata",
         QStringLiteral(R"(<span itemprop="price" class="p" content="4500">۴٬۵۰۰</span>)"), 4500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parsed(c.html).price, c.price);
    }
}

TEST(PricePageParser, MetaTagsGiveCurrencyTitleImageAndAvailability)
{
    // The raw strings join into one page, so the og:title tag starts in one piece and ends in the
    // next.
    const PageReading reading = parsed(QStringLiteral(
        R"(<title>ignored</title><meta property="product:price:amount" content="1250000">)"
        R"(<meta property="product:price:currency" content=" irt "><meta property="og:title")"
        R"( content="Tom &amp;amp; Jerry &#1587;&#x644;"><meta property="og:image" content="/i.png">)"
        R"(<meta property="product:availability" content="instock">)"));
    EXPECT_EQ(reading.price, 1250000);
    EXPECT_EQ(reading.currency, "toman");
    // The currency stated by the page outranks the unit passed in: toman means ten rials each,
    // though the argument says rial.
    EXPECT_EQ(reading.rialMultiplier(QStringLiteral("rial")), 10);
    // The title from the meta tag is used and not the title element. References are decoded once,
    // so &amp;amp; becomes &amp; and not a bare ampersand, and both decimal and hexadecimal
    // numbers give their letters.
    EXPECT_EQ(reading.title, QStringLiteral("Tom &amp; Jerry سل"));
    EXPECT_EQ(reading.imageUrl, "/i.png");
    EXPECT_FALSE(reading.available); // the words are matched case-sensitively

    // Covers a title element in upper case, with a line break before the text and more than 300
    // characters in it. It is trimmed and decoded, then cut to the limit.
    const PageReading titleOnly =
        parsed(QStringLiteral("<TITLE>\n  A &lt;b&gt; ") + QString(300, u'x') + "</title>");
    EXPECT_FALSE(titleOnly.price);
    ASSERT_TRUE(titleOnly.title);
    EXPECT_EQ(titleOnly.title->size(), PageReading::kMaxTitleLength);
    EXPECT_TRUE(titleOnly.title->startsWith(QStringLiteral("A <b> x")));
}

// Text and JSON numbers follow different rules: the text "-300" reads as 300 while the number -5
// is nothing. Halves go up, so 12.5 gives 13 and 2.5 gives 3. Persian digits and the Persian
// thousands and decimal marks count like their Latin forms. A value too large for 64 bits is
// nothing, not the largest possible number.
TEST(PricePageParser, ReadsNumbersAsShopsWriteThem)
{
    // Kept as they are: the number 0.4 rounds to 0 and still reads (the text does not), dotted
    // thousands read as their first group, and a sign is skipped over.
    const std::vector<std::pair<Json, std::optional<qint64>>> cases{
        {Json("۱۲٬۵۰۰٬۰۰۰"), 12500000},
        {Json("12,500,000 تومان"), 12500000},
        {Json("12.5"), 13},
        {Json("1.250.000"), 1},
        {Json("۱۲٫۵"), 13},
        {Json("-300"), 300},
        {Json(0.4), 0},
        {Json("0.4"), std::nullopt},
        {Json("۰٫۴ تومان"), std::nullopt},
        {Json("0.5"), 1},
        {Json(2.5), 3},
        {Json(0), std::nullopt},
        {Json(-5), std::nullopt},
        {Json("0"), std::nullopt},
        {Json("قیمت"), std::nullopt},
        {Json(true), std::nullopt},
        {Json(1e30), std::nullopt},
        {Json("99999999999999999999999"), std::nullopt},
    };
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value.dump());
        EXPECT_EQ(PricePageParser::toInt(value), expected);
    }
}

TEST(PricePageParser, DecodesOnlyTheReferencesItKnows)
{
    // Text is decoded in one pass, so &amp;lt; ends as &lt; and is not decoded again to a bracket.
    // A reference that is not known stays as written: &#X43; because of its capital X, &nbsp; by
    // its name, and the long number because no character has it.
    EXPECT_EQ(PricePageParser::decodeReferences(
                  QStringLiteral("&amp;lt; &#65;&#x42;&#X43; &nbsp; &#99999999999;")),
              QStringLiteral("&lt; AB&#X43; &nbsp; &#99999999999;"));
    // The first is one past the last Unicode code point, 10FFFF; the second is half of a surrogate
    // pair. Neither is a character on its own.
    EXPECT_EQ(PricePageParser::decodeReferences(QStringLiteral("&#x110000;&#xD800;")),
              QStringLiteral("&#x110000;&#xD800;"));
}

TEST(DigikalaReader, PlansTheApiRequestAndReadsTheVariant)
{
    // The number after dkp- selects the product and variant_id the variant to read later.
    const auto plan = DigikalaReader::plan(
        QStringLiteral("https://www.digikala.com/product/dkp-123/x/?variant_id=9"));
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->apiUrl, "https://api.digikala.com/v2/product/123/");
    EXPECT_EQ(plan->variantId, 9);
    EXPECT_FALSE(DigikalaReader::plan(QStringLiteral("https://www.digikala.com/search/?q=1")));
    // An unreadable variant number leaves the plan in place without a variant, so the default one
    // will be read.
    EXPECT_FALSE(
        DigikalaReader::plan(QStringLiteral("https://www.digikala.com/product/dkp-1/?variant_id=a"))
            ->variantId);

    // Two variants look like number 9: the first has its id as text and costs 1, the second has it
    // as a number and costs 7000. Expecting 7000 below shows that only the numeric id matches.
    const Json answer = Json::parse(R"({"data":{"product":{"title_fa":" کالا ",
        "images":{"main":{"url":["https://img/1.jpg"]}},
        "default_variant":{"id":1,"status":"marketable","price":{"selling_price":5000}},
        "variants":[{"id":"9","price":{"selling_price":1}},{"id":9,"status":"out","price":{"selling_price":7000}}]}}})");
    const auto byDefault = DigikalaReader::parse(answer, std::nullopt);
    ASSERT_TRUE(byDefault);
    EXPECT_EQ(byDefault->price, 5000);
    EXPECT_EQ(byDefault->available, true);
    EXPECT_EQ(byDefault->title, QStringLiteral("کالا"));
    EXPECT_EQ(byDefault->imageUrl, "https://img/1.jpg");
    // The answer states no unit, so the reader leaves the currency unset and does not assume one.
    EXPECT_FALSE(byDefault->currency);
    const auto variant = DigikalaReader::parse(answer, 9);
    ASSERT_TRUE(variant);
    EXPECT_EQ(variant->price, 7000);
    // Any price is still read from a variant that is not marketable; only the availability
    // changes.
    EXPECT_EQ(variant->available, false);
    // A missing variant is nothing, even with a default one.
    EXPECT_FALSE(DigikalaReader::parse(answer, 10));
    // An answer without a product is nothing, not an exception.
    EXPECT_FALSE(DigikalaReader::parse(Json::object(), std::nullopt));
    // A selling price must be a JSON number here, whereas an offer on a page may write it as text.
    EXPECT_FALSE(DigikalaReader::parse(
        Json::parse(
            R"({"data":{"product":{"default_variant":{"price":{"selling_price":"5000"}}}}})"),
        std::nullopt));
}

// Both readers have to keep the same limit, so one table runs each title through the page parser
// or the shop reader.
TEST(PricePageParser, TitlesAreCutToTheirLengthAtACharacterBoundary)
{
    // Takes two UTF-16 units, the units QString counts in, so a cut by length alone could leave
    // half of it behind.
    const QString emoji = QStringLiteral("\U0001F600");
    // The name is pasted into the JSON without escaping, so a title given to this reader must not
    // contain quotes or backslashes.
    const auto page = [](const QString& name) {
        return parsed(ld(R"({"@type":"Product","name":")" + name.toStdString() +
                         R"(","offers":{"price":5}})"))
            .title;
    };
    const auto shop = [](const QString& title) {
        Json answer = Json::parse(R"({"data":{"product":{"default_variant":{"status":"marketable",
            "price":{"selling_price":5000}}}}})");
        // Set through the JSON object and not pasted in, so this title needs no escaping.
        answer["data"]["product"]["title_fa"] = title.toStdString();
        const auto reading = DigikalaReader::parse(answer, std::nullopt);
        return reading ? reading->title : std::nullopt;
    };
    struct Case
    {
        const char* name;
        // Wraps the two lambdas, which have different types, so that both fit in one table.
        std::function<std::optional<QString>(const QString&)> read;
        QString given;
        QString expected;
    };
    // With 249 letters the first emoji would fill units 250 and 251. The limit falls between them,
    // so the whole emoji is dropped and 249 units remain. With 248 letters the emoji ends exactly
    // at 250 and stays.
    const QString letters(249, u'a');
    const QString persian = QStringLiteral("گوشی ") + QString(300, QChar(0x0628));
    const std::vector<Case> cases{
        {"a page title ending in half of a pair", page, letters + emoji + emoji, letters},
        {"a page title whose pair fits", page, QString(248, u'a') + emoji + emoji,
         QString(248, u'a') + emoji},
        {"a long shop title", shop, persian, persian.left(PageReading::kMaxTitleLength)},
        {"a shop title ending in half of a pair", shop, letters + emoji, letters},
        {"a short shop title", shop, QStringLiteral(" کالا "), QStringLiteral("کالا")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QString> title = c.read(c.given);
        // Stops the test when no title was read, since the next line dereferences it.
        ASSERT_TRUE(title);
        EXPECT_EQ(*title, c.expected);
    }
}

} // namespace
} // namespace orvane::price_page_parser_test

// Feeds arbitrary bytes to what the price radar reads from outside: the product page parser (the
// bytes as a page), the address rules and the shop adapter's plan (the bytes as an address), the
// number and currency readers, the shop API reader and the radar's answer readers (the bytes as
// JSON), and the reading engine's read of one claimed item (the bytes as the page, or the shop
// API's answer, of a shop that writes rials and of one that writes toman). Nothing may throw but
// a reader's MalformedAnswer; the checks below are findings too.
//
// The page comes from memory at once, so the engine's read has its report when it returns.
//
// Built with ORVANE_FUZZ=ON (clang) it is a libFuzzer target; built without, it is a plain
// program that runs the files it is given once each, so a finding can be replayed anywhere.

#include "platform/testing/sync_await.h"
#include "price_radar/price_page_fetcher.h"
#include "price_radar/price_page_parser.h"
#include "price_radar/price_radar_models.h"
#include "price_radar/price_url.h"
#include "price_radar/radar_reading_engine.h"
#include "tools/fuzz/fuzz_support.h"

namespace {

using namespace orvane;

using fuzz::refusedOnlyAsMalformed;

void check(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

void readPage(const QString& text)
{
    const PageReading reading = PricePageParser().parse(text);
    check(!reading.price || *reading.price >= 0, "a page price is never negative");
    check(!reading.title || reading.title->size() <= PageReading::kMaxTitleLength,
          "a title stays within its length");
    check(!reading.title || reading.title->isValidUtf16(), "a title is cut between characters");
    check(!reading.currency || *reading.currency == QLatin1String("rial") ||
              *reading.currency == QLatin1String("toman"),
          "a currency is rial or toman");
}

// Every address answered with the same bytes.
class OneAnswer final : public PageTransport
{
public:
    explicit OneAnswer(QByteArray body) : m_body(std::move(body)) {}
    QCoro::Task<PageAnswer> get(QUrl) override { co_return PageAnswer{200, {}, m_body}; }

private:
    QByteArray m_body;
};

void readThroughEngine(const QByteArray& bytes)
{
    const auto fetcher = std::make_shared<PricePageFetcher>(std::make_shared<OneAnswer>(bytes));
    struct Shop
    {
        const char* adapter;
        const char* domain;
        const char* url;
    };
    for (const Shop& shop :
         {Shop{"generic", "shop.ir", "https://shop.ir/p/1"},
          Shop{"digikala", "digikala.com", "https://www.digikala.com/product/dkp-1/x"}})
        for (const char* unit : {"rial", "toman"}) {
            const RadarSite site{QStringLiteral("shop"),
                                 QStringLiteral("Shop"),
                                 {QString::fromLatin1(shop.domain)},
                                 QString::fromLatin1(shop.adapter),
                                 QString::fromLatin1(unit),
                                 {}};
            const ClaimItem item{QStringLiteral("w"), QStringLiteral("t"),
                                 QString::fromLatin1(shop.url), site.slug};
            const ReadingReport report =
                testing::syncAwait(RadarReadingEngine::readItem(fetcher, item, site));
            check(report.status == QLatin1String("ok") ||
                      report.status == PriceFetchFailure::kNotFound,
                  "a page that answers is read or not found");
            check((report.status == QLatin1String("ok")) == report.price.has_value(),
                  "a reading has a price exactly when it is read");
            check(!report.price ||
                      (*report.price >= 0 && *report.price <= json_read::kLargestAmount),
                  "a price read holds as an amount of rials");
            report.toJson();
        }
}

void readAddress(const QString& text)
{
    const QStringList domains{QStringLiteral("shop.ir"), QStringLiteral("digikala.com")};
    if (PriceUrl::isFetchable(text, domains)) {
        const QString host = PriceUrl::canonicalHost(text);
        check(!PriceUrl::isPrivateHost(host), "a fetchable address has a public host");
        check(PriceUrl::hostMatches(host, domains), "a fetchable address is on a listed domain");
    }
    if (const auto plan = DigikalaReader::plan(text))
        check(plan->apiUrl.startsWith(QStringLiteral("https://") + DigikalaReader::kApiHost),
              "the shop API address is on its host");
}

void readJson(const Json& value)
{
    const auto price = PricePageParser::toInt(value);
    check(!price || *price >= 0, "a read number is never negative");
    check(!price || *price > 0 || !value.is_string(), "a text reads as a positive price or none");
    PageReading::currencyFrom(value);
    for (const std::optional<qint64> variant : {std::optional<qint64>(), std::optional<qint64>(9)})
        if (const auto reading = DigikalaReader::parse(value, variant)) {
            check(reading->price && *reading->price > 0, "a shop API reading has a price");
            check(!reading->title || (reading->title->size() <= PageReading::kMaxTitleLength &&
                                      reading->title->isValidUtf16()),
                  "a shop API title stays within its length, cut between characters");
        }
    refusedOnlyAsMalformed("PriceWatch", [&] { PriceWatch::fromJson(value, QDateTime()); });
    refusedOnlyAsMalformed("RadarSuggestion", [&] { RadarSuggestion::fromJson(value); });
    refusedOnlyAsMalformed("RadarSummary", [&] { RadarSummary::fromJson(value); });
    refusedOnlyAsMalformed("RadarCatalog", [&] { RadarCatalog::fromJson(value); });
    refusedOnlyAsMalformed("ClaimResult", [&] { ClaimResult::fromJson(value); });
    refusedOnlyAsMalformed("RadarMonitor", [&] { RadarMonitor::fromJson(value); });
    refusedOnlyAsMalformed("ResolvedLink", [&] { ResolvedLink::fromJson(value); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    readPage(text);
    readThroughEngine(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    readAddress(text);
    readJson(Json(text.toStdString()));
    const Json value = fuzz::parsed(data, size);
    if (!value.is_discarded()) {
        readJson(value);
        if (value.is_object())
            if (const auto inner = value.find("data"); inner != value.end())
                readJson(*inner);
    }
    return 0;
}

ORVANE_FUZZ_REPLAY_MAIN

// Reading the price of one 2 MB product page on the UI thread, as the radar does for every page
// it reads: a shop's page with its markup, scripts, many meta tags, a large JSON-LD graph with
// nested products and offers, and the price meta tags. Prints the medians in milliseconds:
// "page_chars=<n> runs=<n> parse_ms=<median>/<95th>/<worst> price=<p>". The starting target is
// under 100 ms. Usage: [runs (default 9)].

#include "price_radar/price_page_fetcher.h"
#include "price_radar/price_page_parser.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

QString benchPage()
{
    QString page = QStringLiteral("<!doctype html><html lang=\"fa\"><head><title>گوشی موبایل نمونه"
                                  " &amp; لوازم جانبی | فروشگاه</title>\n");
    for (int i = 0; i < 400; ++i)
        page += QStringLiteral("<meta name=\"keyword-%1\" content=\"کالا %1 &#1587;\">\n").arg(i);
    page += QStringLiteral("<meta property=\"og:title\" content=\"گوشی نمونه\">"
                           "<meta property=\"product:price:amount\" content=\"۱۲٬۵۰۰٬۰۰۰\">"
                           "<meta property=\"product:price:currency\" content=\"IRT\">\n");
    // A graph of related products, each with its offers, as shop themes print them.
    QString graph = QStringLiteral("{\"@context\":\"https://schema.org\",\"@graph\":[");
    for (int i = 0; i < 1500; ++i) {
        if (i > 0)
            graph += u',';
        graph +=
            QStringLiteral(
                "{\"@type\":\"Product\",\"name\":\"کالای مرتبط %1\",\"image\":[\"/img/%1.jpg\"],"
                "\"offers\":[{\"@type\":\"Offer\",\"price\":\"%2\",\"priceCurrency\":\"IRR\","
                "\"availability\":\"https://schema.org/InStock\"},{\"@type\":\"Offer\","
                "\"lowPrice\":%3,\"availability\":\"https://schema.org/OutOfStock\"}]}")
                .arg(i)
                .arg(1000000 + i * 10)
                .arg(900000 + i);
    }
    graph += QStringLiteral("]}");
    page += QStringLiteral("<script type=\"application/ld+json\">") + graph +
            QStringLiteral("</script></head><body>\n");
    const QString block = QStringLiteral(
        "<div class=\"card\"><a href=\"/p/%1\"><span class=\"title\">کالا %1</span></a>"
        "<span class=\"price\">۱٬۲۰۰٬۰۰۰ تومان</span><script>window.x%1={a:%1};</script></div>\n");
    for (int i = 0; page.size() < 2'000'000; ++i)
        page += block.arg(i);
    page.truncate(orvane::PricePageFetcher::kMaxPageCharacters - 20);
    page += QStringLiteral("</body></html>");
    return page;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const QString page = benchPage();
    const orvane::PricePageParser parser;
    std::vector<double> times;
    qint64 price = 0;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const orvane::PageReading reading = parser.parse(page);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        price = reading.price.value_or(-1);
    }
    std::sort(times.begin(), times.end());
    const auto at = [&](double q) { return times[size_t(q * double(times.size() - 1))]; };
    std::printf("page_chars=%lld runs=%d parse_ms=%.2f/%.2f/%.2f price=%lld\n",
                static_cast<long long>(page.size()), runs, at(0.5), at(0.95), times.back(),
                static_cast<long long>(price));
    return price > 0 ? 0 : 1;
}

// The price radar page of a business with 100 watches and 50 pending suggestions: the page made
// over answers already read, laid out 1280 wide and painted to its first frame. Prints the median
// and worst of a few runs beside the budget (200 ms); exits 1 over it.

#include "app/app_fonts.h"
#include "bench_timing.h"
#include "features/price_radar/price_radar_page.h"
#include "price_radar/price_radar_models.h"
#include "price_radar/price_radar_providers.h"
#include "widgets/theme_application.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace orvane;

namespace {

// Every value comes from the row's index, so each call with the same count gives the same list.
std::vector<PriceWatch> watches(int count)
{
    // Picked by i % 5 and i % 4 below: every status meets every rule within 20 rows, so 100
    // watches hold each pair five times. Row 7 is an "error" watch with "offset_percent".
    const char* statuses[] = {"ok", "pending", "error", "stale", "paused"};
    const char* rules[] = {"none", "equal", "offset_amount", "offset_percent"};
    std::vector<PriceWatch> list;
    // The divisors must follow the arrays' lengths, and the 4 in is_active must stay the index of
    // "paused". gap_percent goes from -6 (row 0) through 1.5 (row 3) to 9 (row 6), then starts
    // over, so both signs occur.
    for (int i = 0; i < count; ++i)
        list.push_back(PriceWatch::fromJson(
            Json{{"id", "w" + std::to_string(i)},
                 {"product",
                  {{"id", 100 + i},
                   {"name", "قهوه‌ی دمی بسته‌ی " + std::to_string(i)}}},
                 {"source_kind", "url"},
                 {"source_key", "k" + std::to_string(i)},
                 {"label", "کالاشاپ"},
                 {"rule_type", rules[i % 4]},
                 {"rule_value", -250},
                 {"status", statuses[i % 5]},
                 {"is_active", i % 5 != 4},
                 {"last_price", 1'250'000 + i * 1000},
                 {"gap_percent", (i % 7) * 2.5 - 6}},
            QDateTime(QDate(2025, 3, 1), QTime(12, 0))));
    return list;
}

// Suggestion i names watch "w" + i, an id watches() gives out, so keep the count within the number
// of watches: main asks for 50 against 100.
std::vector<RadarSuggestion> suggestions(int count)
{
    std::vector<RadarSuggestion> list;
    // Against the current 1,200,000 the suggested price takes turns: 1,260,000 for i = 0,
    // 1,200,000 for i = 1 and 1,140,000 for i = 2, so a rise, no change and a cut all occur.
    for (int i = 0; i < count; ++i)
        list.push_back(RadarSuggestion::fromJson(
            Json{{"id", "s" + std::to_string(i)},
                 {"status", "pending"},
                 {"price_watch_id", "w" + std::to_string(i)},
                 {"product",
                  {{"id", 1}, {"name", "قهوه‌ی دمی بسته‌ی " + std::to_string(i)}}},
                 {"watch_label", "کالاشاپ"},
                 {"current_price", 1'200'000},
                 {"suggested_price", 1'260'000 - (i % 3) * 60'000},
                 {"source_price", 1'300'000},
                 {"margin_percent", 18.5},
                 {"adjustments", {"step", "rounding"}}}));
    return list;
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication is made, which is when Qt picks its platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    registerAppFonts(QStringLiteral(ORVANE_SOURCE_DIR "/assets/fonts"));
    applyOrvaneTheme(app, buildOrvaneTheme());
    // Zero, a negative number or text that atoi cannot read gives one run, so there is a figure to
    // judge.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;

    // Set by hand, not counted from the lists below; 30 dearer, 40 in line and 20 cheaper add up
    // to the 90 compared.
    RadarSummary summary;
    summary.watches = 100;
    summary.productsCompared = 90;
    summary.dearerThanMarket = 30;
    summary.inLine = 40;
    summary.cheaperThanMarket = 20;
    summary.brokenWatches = 4;
    summary.opportunityMonthly = 18'500'000;
    summary.opportunities = {{QStringLiteral("قهوه"), 5'000'000}, {QStringLiteral("چای"), 1}};
    std::vector<RadarPriceChange> changes;
    for (int i = 0; i < 6; ++i)
        changes.push_back({QStringLiteral("c%1").arg(i), QStringLiteral("قهوه"), 1, 2, true});
    // No server: nothing on the page is pressed here.
    ProviderContainer container({priceRadarSummaryProvider.overrideWithValue(summary),
                                 priceRadarWatchesProvider.overrideWithValue(watches(100)),
                                 priceRadarSuggestionsProvider.overrideWithValue(suggestions(50)),
                                 priceRadarChangesProvider.overrideWithValue(changes)});
    const std::vector<double> pages = bench::pageFrames(
        [&container](QWidget* window) { return new PriceRadarPage(container, window); }, runs);

    const bench::Figures page = bench::figuresOf(pages);
    std::printf("radar page, 100 watches and 50 suggestions, made and painted: median %.1f ms, "
                "worst %.1f ms (budget 200 ms)\n",
                page.median, page.worst);
    // The median alone decides: 190 ms with a worst run of 260 ms still passes.
    return page.median <= 200 ? 0 : 1;
}

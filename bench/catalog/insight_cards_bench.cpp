// The product insights' cards for a large period answer (ten rows in every list, twenty
// categories), built and painted: the median of a few runs against the 100 ms budget. Motion is
// reduced, so every figure is at its end value. Exits 1 over the budget.

#include "features/catalog/product_insight_cards.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace orvane;

namespace {

// Built once before the clock starts, so filling these lists is not part of any run's time. The
// values are fixed by the loop index, which gives every run the same cards.
ProductInsights largeInsights()
{
    ProductInsights insights;
    insights.revenue = 9'876'543'210;
    // Negative, so the summary card is given a loss to format.
    insights.profit = -123'456'789;
    insights.soldProductsCount = 5000;
    insights.withoutCostCount = 40;
    for (int i = 0; i < 10; ++i) {
        // The three falling figures keep the rows in descending order: the third of them goes from
        // 10,000,000 at i = 0 to 9,995,500 at i = 9. The last field is true for i = 0, 3, 6 and 9,
        // so both cases occur.
        ProductRankItem item{1000 + i, QStringLiteral("کالای شماره‌ی %1 با نامی بلند").arg(i),
                             QStringLiteral("عدد"), 500.0 - i, 90'000'000 - i * 1000,
                             10'000'000 - i * 500, 12.5, i % 3 == 0};
        insights.bestByAmount.push_back(item);
        insights.bestByQuantity.push_back(item);
        insights.mostProfitable.push_back(item);
        insights.belowCost.items.push_back(item);
    }
    insights.belowCost.count = 10;
    // The parts add up: 800 + 1200 + 3000 = 5000 and 80 + 15 + 5 = 100. Keep that when changing
    // one of them.
    insights.concentration = {5000, {800, 80}, {1200, 15}, {3000, 5}};
    insights.idleStock.days = 30;
    // Larger than the ten rows added below, unlike the below-cost count, which equals its rows.
    insights.idleStock.count = 400;
    insights.idleStock.value = 555'000'000;
    for (int i = 0; i < 10; ++i)
        insights.idleStock.items.push_back(
            {2000 + i, QStringLiteral("کالای خوابیده %1").arg(i), QStringLiteral("بسته"), 12, 1'000'000, 90});
    for (int i = 0; i < 20; ++i)
        insights.byCategory.push_back({QStringLiteral("دسته %1").arg(i), 1000 + i * 10, 500 + i});
    return insights;
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, whose constructor picks the platform; offscreen needs no
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    const ProductInsights insights = largeInsights();
    // The large amounts agree: 1,234,567,890 - 987,654,321 = 246,913,569.
    const ProductSnapshot snapshot{900, 100, 5, 40, 12, 987'654'321, 1'234'567'890, 246'913'569, 7};
    std::vector<double> runs;
    for (int run = 0; run < 7; ++run) {
        QElapsedTimer timer;
        timer.start();
        // Owns the layout and, through it, the cards. It is destroyed after the time is stored, so
        // teardown is not counted.
        auto page = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(page.get());
        column->addWidget(capitalHeroCard(snapshot, kTomanFormatter, true));
        column->addWidget(periodChips(DashboardPeriod::month, [](DashboardPeriod) {}));
        column->addWidget(periodSummaryCard(insights, kTomanFormatter));
        column->addWidget(bestSellersCard(insights, kTomanFormatter, {}, true));
        column->addWidget(mostProfitableCard(insights, kTomanFormatter, {}, true));
        column->addWidget(belowCostCard(insights.belowCost, kTomanFormatter, {}));
        column->addWidget(concentrationCard(insights.concentration));
        column->addWidget(idleStockCard(insights.idleStock, kTomanFormatter, {}));
        column->addWidget(categoryShareCard(insights.byCategory, kTomanFormatter, true));
        page->resize(960, page->sizeHint().height());
        // The page is never shown; grabbing it forces the pending layout and paints every card.
        page->grab();
        runs.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(runs.begin(), runs.end());
    // With seven runs this is the fourth fastest, so a slow first run does not decide the result.
    const double median = runs[runs.size() / 2];
    std::printf("insight cards, large answer, built and painted: median %.1f ms (budget 100 ms)\n",
                median);
    // Compares the unrounded median: 100.04 prints as 100.0 but still fails.
    return median <= 100 ? 0 : 1;
}

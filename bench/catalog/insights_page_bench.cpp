// The product insights page for a large period answer (ten rows in every list, twenty
// categories) with the program's theme: the page made over figures already read, laid out 1280
// wide and painted, the median of a few runs against the 100 ms budget. Motion is reduced, so
// every figure is at its end value. Exits 1 over the budget.

#include "accessibility/accessibility_providers.h"
#include "app/app_fonts.h"
#include "dashboard/dashboard_providers.h"
#include "features/catalog/product_insights_page.h"
#include "widgets/theme_application.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace orvane;

namespace {

ProductInsights largeInsights()
{
    ProductInsights insights;
    insights.revenue = 9'876'543'210;
    insights.profit = -123'456'789;
    insights.soldProductsCount = 5000;
    insights.withoutCostCount = 40;
    for (int i = 0; i < 10; ++i) {
        ProductRankItem item{
            1000 + i,
            QStringLiteral("کالای شماره‌ی %1 با نامی بلند").arg(i),
            QStringLiteral("عدد"),
            500.0 - i,
            90'000'000 - i * 1000,
            10'000'000 - i * 500,
            12.5,
            i % 3 == 0};
        insights.bestByAmount.push_back(item);
        insights.bestByQuantity.push_back(item);
        insights.mostProfitable.push_back(item);
        insights.belowCost.items.push_back(item);
    }
    insights.belowCost.count = 10;
    insights.concentration = {5000, {800, 80}, {1200, 15}, {3000, 5}};
    insights.idleStock.days = 30;
    insights.idleStock.count = 400;
    insights.idleStock.value = 555'000'000;
    for (int i = 0; i < 10; ++i)
        insights.idleStock.items.push_back({2000 + i, QStringLiteral("کالای خوابیده %1").arg(i),
                                            QStringLiteral("بسته"), 12, 1'000'000, 90});
    for (int i = 0; i < 20; ++i)
        insights.byCategory.push_back({QStringLiteral("دسته %1").arg(i), 1000 + i * 10, 500 + i});
    return insights;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    registerAppFonts(QStringLiteral(ORVANE_SOURCE_DIR "/assets/fonts"));
    applyOrvaneTheme(app, buildOrvaneTheme());
    const ProductInsights insights = largeInsights();
    const ProductSnapshot snapshot{900, 100, 5, 40, 12, 987'654'321, 1'234'567'890, 246'913'569, 7};
    ProviderContainer container(
        {productSnapshotProvider.overrideWithValue(snapshot),
         productInsightsProvider(DashboardPeriod::month).overrideWithValue(insights),
         reducedMotionProvider.overrideWithValue(true)});

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    window.resize(1280, 900);
    window.show();
    // A first page reads both figures; it stays, so the later ones find them read.
    auto* held = new ProductInsightsPage(container, DashboardPeriod::month, &window);
    layout->addWidget(held);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    held->hide();

    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        auto* page = new ProductInsightsPage(container, DashboardPeriod::month, &window);
        const double made = double(timer.nsecsElapsed()) / 1e6;
        layout->addWidget(page);
        page->show();
        // Laid out: a one-pixel grab lays the page out and paints almost nothing.
        layout->activate();
        page->grab(QRect(0, 0, 1, 1));
        const double laid = double(timer.nsecsElapsed()) / 1e6;
        window.grab();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (std::getenv("ORVANE_BENCH_TRACE"))
            std::fprintf(stderr, "made %.1f laid %.1f painted %.1f\n", made, laid, times.back());
        delete page;
        QCoreApplication::processEvents();
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("insights page, large answer, made and painted: median %.1f ms, worst %.1f ms "
                "(budget 100 ms)\n",
                median, times.back());
    return median <= 100 ? 0 : 1;
}

// The chart module loaded as the program loads it: the image first, then the module beside it,
// whose views call into the image (the theme, the wording of amounts).

#include "image_module_loading.h"
#include "widgets/charts/chart_views.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace orvane {
namespace {

const ChartViewMakers* loadedMakers()
{
    static const ChartViewMakers* const makers =
        testing::loadedModuleEntry<ChartViewMakers>("libapp_charts.so", "orvane_chart_view_makers");
    return makers;
}

// Shows a view made by the module at the given size, without animation; the result owns it.
std::unique_ptr<QWidget> shown(ChartViewPort& view, int width, int height)
{
    std::unique_ptr<QWidget> owner(view.widget());
    owner->resize(width, height);
    view.setAnimated(false);
    owner->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(owner.get()));
    return owner;
}

TEST(ChartModuleTest, AnAreaViewDrawsThePointsAndNamesTheAmountUnderThePointer)
{
    const ChartViewMakers* makers = loadedMakers();
    ASSERT_NE(makers, nullptr);
    AreaChartViewPort* view = makers->area();
    const std::unique_ptr<QWidget> owner = shown(*view, 400, 160);
    view->setPoints({{QStringLiteral("امروز"), 2'000'000}, {QStringLiteral("دیروز"), 0}});

    // The caller's first point stands at the right and, being larger, higher.
    const QPointF today = view->pointPosition(0);
    const QPointF yesterday = view->pointPosition(1);
    EXPECT_GT(today.x(), yesterday.x());
    EXPECT_LT(today.y(), yesterday.y());

    QTest::mouseMove(owner.get(), today.toPoint());
    const std::optional<QString> tooltip = view->tooltipText();
    ASSERT_TRUE(tooltip.has_value());
    EXPECT_EQ(*tooltip, QStringLiteral("امروز\n۲۰۰٬۰۰۰ تومان"));
}

TEST(ChartModuleTest, ABarViewStandsABarPerSeriesInEachGroup)
{
    const ChartViewMakers* makers = loadedMakers();
    ASSERT_NE(makers, nullptr);
    BarChartViewPort* view = makers->bar();
    const std::unique_ptr<QWidget> owner = shown(*view, 400, 180);
    view->setSeries({QStringLiteral("فروش"), QStringLiteral("خرید")}, {Qt::blue, Qt::red});
    view->setData({{QStringLiteral("آذر"), {300, 100}}});

    const QRectF sales = view->targetRect(0, 0);
    const QRectF purchases = view->targetRect(0, 1);
    ASSERT_FALSE(sales.isNull());
    ASSERT_FALSE(purchases.isNull());
    EXPECT_GT(sales.height(), purchases.height());
    EXPECT_TRUE(view->targetRect(0, 2).isNull());
}

} // namespace
} // namespace orvane

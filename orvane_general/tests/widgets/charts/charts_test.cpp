// The area and bar charts, their frame and legend items, driven as widgets.

#include "platform/testing/sync_await.h"
#include "widgets/charts/module/orvane_chart_view.h"
#include "widgets/charts/orvane_area_chart.h"
#include "widgets/charts/orvane_bar_chart.h"
#include "widgets/charts/orvane_chart_frame.h"

#include <QApplication>
#include <QChart>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <memory>

namespace orvane {
namespace {

using testing::processEvents;

const QString kEmptyText = QStringLiteral("هنوز داده‌ای برای نمایش نیست.");

// Makes one chart point per value, with labels numbered from 1, so tests that care only about the
// amounts need not write labels.
std::vector<OrvaneChartPoint> points(const std::vector<qint64>& values)
{
    std::vector<OrvaneChartPoint> result;
    for (size_t i = 0; i < values.size(); ++i)
        result.push_back({QStringLiteral("روز ") + QString::number(i + 1), values[i]});
    return result;
}

// A shown window 400 wide holding one chart, in the given direction.
class ChartTest : public ::testing::Test
{
protected:
    // The default direction is right to left; the parameterised fixture below overrides this to
    // pass its own.
    void SetUp() override { show(Qt::RightToLeft); }

    // Puts both charts in one window, one above the other, and returns once the window is exposed
    // and laid out, so that positions read afterwards are real ones.
    void show(Qt::LayoutDirection direction)
    {
        window->setLayoutDirection(direction);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // Adding the charts to the layout makes them children of the window, which deletes them
        // from then on.
        layout->addWidget(area);
        layout->addWidget(bars);
        // Takes up the spare height of the 600 high window, so the charts are not stretched beyond
        // their own height.
        layout->addStretch();
        // Without animation, a single round of event processing after a data change is enough to
        // bring points and bars to their final places.
        area->setAnimated(false);
        bars->setAnimated(false);
        window->resize(400, 600);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        processEvents();
    }

    static OrvaneChartView* viewOf(QWidget* chart) { return chart->findChild<OrvaneChartView*>(); }

    // Moves the pointer over `at` (chart coordinates), or out of the chart.
    static void hover(QWidget* chart, QPointF at)
    {
        // The view is a scroll area, which gets its mouse input through its viewport, so the event
        // is sent there and the position is converted from the chart's coordinates to the
        // viewport's.
        QWidget* viewport = viewOf(chart)->viewport();
        const QPointF local = viewport->mapFrom(chart, at);
        QMouseEvent move(QEvent::MouseMove, local, viewport->mapToGlobal(local), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    // Sends the leave event to the view itself and not to its viewport, unlike the move above.
    static void leave(QWidget* chart)
    {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(viewOf(chart), &event);
    }
    // Draws the chart into an image and reads one pixel. Chart coordinates serve directly as image
    // coordinates, which holds at a device pixel ratio of 1.
    static QColor pixel(QWidget* chart, QPointF at)
    {
        return QColor(chart->grab().toImage().pixel(at.toPoint()));
    }

    // Owns the two charts below once show() has placed them in its layout; the raw pointers only
    // give access to them.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    OrvaneAreaChart* area = new OrvaneAreaChart;
    OrvaneBarChart* bars = new OrvaneBarChart;
};

// Checks the whole round: empty from the start without any data being set, then filled, then
// emptied again.
TEST_F(ChartTest, anEmptyListShowsTheEmptyTextInsteadOfTheChart)
{
    area->setEmptyText(kEmptyText);
    bars->setEmptyText(kEmptyText);
    // The casts give both entries one type, which the braced list needs for its element type to be
    // deduced.
    for (QWidget* chart : {static_cast<QWidget*>(area), static_cast<QWidget*>(bars)}) {
        auto* empty = chart->findChild<QLabel*>(QStringLiteral("orvane-chart-empty"));
        ASSERT_NE(empty, nullptr);
        EXPECT_TRUE(empty->isVisible());
        EXPECT_EQ(empty->text(), kEmptyText);
        EXPECT_EQ(empty->alignment(), Qt::AlignCenter);
        EXPECT_FALSE(viewOf(chart)->isVisible());
    }

    area->setPoints(points({10, 20}));
    bars->setGroups({{QStringLiteral("مهر"), {5}}});
    processEvents();
    EXPECT_TRUE(viewOf(area)->isVisible());
    EXPECT_TRUE(viewOf(bars)->isVisible());
    EXPECT_FALSE(area->frame()->isEmpty());

    // An empty list given later must bring back the same state as never having had data.
    area->setPoints({});
    bars->setGroups({});
    processEvents();
    EXPECT_FALSE(viewOf(area)->isVisible());
    EXPECT_FALSE(viewOf(bars)->isVisible());
}

// Four zeros are data, not an empty list, so the chart is drawn. The axis top falls back to 1, and
// all points lie on the bottom edge of the plot.
TEST_F(ChartTest, anAreaOfZerosIsAFlatLineOnAnAxisFromZeroToOne)
{
    area->setPoints(points({0, 0, 0, 0}));
    processEvents();
    auto* axis = qobject_cast<QValueAxis*>(viewOf(area)->chart()->axes(Qt::Vertical).first());
    ASSERT_NE(axis, nullptr);
    EXPECT_DOUBLE_EQ(axis->min(), 0);
    EXPECT_DOUBLE_EQ(axis->max(), 1);
    // The plot rectangle is in the view's coordinates while the point positions are in the
    // chart's, so the edge is mapped before the two are compared.
    const double bottom = viewOf(area)->mapTo(area, viewOf(area)->plotRect().bottomLeft()).y();
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(area->pointPosition(i).y(), bottom) << i;
}

// Both charts share the rule for the axis top. With a largest value of 1000 the axis ends at 1150,
// so that value stands at 1000 / 1150, about 0.87 of the plot height.
TEST_F(ChartTest, theLargestValueStandsAtOneOver115OfThePlotHeight)
{
    area->setPoints(points({200, 1000, 0}));
    bars->setSeries({QStringLiteral("فروش")}, {Qt::blue});
    bars->setGroups({{QStringLiteral("الف"), {250}}, {QStringLiteral("ب"), {1000}}});
    processEvents();
    for (QWidget* chart : {static_cast<QWidget*>(area), static_cast<QWidget*>(bars)}) {
        const QRectF plot = viewOf(chart)->plotRect();
        // Index 1 holds the largest value in both charts: a point in the area chart, the top edge
        // of a bar in the other.
        const double top = chart == area ? area->pointPosition(1).y() : bars->barRect(1, 0).top();
        const double bottom = viewOf(chart)->mapTo(chart, plot.bottomLeft()).y();
        EXPECT_NEAR((bottom - top) / plot.height(), 1 / 1.15, 1e-9);
    }
    // Bars grow from zero, so their heights relate as their values do: 250 / 1000 = 0.25.
    EXPECT_NEAR(bars->barRect(0, 0).height() / bars->barRect(1, 0).height(), 0.25, 1e-9);
}

// ChartTest is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class ChartDirectionTest : public ChartTest,
                           public ::testing::WithParamInterface<Qt::LayoutDirection>
{
protected:
    void SetUp() override { show(GetParam()); }
};

// The expectations are the same for both parameters: the first item stands at the right even in a
// left-to-right window, so the charts do not follow the window's direction here.
TEST_P(ChartDirectionTest, theFirstPointIsDrawnAtTheRightEnd)
{
    const std::vector<OrvaneChartPoint> data = points({100, 300, 200, 50, 400});
    area->setPoints(data);
    bars->setSeries({QStringLiteral("فروش")}, {Qt::blue});
    bars->setGroups(
        {{QStringLiteral("اول"), {1}}, {QStringLiteral("دوم"), {2}}, {QStringLiteral("سوم"), {3}}});
    processEvents();

    for (int i = 0; i + 1 < int(data.size()); ++i)
        EXPECT_GT(area->pointPosition(i).x(), area->pointPosition(i + 1).x()) << i;
    // With five points across the width, the first and the last must lie within the outer tenth on
    // their sides, so the line fills the chart from edge to edge.
    EXPECT_GT(area->pointPosition(0).x(), area->width() * 0.9);
    EXPECT_LT(area->pointPosition(4).x(), area->width() * 0.1);
    EXPECT_GT(bars->barRect(0, 0).left(), bars->barRect(1, 0).right());
    EXPECT_GT(bars->barRect(1, 0).left(), bars->barRect(2, 0).right());
    EXPECT_GT(bars->barRect(0, 0).left(), bars->width() * 0.75);

    // The pointer over the right end brings up the first point's tooltip.
    hover(area, area->pointPosition(0) + QPointF(-3, 2));
    // The pointer was 3 left of the point and 2 below it, so the tooltip does not need an exact
    // hit.
    EXPECT_EQ(area->tooltipText(), areaTooltipText(data[0], kTomanFormatter));
    hover(area, area->pointPosition(4));
    EXPECT_EQ(area->tooltipText(), areaTooltipText(data[4], kTomanFormatter));
    leave(area);
    // No tooltip is nullopt and not an empty text.
    EXPECT_EQ(area->tooltipText(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(BothDirections, ChartDirectionTest,
                         ::testing::Values(Qt::RightToLeft, Qt::LeftToRight), [](const auto& info) {
                             return info.param == Qt::RightToLeft ? "rightToLeft" : "leftToRight";
                         });

// Uses different amounts and colours for all four bars' lookups, so a mix-up of group and series
// would show in the pixel or in the tooltip.
TEST_F(ChartTest, twoSeriesGiveTwoBarsPerGroupInTheirColoursWithTooltipsNamingTheSeries)
{
    const QColor sales(0x1E, 0x3A, 0x5F);
    const QColor purchases(0xC0, 0x40, 0x40);
    bars->setSeries({QStringLiteral("فروش"), QStringLiteral("خرید")}, {sales, purchases});
    const std::vector<OrvaneBarGroup> groups{{QStringLiteral("مهر"), {8'000'000, 2'000'000}},
                                             {QStringLiteral("شهریور"), {5'000'000, 9'000'000}}};
    bars->setGroups(groups);
    // Set after the groups, so the tooltips must take up a formatter that arrives when the data is
    // already in place.
    bars->setMoneyFormatter(MoneyFormatter(CurrencyUnit::rial));
    processEvents();

    struct Case
    {
        int group;
        int series;
        QColor colour;
        QString tooltip;
    };
    const std::vector<Case> cases{
        {0, 0, sales, QStringLiteral("مهر\nفروش: ۸٬۰۰۰٬۰۰۰ ریال")},
        {0, 1, purchases, QStringLiteral("مهر\nخرید: ۲٬۰۰۰٬۰۰۰ ریال")},
        {1, 0, sales, QStringLiteral("شهریور\nفروش: ۵٬۰۰۰٬۰۰۰ ریال")},
        {1, 1, purchases, QStringLiteral("شهریور\nخرید: ۹٬۰۰۰٬۰۰۰ ریال")},
    };
    for (const Case& c : cases) {
        const QRectF bar = bars->barRect(c.group, c.series);
        EXPECT_DOUBLE_EQ(bar.width(), 8);
        // Reads the colour at the bar's centre, away from edges that may be blended with the
        // background.
        EXPECT_EQ(pixel(bars, bar.center()).rgb(), c.colour.rgb()) << c.group << "/" << c.series;
        hover(bars, bar.center());
        EXPECT_EQ(bars->tooltipText(), c.tooltip);
    }
    // Within a group the first series stands left, 3 apart from the second.
    for (int g = 0; g < 2; ++g)
        EXPECT_DOUBLE_EQ(bars->barRect(g, 1).left() - bars->barRect(g, 0).right(), 3);
    // Series 2 does not exist, as there are only 0 and 1; asking for its bar gives a null
    // rectangle.
    EXPECT_TRUE(bars->barRect(0, 2).isNull());

    // Between the groups the pointer is over no bar.
    hover(bars, QPointF((bars->barRect(0, 0).left() + bars->barRect(1, 1).right()) / 2,
                        bars->barRect(0, 0).center().y()));
    // Group 0 stands to the right of group 1, so the gap lies between the left edge of group 0's
    // first bar and the right edge of group 1's last bar, and the pointer was put halfway.
    EXPECT_EQ(bars->tooltipText(), std::nullopt);
}

// The group has one value for two series. The second counts as zero: no bar is visible, yet it
// keeps its place in the group and its tooltip.
TEST_F(ChartTest, aGroupWithoutAValueForASeriesDrawsNoBarForIt)
{
    bars->setSeries({QStringLiteral("فروش"), QStringLiteral("خرید")}, {Qt::blue, Qt::red});
    bars->setGroups({{QStringLiteral("مهر"), {400}}});
    processEvents();
    EXPECT_GT(bars->barRect(0, 0).height(), 0);
    // The rectangle has no height but still a position, which the hover below relies on.
    EXPECT_DOUBLE_EQ(bars->barRect(0, 1).height(), 0);
    // Points 20 above the base line, where nothing is drawn. The tooltip still appears, so the
    // pointer is matched to the bar's column and not to its painted area.
    hover(bars, bars->barRect(0, 1).center() - QPointF(0, 20));
    EXPECT_EQ(bars->tooltipText(), QStringLiteral("مهر\nخرید: ۰ تومان"));
}

TEST_F(ChartTest, theFrameHasTheHeaderAboveTheBoxAndReadsAsTheSummary)
{
    // Made without a parent; setHeader() places it in the chart's frame, as the parent check below
    // confirms.
    auto* header = new QLabel(QStringLiteral("روند فروش"));
    area->setHeader(header);
    area->setSummary(QStringLiteral("فروش هفت روز گذشته"));
    area->setPoints(points({1, 2, 3}));
    bars->setSummary(QStringLiteral("فروش و خرید شش ماه"));
    bars->setGroups({{QStringLiteral("مهر"), {1}}});
    processEvents();

    // The summary goes to the view as its accessible name, giving a screen reader words in place
    // of the drawing.
    EXPECT_EQ(viewOf(area)->accessibleName(), QStringLiteral("فروش هفت روز گذشته"));
    EXPECT_EQ(viewOf(bars)->accessibleName(), QStringLiteral("فروش و خرید شش ماه"));
    // The default heights differ by chart, 160 for the area and 180 for the bars; neither was set
    // by this test.
    EXPECT_EQ(viewOf(area)->height(), 160);
    EXPECT_EQ(viewOf(bars)->height(), 180);
    EXPECT_EQ(viewOf(area)->width(), area->width());
    EXPECT_EQ(header->parentWidget(), area->frame());
    // The header's lower edge in the chart's coordinates, so that the gap of 12 down to the view
    // can be measured.
    const int headerBottom = header->mapTo(area, QPoint(0, header->height())).y();
    EXPECT_EQ(viewOf(area)->mapTo(area, QPoint(0, 0)).y() - headerBottom, 12);
    // Without a header the box starts at the top.
    EXPECT_EQ(viewOf(bars)->mapTo(bars, QPoint(0, 0)).y(), 0);

    area->setChartHeight(200);
    processEvents();
    EXPECT_EQ(viewOf(area)->height(), 200);
}

// Measures the item in right-to-left layout: a dot 10 wide at the right edge, a gap of 6, then the
// label.
TEST(ChartLegendItem, isADotOfTheColourSixFromItsLabel)
{
    QWidget host;
    host.setLayoutDirection(Qt::RightToLeft);
    auto* item = new OrvaneChartLegendItem(QColor(0xC0, 0x40, 0x40), QStringLiteral("خرید"), &host);
    host.resize(200, 40);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    processEvents();
    EXPECT_EQ(item->label(), QStringLiteral("خرید"));
    auto* label = item->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    // Right to left: the dot leads at the right, the label 6 to its left.
    const QImage image = item->grab().toImage();
    // The centre of the dot lies 5, half its width, in from the right edge.
    const QPoint dotCentre(item->width() - 5, item->height() / 2);
    EXPECT_EQ(QColor(image.pixel(dotCentre)).rgb(), QColor(0xC0, 0x40, 0x40).rgb());
    // width - 10 is the dot's left edge. QRect::right() names the last column inside the label,
    // hence the + 1 to get the edge itself; the difference is the gap.
    EXPECT_EQ(item->width() - 10 - (label->geometry().right() + 1), 6);
}

} // namespace
} // namespace orvane

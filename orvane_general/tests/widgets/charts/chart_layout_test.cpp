// The rules the charts draw by: axis top, bottom labels, tooltip texts, the curve and the bars.

#include "widgets/charts/chart_layout.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orvane {
namespace {

// The axis starts from the largest value and adds 15 percent of room above it. Without a value
// above zero there is nothing to scale by, and the top falls back to 1, which keeps the axis from
// having zero height.
TEST(ChartAxis, runsTo115PercentOfTheLargestValueOrToOneWithoutAny)
{
    struct Case
    {
        std::vector<double> values;
        double top;
    };
    // From {100, 250, 40} the largest is 250, and 250 × 1.15 = 287.5. Negative values do not count
    // by their size: {-300, 200} gives 200 × 1.15 = 230.
    const std::vector<Case> cases{
        {{}, 1},
        {{0, 0, 0}, 1},
        {{-500, -20}, 1},
        {{100, 250, 40}, 287.5},
        {{-300, 200}, 230},
        {{12'345'675}, 14'197'526.25},
    };
    // Compares with a tolerance of a few rounding steps, because 1.15 has no exact binary form.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(chartAxisTop(c.values), c.top) << c.values.size() << " values";
}

// Positions count from the left, and thinning starts at position 0. For 11 points the step is
// ceil(11 / 5) = 3, giving 0, 3, 6 and 9. For 10 points the step is 2 and the last label stands at
// 8, so the caller's first item, at position 9, has none.
TEST(ChartLabels, areaChartsLabelEveryPointUpToSixElseEveryCeilNOver5thPosition)
{
    struct Case
    {
        int count;
        ChartLabelRule rule;
        std::vector<double> positions;
    };
    const std::vector<Case> cases{
        {0, ChartLabelRule::thinned, {}},
        {1, ChartLabelRule::thinned, {0}},
        {6, ChartLabelRule::thinned, {0, 1, 2, 3, 4, 5}},
        {7, ChartLabelRule::thinned, {0, 2, 4, 6}},
        {10, ChartLabelRule::thinned, {0, 2, 4, 6, 8}},
        {11, ChartLabelRule::thinned, {0, 3, 6, 9}},
        {30, ChartLabelRule::thinned, {0, 6, 12, 18, 24}},
        {8, ChartLabelRule::everyItem, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        QStringList labels;
        // Each label's text is its index in the caller's list, so the text of a returned label
        // tells which item it was taken from.
        for (int i = 0; i < c.count; ++i)
            labels << QString::number(i);
        std::vector<double> positions;
        for (const ChartLabel& label : chartBottomLabels(labels, c.rule)) {
            positions.push_back(label.position);
            // The caller's first item stands at the right end: position count - 1.
            EXPECT_EQ(label.text, QString::number(c.count - 1 - int(label.position)));
        }
        EXPECT_EQ(positions, c.positions) << c.count << " labels";
    }
}

// Amounts go in as rials. For tomans they are divided by ten and rounded: 12,345,675 becomes
// 1,234,567.5 and reads as 1,234,568. The rial formatter shows the amount undivided.
TEST(ChartTooltips, readTheLabelALineBreakAndTheAmountWithItsUnitInPersianDigits)
{
    const MoneyFormatter rial{CurrencyUnit::rial};
    struct Case
    {
        QString text;
        QString expected;
    };
    const std::vector<Case> cases{
        {areaTooltipText({QStringLiteral("۳ مهر"), 12'345'675}, kTomanFormatter),
         QStringLiteral("۳ مهر\n۱٬۲۳۴٬۵۶۸ تومان")},
        {areaTooltipText({QStringLiteral("مهر"), 0}, kTomanFormatter),
         QStringLiteral("مهر\n۰ تومان")},
        {areaTooltipText({QStringLiteral("مهر"), 1500}, rial), QStringLiteral("مهر\n۱٬۵۰۰ ریال")},
        {barTooltipText(QStringLiteral("شهریور"), QStringLiteral("خرید"), 9'000'000,
                        kTomanFormatter),
         QStringLiteral("شهریور\nخرید: ۹۰۰٬۰۰۰ تومان")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, c.expected);
}

// Samples the curve finely and checks that each segment stays between the values at its two ends,
// so the drawn line never shows a high or low that is not in the data.
TEST(ChartCurve, passesThroughEveryPointWithoutSwingingPastItsEnds)
{
    const std::vector<std::vector<double>> cases{
        {5, 9},
        {0, 10, 0},
        {10, 0, 10, 0, 10},
        {0, 1, 100},  // a steep rise after a shallow one would bulge below 0
        {100, 99, 0}, // and a steep fall after a shallow one above 100
        {0, 0, 10, 10, 10, 0},
        {3, 3, 3, 3},
    };
    for (const std::vector<double>& values : cases) {
        std::vector<QPointF> points;
        for (size_t i = 0; i < values.size(); ++i)
            points.emplace_back(double(i), values[i]);
        // One segment joins each pair of neighbouring points, so n points give n - 1 segments.
        const std::vector<CubicSegment> segments = smoothCurve(points, kChartCurveSmoothness);
        ASSERT_EQ(segments.size(), points.size() - 1);
        const std::vector<QPointF> samples = sampleCurve(points[0], segments, 20);
        // The start point is followed by 20 samples per segment, so three points give 1 + 20 × 2 =
        // 41.
        ASSERT_EQ(samples.size(), 1 + 20 * segments.size());
        for (size_t s = 0; s < segments.size(); ++s) {
            EXPECT_EQ(segments[s].end, points[s + 1]);
            const double low = std::min(values[s], values[s + 1]);
            const double high = std::max(values[s], values[s + 1]);
            // Segment s covers samples 20s to 20(s + 1), both included; neighbouring segments
            // share the sample at their common point, which must satisfy the bounds of both.
            for (size_t k = 20 * s; k <= 20 * (s + 1); ++k) {
                // The margin of 1e-9 only absorbs rounding, as on flat stretches where low and
                // high are equal.
                EXPECT_GE(samples[k].y(), low - 1e-9) << "segment " << s << " of " << values.size();
                EXPECT_LE(samples[k].y(), high + 1e-9)
                    << "segment " << s << " of " << values.size();
                if (k > 0) {
                    // x has to grow from sample to sample, so the curve never turns back on
                    // itself.
                    EXPECT_GT(samples[k].x(), samples[k - 1].x());
                }
            }
        }
    }
}

TEST(ChartCurve, isSmoothThroughAPointOnTheWayUp)
{
    // At a point between a lower and a higher neighbour both segments share one tangent.
    const std::vector<QPointF> points{{0, 0}, {1, 4}, {2, 10}};
    const std::vector<CubicSegment> segments = smoothCurve(points, kChartCurveSmoothness);
    // The handles on either side of the middle point, both taken in the drawing direction. Equal
    // vectors mean that the line passes through without a kink.
    const QPointF in = points[1] - segments[0].control2;
    const QPointF out = segments[1].control1 - points[1];
    EXPECT_DOUBLE_EQ(in.x(), out.x());
    EXPECT_DOUBLE_EQ(in.y(), out.y());
    // Two flat handles would be equal as well, so this makes sure that the shared tangent really
    // rises.
    EXPECT_GT(in.y(), 0);
}

// Each bar is 8 wide with 3 between bars, so n series take 8n + 3(n - 1): 19 for two and 30 for
// three. Neighbouring centres are 11 apart and are spread evenly around the group's centre, which
// puts two series at -5.5 and 5.5.
TEST(ChartBars, standEightWideAndThreeApartAroundTheGroupCentreFirstSeriesLeftmost)
{
    struct Case
    {
        int series;
        double width;
        std::vector<double> offsets;
    };
    const std::vector<Case> cases{
        {1, 8, {0}},
        {2, 19, {-5.5, 5.5}},
        {3, 30, {-11, 0, 11}},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(barGroupWidth(c.series), c.width);
        for (int s = 0; s < c.series; ++s)
            EXPECT_DOUBLE_EQ(barCentreOffset(s, c.series), c.offsets[size_t(s)]) << c.series;
    }
}

} // namespace
} // namespace orvane

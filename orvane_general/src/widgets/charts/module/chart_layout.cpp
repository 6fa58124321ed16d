/*
 * Works out chart geometry and texts from its arguments alone, with no stored state. Index 0 of
 * the caller's list belongs at the right, so both the position and the bottom labels count
 * backwards. A curve takes two steps: smoothCurve turns points in drawing order into cubic
 * segments, and sampleCurve flattens those into points for a line series. Bar offsets are measured
 * from the centre of their group.
 */
#include "widgets/charts/chart_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvane {

namespace {

constexpr int kLabelAllUpTo = 6;
constexpr int kLabelTarget = 5;

// A segment stores no start of its own, so the caller passes the end of the one before as p0.
QPointF bezier(QPointF p0, const CubicSegment& s, double t)
{
    const double u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * s.control1 + 3 * u * t * t * s.control2 +
           t * t * t * s.end;
}

} // namespace

double chartPosition(int index, int count)
{
    // Of five items, index 0 is at position 4 and index 4 at position 0.
    return double(count - 1 - index);
}

double chartAxisTop(const std::vector<double>& values)
{
    double top = 0;
    for (const double value : values) {
        // An infinite value would make the axis endless and flatten everything else, so it is left
        // out, as is NaN.
        if (std::isfinite(value))
            top = std::max(top, value);
    }
    return top > 0 ? top * kChartAxisHeadroom : 1.0;
}

std::vector<ChartLabel> chartBottomLabels(const QStringList& labels, ChartLabelRule rule)
{
    const int count = int(labels.size());
    int step = 1;
    // Rounds up, so at most kLabelTarget labels remain: 12 items give (12 + 4) / 5 = 3 and labels
    // at 0, 3, 6 and 9. The leftmost item always keeps its label; the rightmost may lose it.
    if (rule == ChartLabelRule::thinned && count > kLabelAllUpTo)
        step = (count + kLabelTarget - 1) / kLabelTarget;
    std::vector<ChartLabel> result;
    for (int position = 0; position < count; position += step)
        result.push_back({double(position), labels[count - 1 - position]});
    return result;
}

QString areaTooltipText(const OrvaneChartPoint& point, const MoneyFormatter& formatter)
{
    return point.label + QLatin1Char('\n') + formatChartAmount(formatter, double(point.value));
}

QString barTooltipText(const QString& groupLabel, const QString& seriesLabel, double value,
                       const MoneyFormatter& formatter)
{
    return groupLabel + QLatin1Char('\n') + seriesLabel + QStringLiteral(": ") +
           formatChartAmount(formatter, value);
}

std::vector<CubicSegment> smoothCurve(const std::vector<QPointF>& points, double smoothness)
{
    const size_t n = points.size();
    std::vector<CubicSegment> segments;
    if (n < 2)
        return segments;

    // The tangent at each point: along the chord of its neighbours, level at a peak, a trough
    // or a plateau, and never steeper than the nearer rise on either side, so both control
    // points of a segment stay within the heights of its ends.
    std::vector<QPointF> tangents(n);
    for (size_t i = 0; i < n; ++i) {
        // At either end the missing neighbour is the point itself, so the chord covers one
        // interval only.
        const QPointF previous = points[i == 0 ? 0 : i - 1];
        const QPointF next = points[std::min(i + 1, n - 1)];
        QPointF tangent = (next - previous) / 2 * smoothness;
        const double rise = points[i].y() - previous.y();
        const double fall = next.y() - points[i].y();
        // Both differences are signed, so a product of 0 or less means a turn or a flat side:
        // heights 10, 30, 20 give 20 * -10. For 10, 12, 30 at smoothness 0.5 the tangent's 5 is
        // cut to the nearer rise, 2.
        if (i > 0 && i + 1 < n && rise * fall <= 0) {
            tangent.setY(0);
        } else {
            double limit = std::numeric_limits<double>::infinity();
            if (i > 0)
                limit = std::min(limit, std::abs(rise));
            if (i + 1 < n)
                limit = std::min(limit, std::abs(fall));
            tangent.setY(std::clamp(tangent.y(), -limit, limit));
        }
        tangents[i] = tangent;
    }
    for (size_t i = 1; i < n; ++i)
        segments.push_back({points[i - 1] + tangents[i - 1], points[i] - tangents[i], points[i]});
    return segments;
}

std::vector<QPointF> sampleCurve(QPointF start, const std::vector<CubicSegment>& segments,
                                 int steps)
{
    std::vector<QPointF> samples{start};
    QPointF from = start;
    for (const CubicSegment& segment : segments) {
        // Starting at 1 avoids repeating the joint between segments, and the last sample is the
        // exact end, so rounding cannot move the curve off a data point.
        for (int k = 1; k <= steps; ++k)
            samples.push_back(k == steps ? segment.end : bezier(from, segment, double(k) / steps));
        from = segment.end;
    }
    return samples;
}

double barGroupWidth(int seriesCount)
{
    // Without this, no series would give a width of minus one gap.
    if (seriesCount <= 0)
        return 0;
    return seriesCount * kChartBarWidth + (seriesCount - 1) * kChartBarGap;
}

double barCentreOffset(int series, int seriesCount)
{
    // If bars were 10 wide with a gap of 4, two series would make a group 24 wide with centres at
    // -7 and 7.
    return -barGroupWidth(seriesCount) / 2 + series * (kChartBarWidth + kChartBarGap) +
           kChartBarWidth / 2;
}

} // namespace orvane

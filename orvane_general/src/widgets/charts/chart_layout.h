#pragma once

// What the charts draw, as pure rules: where each item sits, how high the axis runs, which
// positions get a bottom label, the tooltip texts, the curve through the points and where the
// bars of a group stand.

#include "formatting/money_format.h"

#include <QPointF>
#include <QString>
#include <QStringList>

#include <vector>

namespace orvane {

struct OrvaneChartPoint
{
    QString label;    // the caption under the point
    qint64 value = 0; // rials

    friend bool operator==(const OrvaneChartPoint&, const OrvaneChartPoint&) = default;
};

struct OrvaneBarGroup
{
    QString label;
    std::vector<double> values; // one per series, in series order (rials)

    friend bool operator==(const OrvaneBarGroup&, const OrvaneBarGroup&) = default;
};

inline constexpr double kChartAxisHeadroom = 1.15;
inline constexpr double kChartCurveSmoothness = 0.35;
inline constexpr double kChartBarWidth = 8;
inline constexpr double kChartBarGap = 3;
inline constexpr double kChartBarRadius = 4;
inline constexpr int kChartAnimationMs = 150;

// The horizontal position of the item at `index` of the caller's list of `count`: charts are
// laid out left to right with the caller's first item at the right end, whatever the text
// direction.
double chartPosition(int index, int count);

// The top of the vertical axis: 1.15 times the largest of 0 and the values; 1 when that is 0.
double chartAxisTop(const std::vector<double>& values);

enum class ChartLabelRule {
    everyItem, // bar charts
    thinned,   // area charts: every item up to 6, otherwise every ceil(n / 5)-th position
};

struct ChartLabel
{
    double position = 0;
    QString text;

    friend bool operator==(const ChartLabel&, const ChartLabel&) = default;
};

// The bottom labels of items whose labels are given in the caller's order, leftmost first.
std::vector<ChartLabel> chartBottomLabels(const QStringList& labels, ChartLabelRule rule);

// "label\namount" and "label\nseries: amount", the amount with its unit in Persian digits.
QString areaTooltipText(const OrvaneChartPoint& point, const MoneyFormatter& formatter);
QString barTooltipText(const QString& groupLabel, const QString& seriesLabel, double value,
                       const MoneyFormatter& formatter);

struct CubicSegment
{
    QPointF control1;
    QPointF control2;
    QPointF end;

    friend bool operator==(const CubicSegment&, const CubicSegment&) = default;
};

// A smooth curve through points ordered by x: one cubic segment from each point to the next,
// tangents (next - previous) / 2 * smoothness, flattened so that no segment rises above or
// dips below its two end points (a flat line for equal values, no swing past a peak).
std::vector<CubicSegment> smoothCurve(const std::vector<QPointF>& points, double smoothness);

// The curve as a polyline: its start, then `steps` points along each segment.
std::vector<QPointF> sampleCurve(QPointF start, const std::vector<CubicSegment>& segments,
                                 int steps);

// Width of one group of bars, and the offset of a series' bar centre from its group's centre;
// the first series stands leftmost.
double barGroupWidth(int seriesCount);
double barCentreOffset(int series, int seriesCount);

} // namespace orvane

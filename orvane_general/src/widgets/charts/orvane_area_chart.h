#pragma once

// Money over time as one smooth line over a shaded area, the caller's first point at the right.

#include "widgets/charts/chart_layout.h"
#include "widgets/charts/chart_views.h"
#include "widgets/charts/orvane_chart_frame.h"

#include <vector>

namespace orvane {

class AreaChartViewPort;

class OrvaneAreaChart : public OrvaneChart
{
    Q_OBJECT

public:
    static constexpr int kDefaultHeight = 160;

    explicit OrvaneAreaChart(QWidget* parent = nullptr);

    // The points in the caller's order; none shows the empty text instead of the chart.
    void setPoints(std::vector<OrvaneChartPoint> points);
    const std::vector<OrvaneChartPoint>& points() const { return m_points; }
    // Where the point at `index` of the caller's list is drawn, in this widget's coordinates.
    QPointF pointPosition(int index) const;

private:
    OrvaneAreaChart(AreaChartViewPort* view, QWidget* parent);

    std::vector<OrvaneChartPoint> m_points;
    AreaChartViewPort* m_view; // null when the chart module could not be loaded
};

} // namespace orvane

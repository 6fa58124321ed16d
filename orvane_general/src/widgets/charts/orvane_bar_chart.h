#pragma once

// Money over time as groups of bars, one bar per series, the caller's first group at the right.

#include "widgets/charts/chart_layout.h"
#include "widgets/charts/chart_views.h"
#include "widgets/charts/orvane_chart_frame.h"

#include <QColor>
#include <QList>
#include <QStringList>

#include <vector>

namespace orvane {

class BarChartViewPort;

class OrvaneBarChart : public OrvaneChart
{
    Q_OBJECT

public:
    static constexpr int kDefaultHeight = 180;

    explicit OrvaneBarChart(QWidget* parent = nullptr);

    // One label ("فروش") and one colour per series, in series order; each group draws one bar per
    // colour (a value it lacks counts as 0).
    void setSeries(QStringList labels, QList<QColor> colors);
    // The groups in the caller's order; none shows the empty text instead of the chart.
    void setGroups(std::vector<OrvaneBarGroup> groups);
    const std::vector<OrvaneBarGroup>& groups() const { return m_groups; }
    // Where the bar of `series` in the group at `group` of the caller's list stands once grown,
    // in this widget's coordinates; empty for one that does not exist.
    QRectF barRect(int group, int series) const;

private:
    OrvaneBarChart(BarChartViewPort* view, QWidget* parent);

    std::vector<OrvaneBarGroup> m_groups;
    BarChartViewPort* m_view; // null when the chart module could not be loaded
};

} // namespace orvane

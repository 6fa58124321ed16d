/*
 * Keeps the caller's points and passes them to the area view when there is one, telling the frame
 * it is empty when there are no points or no view.
 */
#include "widgets/charts/orvane_area_chart.h"

namespace orvane {

// Delegates so that one view is made and handed to both the base class and m_view.
OrvaneAreaChart::OrvaneAreaChart(QWidget* parent)
    : OrvaneAreaChart(chartViewMakers() ? chartViewMakers()->area() : nullptr, parent)
{
}

OrvaneAreaChart::OrvaneAreaChart(AreaChartViewPort* view, QWidget* parent)
    : OrvaneChart(view, QStringLiteral("orvane-area-chart-view"), kDefaultHeight, parent),
      m_view(view)
{
}

void OrvaneAreaChart::setPoints(std::vector<OrvaneChartPoint> points)
{
    m_points = std::move(points);
    if (m_view)
        m_view->setPoints(m_points);
    frame()->setEmpty(m_points.empty() || !m_view);
}

QPointF OrvaneAreaChart::pointPosition(int index) const
{
    if (!m_view)
        return {};
    // Maps twice: the view answers in its own coordinates, which are then moved into this
    // widget's.
    return m_view->widget()->mapTo(this, m_view->pointPosition(index));
}

} // namespace orvane

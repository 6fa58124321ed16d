/*
 * Keeps the caller's groups and passes them and the series to the bar view when there is one,
 * telling the frame it is empty when there are no groups or no view.
 */
#include "widgets/charts/orvane_bar_chart.h"

namespace orvane {

OrvaneBarChart::OrvaneBarChart(QWidget* parent)
    : OrvaneBarChart(chartViewMakers() ? chartViewMakers()->bar() : nullptr, parent)
{
}

OrvaneBarChart::OrvaneBarChart(BarChartViewPort* view, QWidget* parent)
    : OrvaneChart(view, QStringLiteral("orvane-bar-chart-view"), kDefaultHeight, parent),
      m_view(view)
{
}

void OrvaneBarChart::setSeries(QStringList labels, QList<QColor> colors)
{
    // Nothing is kept here, so without a view the labels and colours are dropped.
    if (m_view)
        m_view->setSeries(labels, colors);
}

void OrvaneBarChart::setGroups(std::vector<OrvaneBarGroup> groups)
{
    m_groups = std::move(groups);
    if (m_view)
        m_view->setData(m_groups);
    frame()->setEmpty(m_groups.empty() || !m_view);
}

QRectF OrvaneBarChart::barRect(int group, int series) const
{
    const QRectF rect = m_view ? m_view->targetRect(group, series) : QRectF();
    // Null means no view or no such bar. It is returned unmoved, so callers can still test for it;
    // a zero-height bar has a width and goes on to be mapped.
    if (rect.isNull())
        return rect;
    return rect.translated(m_view->widget()->mapTo(this, QPointF(0, 0)));
}

} // namespace orvane

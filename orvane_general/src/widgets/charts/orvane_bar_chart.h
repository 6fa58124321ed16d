#pragma once

// Money over time as groups of bars, one bar per series, the caller's first group at the right.

#include "formatting/money_format.h"
#include "widgets/charts/chart_layout.h"

#include <QColor>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

namespace orvane {

class OrvaneBarChartView;
class OrvaneChartFrame;

class OrvaneBarChart : public QWidget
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
    void setSummary(const QString& summary);
    void setEmptyText(const QString& text);
    void setChartHeight(int height);
    void setMoneyFormatter(MoneyFormatter formatter);
    // Off: a change of data shows at once instead of over 150 ms.
    void setAnimated(bool animated);

    OrvaneChartFrame* frame() const { return m_frame; }
    // Where the bar of `series` in the group at `group` of the caller's list stands once grown,
    // in this widget's coordinates; empty for one that does not exist.
    QRectF barRect(int group, int series) const;
    // The tooltip the pointer has brought up, if any.
    std::optional<QString> tooltipText() const;

private:
    std::vector<OrvaneBarGroup> m_groups;
    OrvaneBarChartView* m_view;
    OrvaneChartFrame* m_frame;
};

} // namespace orvane

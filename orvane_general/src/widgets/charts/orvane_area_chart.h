#pragma once

// Money over time as one smooth line over a shaded area, the caller's first point at the right.

#include "formatting/money_format.h"
#include "widgets/charts/chart_layout.h"

#include <QWidget>

#include <optional>
#include <vector>

namespace orvane {

class OrvaneAreaChartView;
class OrvaneChartFrame;

class OrvaneAreaChart : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kDefaultHeight = 160;

    explicit OrvaneAreaChart(QWidget* parent = nullptr);

    // The points in the caller's order; none shows the empty text instead of the chart.
    void setPoints(std::vector<OrvaneChartPoint> points);
    const std::vector<OrvaneChartPoint>& points() const { return m_points; }
    // What assistive technology reads for the whole chart.
    void setSummary(const QString& summary);
    void setEmptyText(const QString& text);
    // Shown above the chart, 12 apart; the chart takes it over.
    void setHeader(QWidget* header);
    void setChartHeight(int height);
    // Tooltips give amounts in its unit; toman until set.
    void setMoneyFormatter(MoneyFormatter formatter);
    // Off: a change of data shows at once instead of over 150 ms.
    void setAnimated(bool animated);

    OrvaneChartFrame* frame() const { return m_frame; }
    // Where the point at `index` of the caller's list is drawn, in this widget's coordinates.
    QPointF pointPosition(int index) const;
    // The tooltip the pointer has brought up, if any.
    std::optional<QString> tooltipText() const;

private:
    std::vector<OrvaneChartPoint> m_points;
    OrvaneAreaChartView* m_view;
    OrvaneChartFrame* m_frame;
};

} // namespace orvane

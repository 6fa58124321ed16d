#pragma once

// What the area and the bar chart share: a Qt Charts view on the theme's colours with hidden
// axes (no grid, border or value labels), the bottom labels, the hover tooltip and the data
// animation.

#include "formatting/money_format.h"
#include "widgets/charts/chart_layout.h"
#include "widgets/charts/chart_views.h"

#include <QChartView>

#include <optional>
#include <vector>

class QValueAxis;

namespace orvane {

class OrvaneChartView : public QChartView
{
    Q_OBJECT

public:
    explicit OrvaneChartView(QWidget* parent = nullptr);

    void setMoneyFormatter(MoneyFormatter formatter);
    // Off: a change of data shows at once (reduced motion, screenshots, tests).
    void setAnimated(bool animated);
    bool animated() const { return m_animated; }

    // The tooltip shown now, if any.
    std::optional<QString> tooltipText() const;
    // Where the data is drawn, in the view's coordinates.
    QRectF plotRect() const;

protected:
    struct Hover
    {
        QPointF anchor; // the tooltip stands above it
        QString text;
        int item = -1;
        int series = -1;

        friend bool operator==(const Hover&, const Hover&) = default;
    };

    // The horizontal range of positions, the axis top and the bottom labels; re-laid out at once.
    void setScale(double xMin, double xMax, double axisTop, std::vector<ChartLabel> labels);
    // A value (position, amount) in the view's coordinates.
    QPointF toView(QPointF value) const;
    // The horizontal position under a view x.
    double positionAt(double viewX) const;
    double axisTop() const { return m_axisTop; }
    const MoneyFormatter& formatter() const { return m_formatter; }
    const std::optional<Hover>& hover() const { return m_hover; }
    void refreshHover();

    virtual std::optional<Hover> hoverAt(QPointF viewPos) const = 0;
    // Drawn over the chart, under the labels and the tooltip.
    virtual void paintMarks(QPainter& painter);
    // The theme changed: the series take its colours.
    virtual void applyColors();
    // Least room left and right of the plot, for what is drawn around the end positions.
    virtual double minimumSideInset() const { return 4; }

    void drawForeground(QPainter* painter, const QRectF& rect) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

    QValueAxis* xAxis() const { return m_xAxis; }
    QValueAxis* yAxis() const { return m_yAxis; }

private:
    void updateMargins();
    void setHover(std::optional<Hover> hover);

    QValueAxis* m_xAxis;
    QValueAxis* m_yAxis;
    MoneyFormatter m_formatter = kTomanFormatter;
    bool m_animated = true;
    double m_xMin = 0;
    double m_xMax = 1;
    double m_axisTop = 1;
    std::vector<ChartLabel> m_labels;
    std::optional<Hover> m_hover;
    std::optional<QPointF> m_mouse;
};

// A view as the chart widgets reach it.
template<class Port> class PortedChartView : public OrvaneChartView, public Port
{
public:
    using OrvaneChartView::OrvaneChartView;

    QWidget* widget() override { return this; }
    void setMoneyFormatter(MoneyFormatter formatter) override
    {
        OrvaneChartView::setMoneyFormatter(formatter);
    }
    void setAnimated(bool animated) override { OrvaneChartView::setAnimated(animated); }
    std::optional<QString> tooltipText() const override { return OrvaneChartView::tooltipText(); }
};

AreaChartViewPort* makeAreaChartView();
BarChartViewPort* makeBarChartView();

} // namespace orvane

/*
 * Turns the caller's points into one sampled curve held by two line series, one drawn as the line
 * and one bounding the shaded area. setPoints reverses the points so that index 0 lands at the
 * right, smooths and samples them, sets the scale and then replaces both series' contents.
 * Hovering goes the other way, from a pointer x to a position to a caller index, and gives the
 * base view an anchor that paintMarks reads back. The stored points and the scale have to change
 * together, since pointAt combines the two.
 */
#include "widgets/charts/module/orvane_chart_view.h"
#include "widgets/theme_application.h"

#include <QAreaSeries>
#include <QChart>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>

#include <cmath>

namespace orvane {

namespace {

constexpr double kLineWidth = 2.5;
constexpr double kFillOpacity = 0.25;
constexpr int kCurveSteps = 16;
constexpr double kDotRadius = 4.5;
constexpr double kDotRing = 2;

} // namespace

// Money over time as one smooth line over a shaded area, the caller's first point at the right.
class OrvaneAreaChartView final : public PortedChartView<AreaChartViewPort>
{
public:
    OrvaneAreaChartView()
        : PortedChartView(nullptr), m_upper(new QLineSeries(this)), m_line(new QLineSeries),
          m_area(new QAreaSeries(m_upper))
    {
        chart()->addSeries(m_area);
        chart()->addSeries(m_line);
        // A series can take an axis only once both belong to the chart: the base constructor added
        // the axes, the two lines above the series.
        for (QAbstractSeries* series :
             {static_cast<QAbstractSeries*>(m_area), static_cast<QAbstractSeries*>(m_line)}) {
            series->attachAxis(xAxis());
            series->attachAxis(yAxis());
        }
        // The base constructor cannot do this for us, because a virtual call made there does not
        // reach this override.
        applyColors();
    }

    void setPoints(const std::vector<OrvaneChartPoint>& points) override
    {
        // Stored before setScale, which refreshes the hover and so calls hoverAt, which reads
        // these points.
        m_points = points;
        const int n = int(points.size());
        std::vector<double> values;
        QStringList labels;
        for (const OrvaneChartPoint& point : points) {
            values.push_back(double(point.value));
            labels << point.label;
        }
        // In drawing order, leftmost first.
        std::vector<QPointF> drawn;
        // Reverses the order: values 10, 20, 30 become (0, 30), (1, 20), (2, 10), matching
        // chartPosition.
        for (int position = 0; position < n; ++position)
            drawn.emplace_back(position, values[size_t(n - 1 - position)]);

        // Stays empty for no points, which clears both series below. For n > 1 it holds 1 + (n -
        // 1) * kCurveSteps points, so 33 for three.
        QList<QPointF> line;
        if (n == 1) {
            // One point: a level line across the whole width at its value.
            line = {QPointF(-0.5, drawn[0].y()), QPointF(0.5, drawn[0].y())};
        } else if (n > 1) {
            for (const QPointF& p :
                 sampleCurve(drawn[0], smoothCurve(drawn, kChartCurveSmoothness), kCurveSteps))
                line.append(p);
        }
        // A single point sits at position 0, the middle of -0.5 to 0.5. With no points the range
        // is still 0 to 1, never zero wide.
        const double xMin = n == 1 ? -0.5 : 0;
        const double xMax = n == 1 ? 0.5 : double(std::max(n - 1, 1));
        setScale(xMin, xMax, chartAxisTop(values),
                 chartBottomLabels(labels, ChartLabelRule::thinned));
        m_upper->replace(line);
        m_line->replace(line);
    }

    QPointF pointPosition(int index) const override
    {
        return viewport()->mapTo(this, pointAt(index));
    }

protected:
    // In the viewport's coordinates, where the chart is drawn.
    QPointF pointAt(int index) const
    {
        const int n = int(m_points.size());
        // An index outside the list gives (0, 0), which pointPosition still maps like a real
        // point.
        if (index < 0 || index >= n)
            return {};
        return toView({chartPosition(index, n), double(m_points[size_t(index)].value)});
    }

    std::optional<Hover> hoverAt(QPointF pos) const override
    {
        const int n = int(m_points.size());
        const QRectF plot = plotRect();
        // The strip above the plot counts as well, since y is checked against 0 and not the plot's
        // top. The x needs no check, as the position is clamped to the nearest end.
        if (n == 0 || pos.y() < 0 || pos.y() > plot.bottom())
            return std::nullopt;
        // With five points, a pointer at position 2.6 rounds to 3, which is the caller's index 1.
        const int position = std::clamp(int(std::lround(positionAt(pos.x()))), 0, n - 1);
        const int index = n - 1 - position;
        return Hover{pointAt(index), areaTooltipText(m_points[size_t(index)], formatter()), index,
                     0};
    }

    void paintMarks(QPainter& painter) override
    {
        if (!hover())
            return;
        const OrvaneTheme& theme = currentOrvaneTheme();
        const QPointF at = hover()->anchor;
        QColor guide = theme.scheme.primary;
        guide.setAlphaF(0.4f);
        painter.setPen(QPen(guide, 1));
        // The guide goes first so that the dot covers its upper end.
        painter.drawLine(at, QPointF(at.x(), plotRect().bottom()));
        painter.setPen(QPen(theme.cardColor, kDotRing));
        painter.setBrush(theme.scheme.primary);
        painter.drawEllipse(at, kDotRadius, kDotRadius);
    }

    void applyColors() override
    {
        const QColor primary = currentOrvaneTheme().scheme.primary;
        QPen pen(primary, kLineWidth);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        m_line->setPen(pen);

        QColor top = primary;
        top.setAlphaF(float(kFillOpacity));
        QColor bottom = primary;
        bottom.setAlphaF(0);
        // Coordinates run from 0 to 1 over the area's bounding box, so the fade starts at the
        // curve's highest point and ends at the foot whatever the size.
        QLinearGradient fill(0, 0, 0, 1);
        fill.setCoordinateMode(QGradient::ObjectBoundingMode);
        fill.setColorAt(0, top);
        fill.setColorAt(1, bottom);
        m_area->setBrush(fill);
        m_area->setPen(Qt::NoPen);
    }

    // Room for the dot at either end: 4.5 + 2 = 6.5. The ring's pen straddles the outline, so the
    // dot itself reaches 5.5.
    double minimumSideInset() const override { return kDotRadius + kDotRing; }

private:
    std::vector<OrvaneChartPoint> m_points;
    // Has to stay declared before m_area, whose initialiser takes this pointer; members are
    // initialised in declaration order.
    QLineSeries* m_upper; // the area's outline, owned here; the chart owns the other two
    QLineSeries* m_line;
    QAreaSeries* m_area;
};

AreaChartViewPort* makeAreaChartView()
{
    return new OrvaneAreaChartView;
}

} // namespace orvane

/*
 * Lays out the plot by hand, maps between data and view coordinates, and paints the marks, bottom
 * labels and tooltip over the chart. A subclass calls setScale with its range and labels, which
 * lays out the margins, refreshes the hover and repaints. The last pointer position is kept in
 * m_mouse and put through the subclass's hoverAt; the result in m_hover is what the painting
 * reads. Both mappings depend on the plot area that updateMargins sets, so margins have to be
 * settled before the hover is worked out.
 */
#include "widgets/charts/module/orvane_chart_view.h"

#include "widgets/theme_application.h"

#include <QChart>
#include <QEasingCurve>
#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

constexpr double kTopInset = 8;
constexpr double kLabelGap = 8;    // between the plot and its labels
constexpr double kLabelSpace = 24; // reserved below the plot for the labels
constexpr double kTooltipFontSize = 12;
constexpr double kTooltipPaddingX = 16;
constexpr double kTooltipPaddingY = 8;
constexpr double kTooltipRadius = 4;
constexpr double kTooltipMargin = 8; // between the tooltip and what it describes

QFont labelFont()
{
    return currentOrvaneTheme().font(TextRole::labelSmall);
}

QFont tooltipFont()
{
    QFont font(currentOrvaneTheme().fontFamily);
    font.setPixelSize(int(kTooltipFontSize));
    return font;
}

// A default-constructed QColor is invalid, so a theme that leaves a tooltip colour unset still
// gets a usable pair.
QColor orFallback(const QColor& color, const QColor& fallback)
{
    return color.isValid() ? color : fallback;
}

} // namespace

OrvaneChartView::OrvaneChartView(QWidget* parent)
    : QChartView(parent), m_xAxis(new QValueAxis), m_yAxis(new QValueAxis)
{
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setPlotAreaBackgroundVisible(false);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins());
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setAnimationOptions(QChart::SeriesAnimations);
    chart->setAnimationDuration(kChartAnimationMs);
    chart->setAnimationEasingCurve(QEasingCurve(QEasingCurve::Linear));
    // The axes only scale the data: no line, grid, shades or labels of their own.
    for (QValueAxis* axis : {m_xAxis, m_yAxis}) {
        axis->setVisible(false);
        axis->setGridLineVisible(false);
        axis->setLabelsVisible(false);
    }
    chart->addAxis(m_xAxis, Qt::AlignBottom);
    chart->addAxis(m_yAxis, Qt::AlignLeft);
    // The same starting range as the fields used by toView, so the axes and the hand-made mapping
    // agree before the first setScale.
    m_yAxis->setRange(0, m_axisTop);
    m_xAxis->setRange(m_xMin, m_xMax);
    setChart(chart);

    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(QStringLiteral("background: transparent;"));
    setBackgroundBrush(Qt::NoBrush);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, move events would arrive only while a button is held down.
    viewport()->setMouseTracking(true);
    // Right to left or not, the data runs left to right; only the texts follow the direction.
    setLayoutDirection(Qt::LeftToRight);
}

void OrvaneChartView::setMoneyFormatter(MoneyFormatter formatter)
{
    if (formatter == m_formatter)
        return;
    m_formatter = formatter;
    // The tooltip is the only text here with a formatted amount. Hover equality includes the text,
    // so a new wording triggers a repaint.
    refreshHover();
}

void OrvaneChartView::setAnimated(bool animated)
{
    m_animated = animated;
    // Keeps Qt's own series animation in step with the flag that subclasses read for theirs.
    chart()->setAnimationOptions(animated ? QChart::SeriesAnimations : QChart::NoAnimation);
}

std::optional<QString> OrvaneChartView::tooltipText() const
{
    if (!m_hover)
        return std::nullopt;
    return m_hover->text;
}

QRectF OrvaneChartView::plotRect() const
{
    return chart()->plotArea();
}

void OrvaneChartView::setScale(double xMin, double xMax, double axisTop,
                               std::vector<ChartLabel> labels)
{
    m_xMin = xMin;
    // toView divides by the width of this range, so it must be above zero: -0.5 to -0.5 becomes
    // -0.5 to 0.5.
    m_xMax = xMax > xMin ? xMax : xMin + 1;
    m_axisTop = axisTop;
    m_labels = std::move(labels);
    m_xAxis->setRange(m_xMin, m_xMax);
    m_yAxis->setRange(0, m_axisTop);
    // The order matters: the margins need the new labels and range, and the hover needs the new
    // plot area.
    updateMargins();
    refreshHover();
    viewport()->update();
}

// Amounts grow upwards while view y grows downwards, hence the subtraction from the bottom. In a
// plot from x 10 to 210 with range 0 to 4, position 1 is at x 60; with its bottom at 132, height
// 100 and axis top 50, an amount of 20 is at y 92.
QPointF OrvaneChartView::toView(QPointF value) const
{
    const QRectF plot = plotRect();
    return {plot.left() + (value.x() - m_xMin) / (m_xMax - m_xMin) * plot.width(),
            plot.bottom() - value.y() / m_axisTop * plot.height()};
}

double OrvaneChartView::positionAt(double viewX) const
{
    const QRectF plot = plotRect();
    // A very narrow view leaves a plot of no width, which cannot be divided by. Otherwise this
    // reverses toView's x; the result can lie outside the range, so callers clamp it.
    if (plot.width() <= 0)
        return m_xMin;
    return m_xMin + (viewX - plot.left()) / plot.width() * (m_xMax - m_xMin);
}

void OrvaneChartView::refreshHover()
{
    // With no pointer over the view this clears the hover, so new data or a resize brings up no
    // tooltip.
    setHover(m_mouse ? hoverAt(*m_mouse) : std::nullopt);
}

void OrvaneChartView::paintMarks(QPainter&) {}

void OrvaneChartView::applyColors() {}

void OrvaneChartView::updateMargins()
{
    // The plot is fixed by hand: its sides leave room for the labels at the two ends, its foot
    // for the labels' row.
    const QFontMetricsF metrics(labelFont());
    double left = minimumSideInset();
    double right = minimumSideInset();
    for (const ChartLabel& label : m_labels) {
        // A label is centred on its position, so half of it sticks out past an end: one 41 wide
        // needs 21. Labels between the ends reserve nothing.
        const double half = std::ceil(metrics.horizontalAdvance(label.text) / 2);
        if (label.position <= m_xMin)
            left = std::max(left, half);
        if (label.position >= m_xMax)
            right = std::max(right, half);
    }
    // A view smaller than the insets gives an empty plot rather than a negative one. A height of
    // 160 leaves 160 - 8 - 24 = 128.
    const QSizeF size = viewport()->size();
    const QRectF plot(left, kTopInset, std::max(0.0, size.width() - left - right),
                      std::max(0.0, size.height() - kTopInset - kLabelSpace));
    chart()->setPlotArea(plot);
}

void OrvaneChartView::setHover(std::optional<Hover> hover)
{
    // Moving the pointer over the same item gives an equal hover, so no repaint is asked for.
    if (hover == m_hover)
        return;
    m_hover = std::move(hover);
    viewport()->update();
}

void OrvaneChartView::drawForeground(QPainter* painter, const QRectF&)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    // paintMarks and the code below change pen, brush and font; the restore at the end hands the
    // painter back as it came.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    paintMarks(*painter);

    // Bottom labels, centred under their positions and kept inside the view.
    const QRectF plot = plotRect();
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    painter->setFont(font);
    painter->setPen(theme.scheme.onSurfaceVariant);
    const double width = viewport()->width();
    // The labels read in the page's direction; only the data runs left to right.
    QTextOption labelOption(Qt::AlignCenter);
    // This view's own direction is fixed left to right, so the page's has to come from the parent.
    labelOption.setTextDirection(parentWidget() ? parentWidget()->layoutDirection()
                                                : QGuiApplication::layoutDirection());
    for (const ChartLabel& label : m_labels) {
        const double textWidth = std::min(metrics.horizontalAdvance(label.text) + 2, width);
        // Near an edge the label shifts inwards: 40 wide around x 190 in a view of 200, it starts
        // at 160 instead of 170. The inner max keeps the upper bound from falling below the lower,
        // which std::clamp requires.
        const double x = std::clamp(toView({label.position, 0}).x() - textWidth / 2, 0.0,
                                    std::max(0.0, width - textWidth));
        painter->drawText(QRectF(x, plot.bottom() + kLabelGap, textWidth, metrics.height()),
                          label.text, labelOption);
    }

    if (m_hover) {
        const QColor background = orFallback(theme.scheme.inverseSurface, theme.scheme.onSurface);
        const QColor foreground = orFallback(theme.scheme.onInverseSurface, theme.scheme.surface);
        const QFont tipFont = tooltipFont();
        const QFontMetricsF tipMetrics(tipFont);
        // The box is as wide as the widest line and as high as all of them. A widest line of 80.4
        // and two lines of spacing 15 give 81 + 32 = 113 by 30 + 16 = 46.
        const QStringList lines = m_hover->text.split(QLatin1Char('\n'));
        double textWidth = 0;
        for (const QString& line : lines)
            textWidth = std::max(textWidth, tipMetrics.horizontalAdvance(line));
        const QSizeF box(std::ceil(textWidth) + 2 * kTooltipPaddingX,
                         lines.size() * tipMetrics.lineSpacing() + 2 * kTooltipPaddingY);
        const QPointF anchor = m_hover->anchor;
        // Above the anchor if it fits, else below: with the anchor at y 40 and a box 46 high the
        // top would be -14, so it becomes 48. The clamp after that keeps it inside the view, even
        // over the anchor.
        double top = anchor.y() - kTooltipMargin - box.height();
        if (top < 0)
            top = anchor.y() + kTooltipMargin;
        top = std::clamp(top, 0.0, std::max(0.0, viewport()->height() - box.height()));
        const double left =
            std::clamp(anchor.x() - box.width() / 2, 0.0, std::max(0.0, width - box.width()));
        const QRectF rect(QPointF(left, top), box);
        QPainterPath path;
        path.addRoundedRect(rect, kTooltipRadius, kTooltipRadius);
        painter->fillPath(path, background);
        painter->setFont(tipFont);
        painter->setPen(foreground);
        QTextOption option(Qt::AlignHCenter | Qt::AlignVCenter);
        option.setTextDirection(Qt::LeftToRight);
        painter->drawText(rect, m_hover->text, option);
    }
    painter->restore();
}

void OrvaneChartView::mouseMoveEvent(QMouseEvent* event)
{
    QChartView::mouseMoveEvent(event);
    // A scroll area's mouse handler receives its viewport's events, so this is in viewport
    // coordinates, as hoverAt expects.
    m_mouse = event->position();
    refreshHover();
}

void OrvaneChartView::leaveEvent(QEvent* event)
{
    QChartView::leaveEvent(event);
    // Forgotten as well as hidden; otherwise the next refreshHover would bring the tooltip back
    // with the pointer gone.
    m_mouse.reset();
    setHover(std::nullopt);
}

void OrvaneChartView::resizeEvent(QResizeEvent* event)
{
    // The base class fits the chart to the new size first; the plot is then fixed again, and the
    // hover follows since its anchor moved with it.
    QChartView::resizeEvent(event);
    updateMargins();
    refreshHover();
}

void OrvaneChartView::changeEvent(QEvent* event)
{
    QChartView::changeEvent(event);
    // A restyle can change fonts as well as colours, and the side margins depend on label widths,
    // so they are measured again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        applyColors();
        updateMargins();
        viewport()->update();
    }
}

} // namespace orvane

/*
 * Builds the box around a chart: a vertical layout with an optional header over a stack that shows
 * either the chart or a centred text. The outer chart widget holds one such frame and forwards its
 * header, height and text setters to it, while formatter, animation and tooltip calls go to the
 * view behind the chart. The stack's current page is the only record of emptiness, so the query
 * reads it back from there. The legend item, a painted dot beside a label, works without either.
 */
#include "widgets/charts/orvane_chart_frame.h"

#include "widgets/charts/chart_views.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace orvane {

namespace {

constexpr int kDotSize = 10;
constexpr int kDotGap = 6;

class LegendDot final : public QWidget
{
public:
    LegendDot(QColor color, QWidget* parent) : QWidget(parent), m_color(color)
    {
        setFixedSize(kDotSize, kDotSize);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(QRectF(rect()));
    }

private:
    QColor m_color;
};

} // namespace

// Members initialise in the order the header declares them, so m_box has to stay declared before
// m_emptyLabel, which takes it as parent.
OrvaneChartFrame::OrvaneChartFrame(QWidget* chart, QWidget* parent)
    : QWidget(parent), m_layout(new QVBoxLayout(this)), m_box(new QStackedWidget(this)),
      m_emptyLabel(new QLabel(m_box)), m_chart(chart)
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(kHeaderGap);

    m_emptyLabel->setObjectName(QStringLiteral("orvane-chart-empty"));
    m_emptyLabel->setProperty("orvaneTone", QStringLiteral("variant"));
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    m_emptyLabel->setWordWrap(true);
    m_box->addWidget(m_chart);
    m_box->addWidget(m_emptyLabel);
    m_box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_layout->addWidget(m_box);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A new frame shows the empty text; the chart stays hidden until setEmpty(false) is called.
    setEmpty(true);
}

void OrvaneChartFrame::setHeader(QWidget* header)
{
    // Passing the current header again must stop here, or it would be deleted and then inserted.
    if (header == m_header)
        return;
    // Deleting the widget also takes it out of the layout, and deleting a null header does
    // nothing.
    delete m_header;
    m_header = header;
    if (m_header)
        m_layout->insertWidget(0, m_header);
}

void OrvaneChartFrame::setEmpty(bool empty)
{
    m_box->setCurrentWidget(empty ? static_cast<QWidget*>(m_emptyLabel) : m_chart);
}

bool OrvaneChartFrame::isEmpty() const
{
    return m_box->currentWidget() == m_emptyLabel;
}

void OrvaneChartFrame::setSummary(const QString& summary)
{
    m_chart->setAccessibleName(summary);
}

void OrvaneChartFrame::setEmptyText(const QString& text)
{
    m_emptyLabel->setText(text);
}

void OrvaneChartFrame::setChartHeight(int height)
{
    // Only the stack is fixed, so a header adds its own height and the gap on top of this.
    m_box->setFixedHeight(height);
}

OrvaneChartLegendItem::OrvaneChartLegendItem(QColor color, const QString& label, QWidget* parent)
    : QWidget(parent), m_color(color), m_label(new QLabel(label, this))
{
    m_label->setFont(currentOrvaneTheme().font(TextRole::bodySmall));
    QHBoxLayout* layout = bareRow(this, kDotGap);
    layout->addWidget(new LegendDot(color, this), 0, Qt::AlignVCenter);
    layout->addWidget(m_label, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString OrvaneChartLegendItem::label() const
{
    return m_label->text();
}

// ---- OrvaneChart ----

OrvaneChart::OrvaneChart(ChartViewPort* view, const QString& viewKey, int height, QWidget* parent)
    : QWidget(parent), m_view(view),
      m_frame(new OrvaneChartFrame(view ? view->widget() : new QWidget, this))
{
    // Without a view the frame received a plain widget instead, so its chart pointer is set either
    // way and a summary can still be stored on it.
    if (m_view)
        m_view->widget()->setObjectName(viewKey);
    else
        m_frame->setEmpty(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    m_frame->setChartHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void OrvaneChart::setSummary(const QString& summary)
{
    m_frame->setSummary(summary);
}

void OrvaneChart::setEmptyText(const QString& text)
{
    m_frame->setEmptyText(text);
}

void OrvaneChart::setHeader(QWidget* header)
{
    m_frame->setHeader(header);
}

void OrvaneChart::setChartHeight(int height)
{
    m_frame->setChartHeight(height);
}

void OrvaneChart::setMoneyFormatter(MoneyFormatter formatter)
{
    // Without a view the formatter is dropped, not kept for later.
    if (m_view)
        m_view->setMoneyFormatter(formatter);
}

void OrvaneChart::setAnimated(bool animated)
{
    if (m_view)
        m_view->setAnimated(animated);
}

std::optional<QString> OrvaneChart::tooltipText() const
{
    return m_view ? m_view->tooltipText() : std::nullopt;
}

} // namespace orvane

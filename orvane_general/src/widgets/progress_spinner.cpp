/*
 * Draws a three-quarter arc that a timer turns while the widget is shown. Showing starts the timer
 * and hiding stops it; each tick advances the angle and requests a repaint, which draws from that
 * angle alone.
 */
#include "widgets/progress_spinner.h"

#include "widgets/theme_application.h"

#include <QPainter>
#include <QTimerEvent>

namespace orvane {
namespace {
constexpr int kFrameMs = 16;
// At 6 degrees per 16 ms frame, a full turn takes 60 frames, a little under a second.
constexpr int kStepDegrees = 6;
} // namespace

ProgressSpinner::ProgressSpinner(int diameter, QWidget* parent)
    : QWidget(parent), m_diameter(diameter)
{
    setFixedSize(diameter, diameter);
    setAccessibleName(QStringLiteral("در حال بارگذاری"));
}

QSize ProgressSpinner::sizeHint() const
{
    return {m_diameter, m_diameter};
}

void ProgressSpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A diameter of 36 gives a stroke of 4; below 18 the minimum of 2 holds.
    const qreal stroke = qMax(2.0, m_diameter / 9.0);
    painter.setPen(QPen(currentOrvaneTheme().scheme.primary, stroke, Qt::SolidLine, Qt::RoundCap));
    // The pen is centred on the arc, so without this inset its outer half would be clipped.
    const QRectF arc = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    // Qt counts in sixteenths of a degree, anticlockwise from three o'clock.
    painter.drawArc(arc, -m_angle * 16, 270 * 16);
}

void ProgressSpinner::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer.timerId())
        return QWidget::timerEvent(event);
    m_angle = (m_angle + kStepDegrees) % 360;
    update();
}

void ProgressSpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_timer.start(kFrameMs, this);
}

void ProgressSpinner::hideEvent(QHideEvent* event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}

} // namespace orvane

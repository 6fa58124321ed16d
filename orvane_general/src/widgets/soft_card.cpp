/*
 * Paints a rounded card around one child and, when it can be tapped, its hover layer and ripple. A
 * card is tappable while it has an action or a connection to tapped(); refreshInteraction works
 * this out again whenever either changes, and the input handlers and the painting go by its
 * result. Mouse and keyboard both end in activate, after startRipple has set the animation going
 * whose progress paintEvent draws. The shadow is kept apart, in a ShadowUnderlay that
 * refreshShadow sets anew on a change of theme or flatness.
 */
#include "widgets/soft_card.h"

#include "theme/orvane_colors.h"
#include "widgets/drop_shadow.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvane {
namespace {

constexpr int kRippleMs = 200;
constexpr qreal kHoverOpacity = 0.08;
constexpr qreal kPressOpacity = 0.12;

} // namespace

SoftCard::SoftCard(QWidget* child, QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_Hover);
    // The keyboard's focus ring follows the card's corners.
    setProperty("orvaneFocusRadius", currentOrvaneTheme().tokens.borderRadiusLg());
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    // Needs the layout made above; without a value it gives 16 pixels on every side.
    setPadding(std::nullopt);
    refreshShadow();
    if (child)
        setChild(child);
}

void SoftCard::setChild(QWidget* child)
{
    // m_child is a QPointer, so a child destroyed elsewhere reads as null here and is not touched
    // again.
    if (child == m_child)
        return;
    if (m_child) {
        // Deletion waits for the event loop, so the old child leaves the layout and is hidden now;
        // otherwise it would still show beside the new one.
        layout()->removeWidget(m_child);
        m_child->hide();
        m_child->deleteLater();
    }
    m_child = child;
    if (child)
        layout()->addWidget(child);
}

QWidget* SoftCard::child() const
{
    return m_child;
}

void SoftCard::setOnTap(std::function<void()> onTap)
{
    m_onTap = std::move(onTap);
    refreshInteraction();
}

void SoftCard::setColor(std::optional<QColor> color)
{
    m_color = std::move(color);
    update();
}

void SoftCard::setPadding(std::optional<QMargins> padding)
{
    constexpr int d = kDefaultPadding;
    layout()->setContentsMargins(padding.value_or(QMargins(d, d, d, d)));
}

void SoftCard::setFlat(bool flat)
{
    if (flat == m_flat)
        return;
    m_flat = flat;
    refreshShadow();
    update();
}

QColor SoftCard::backgroundColor() const
{
    // A colour set by setColor wins even on a flat card; the flat and the usual theme colours come
    // after it.
    if (m_color)
        return *m_color;
    const OrvaneTheme& theme = currentOrvaneTheme();
    if (m_flat) {
        const QColor highest = theme.scheme.surfaceContainerHighest;
        return highest.isValid() ? highest : theme.scheme.surface;
    }
    return theme.cardColor;
}

void SoftCard::paintEvent(QPaintEvent*)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const qreal radius = theme.tokens.borderRadiusLg();
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius, radius);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, backgroundColor());
    if (!m_tappable)
        return;

    const QColor layer = theme.scheme.onSurface;
    // The ripple's circle reaches past the card, so it is cut to the rounded shape.
    painter.setClipPath(shape);
    // Keyboard focus shows as the focus ring alone.
    if (m_hovered)
        painter.fillPath(shape, faded(layer, kHoverOpacity));
    if (m_rippleProgress > 0 || m_pressed) {
        // The ripple grows from the press point until it covers the farthest corner.
        const QRectF r = rect();
        qreal reach = 0;
        for (const QPointF corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
            reach = std::max(reach, std::hypot(corner.x() - m_rippleCenter.x(),
                                               corner.y() - m_rippleCenter.y()));
        // Once the animation ends its progress is 0; if the button is still held, that is read as
        // 1 and the whole card stays covered.
        const qreal progress = m_rippleProgress > 0 ? m_rippleProgress : 1;
        // Held, the ripple keeps its full strength; otherwise it fades as it grows. On a 30 by 40
        // card pressed at its top left corner, reach is 50; at progress 0.5 the circle's radius is
        // 25, and after release its opacity is 0.12 * 0.5 = 0.06.
        const qreal fade = m_pressed ? 1.0 : 1.0 - progress;
        painter.setPen(Qt::NoPen);
        painter.setBrush(faded(layer, kPressOpacity * fade));
        painter.drawEllipse(m_rippleCenter, reach * progress, reach * progress);
    }
}

void SoftCard::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // The shadow's colour and size come from the theme's tokens, so they are read again along with
    // a repaint.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        refreshShadow();
        update();
    }
}

void SoftCard::enterEvent(QEnterEvent* event)
{
    QFrame::enterEvent(event);
    m_hovered = true;
    // The hover is recorded even on an inert card, so one that becomes tappable under the pointer
    // shows its layer at once.
    if (m_tappable)
        update();
}

void SoftCard::leaveEvent(QEvent* event)
{
    QFrame::leaveEvent(event);
    m_hovered = false;
    // Leaving also drops the press, so a release that comes later does not act.
    m_pressed = false;
    if (m_tappable)
        update();
}

void SoftCard::mousePressEvent(QMouseEvent* event)
{
    if (!m_tappable || event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    startRipple(event->position());
    event->accept();
}

void SoftCard::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a release whose press began on this card counts.
    if (!m_tappable || event->button() != Qt::LeftButton || !m_pressed) {
        QFrame::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    update();
    event->accept();
    // Letting go outside the card cancels the tap. activate comes last because it may delete the
    // card: no member may be touched after it.
    if (rect().contains(event->position().toPoint()))
        activate();
}

void SoftCard::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Auto-repeat is left out so that holding the key down acts once.
    if (m_tappable && !event->isAutoRepeat() &&
        (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        // A key has no press point, so the ripple starts at the centre; m_pressed stays false, and
        // it fades while it grows.
        startRipple(QPointF(rect().center()));
        event->accept();
        activate();
        return;
    }
    QFrame::keyPressEvent(event);
}

void SoftCard::connectNotify(const QMetaMethod& signal)
{
    QFrame::connectNotify(signal);
    // Connecting to tapped() alone makes the card tappable, with no call to setOnTap.
    if (signal == QMetaMethod::fromSignal(&SoftCard::tapped))
        refreshInteraction();
}

void SoftCard::disconnectNotify(const QMetaMethod& signal)
{
    QFrame::disconnectNotify(signal);
    // An invalid method means every connection went at once.
    if (!signal.isValid() || signal == QMetaMethod::fromSignal(&SoftCard::tapped))
        refreshInteraction();
}

void SoftCard::refreshInteraction()
{
    // Either source is enough: clearing the action leaves the card tappable while tapped() still
    // has a connection.
    const bool tappable =
        static_cast<bool>(m_onTap) || isSignalConnected(QMetaMethod::fromSignal(&SoftCard::tapped));
    // Swapping one action for another stops here, leaving the focus policy and cursor as they are.
    if (tappable == m_tappable)
        return;
    m_tappable = tappable;
    setFocusPolicy(tappable ? Qt::StrongFocus : Qt::NoFocus);
    if (tappable)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    update();
}

void SoftCard::refreshShadow()
{
    // Drawn from beneath the card rather than inside it, so the shadow takes no room from the
    // layout and light and dark cards line up alike.
    const OrvaneTokens& tokens = currentOrvaneTheme().tokens;
    DropShadow shadow;
    // Only the first of the tokens' shadows is used; a flat card, or tokens without one, passes on
    // a default DropShadow.
    if (!m_flat && !tokens.cardShadow.empty()) {
        const BoxShadow& token = tokens.cardShadow.front();
        shadow = {token.color, token.offset, token.blurRadius, tokens.borderRadiusLg(),
                  DropShadow::Fade::box};
    }
    ShadowUnderlay::set(this, shadow);
}

void SoftCard::startRipple(QPointF center)
{
    m_rippleCenter = center;
    if (!m_ripple) {
        m_ripple = new QVariantAnimation(this);
        // Starts just above 0, because paintEvent reads 0 during a press as a fully grown ripple
        // and would flash the whole card.
        m_ripple->setStartValue(0.01);
        m_ripple->setEndValue(1.0);
        m_ripple->setDuration(kRippleMs);
        m_ripple->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_ripple, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_rippleProgress = value.toReal();
            update();
        });
        connect(m_ripple, &QVariantAnimation::finished, this, [this] {
            m_rippleProgress = 0;
            update();
        });
    }
    // start() does nothing on a running animation, so it is stopped first and a quick second press
    // begins its ripple anew.
    m_ripple->stop();
    m_ripple->start();
}

void SoftCard::activate()
{
    // The action may delete the card (a row removed from its list); copy first, emit first.
    auto onTap = m_onTap;
    // Turns null if a tapped() handler deletes the card, and the action is then skipped. A handler
    // that calls setOnTap changes the next tap, since this one runs the copy.
    QPointer<SoftCard> self(this);
    emit tapped();
    if (self && onTap)
        onTap();
}

} // namespace orvane

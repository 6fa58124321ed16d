#include "widgets/soft_card.h"

#include "theme/orvane_colors.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QGraphicsEffect>
#include <QHash>
#include <QImage>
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

// Blurs the alpha of a premultiplied image in place: three box passes each way, close to a
// Gaussian of the given radius.
void blurShadowImage(QImage& image, int radius)
{
    const int box = std::max(1, radius / 3);
    const int w = image.width();
    const int h = image.height();
    std::vector<int> line(static_cast<std::size_t>(std::max(w, h)));
    const auto pass = [&](bool horizontal) {
        const int length = horizontal ? w : h;
        const int lines = horizontal ? h : w;
        for (int l = 0; l < lines; ++l) {
            const auto pixel = [&](int i) -> QRgb& {
                auto* row = reinterpret_cast<QRgb*>(image.scanLine(horizontal ? l : i));
                return row[horizontal ? i : l];
            };
            for (int i = 0; i < length; ++i)
                line[static_cast<std::size_t>(i)] = qAlpha(pixel(i));
            int sum = 0;
            for (int i = -box; i <= box; ++i)
                sum += (i >= 0 && i < length) ? line[static_cast<std::size_t>(i)] : 0;
            for (int i = 0; i < length; ++i) {
                const int alpha = sum / (2 * box + 1);
                QRgb& out = pixel(i);
                // Premultiplied: every channel scales with the alpha.
                const int was = qAlpha(out);
                out = was > 0 ? qRgba(qRed(out) * alpha / was, qGreen(out) * alpha / was,
                                      qBlue(out) * alpha / was, alpha)
                              : qRgba(0, 0, 0, alpha);
                const int leaving = i - box;
                const int entering = i + box + 1;
                sum -= leaving >= 0 ? line[static_cast<std::size_t>(leaving)] : 0;
                sum += entering < length ? line[static_cast<std::size_t>(entering)] : 0;
            }
        }
    };
    for (int round = 0; round < 3; ++round) {
        pass(true);
        pass(false);
    }
}

// The card's shadow, drawn from one small blurred rounded square per look (stretched along the
// card's sides) under the card painted as usual. Qt's drop shadow effect instead paints the
// card into a pixmap and blurs all of it at every repaint, which made pages of many cards slow
// to show and to animate.
class CardShadowEffect final : public QGraphicsEffect
{
public:
    using QGraphicsEffect::QGraphicsEffect;

    void setShadow(const BoxShadow& shadow, qreal cornerRadius)
    {
        m_shadow = shadow;
        m_corner = std::max(0, static_cast<int>(std::ceil(cornerRadius)));
        m_pad = std::max(1, static_cast<int>(std::ceil(shadow.blurRadius)));
        updateBoundingRect();
        update();
    }

    QRectF boundingRectFor(const QRectF& rect) const override
    {
        const QPointF o = m_shadow.offset;
        return rect.adjusted(std::min<qreal>(0, o.x()) - m_pad, std::min<qreal>(0, o.y()) - m_pad,
                             std::max<qreal>(0, o.x()) + m_pad, std::max<qreal>(0, o.y()) + m_pad);
    }

protected:
    void draw(QPainter* painter) override
    {
        const QRectF source = sourceBoundingRect(Qt::LogicalCoordinates);
        if (m_shadow.color.alpha() > 0 && !source.isEmpty()) {
            const QImage& tile = shadowTile();
            const int edge = m_pad + m_corner; // of each corner piece
            const QRectF target =
                source.translated(m_shadow.offset).adjusted(-m_pad, -m_pad, m_pad, m_pad);
            const qreal middleW = std::max<qreal>(0, target.width() - 2 * edge);
            const qreal middleH = std::max<qreal>(0, target.height() - 2 * edge);
            const qreal xs[] = {target.left(), target.left() + edge, target.right() - edge};
            const qreal ys[] = {target.top(), target.top() + edge, target.bottom() - edge};
            const qreal ws[] = {qreal(edge), middleW, qreal(edge)};
            const qreal hs[] = {qreal(edge), middleH, qreal(edge)};
            const int sx[] = {0, edge, edge + 1};
            const int sw[] = {edge, 1, edge};
            painter->save();
            painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 3; ++column)
                    if (ws[column] > 0 && hs[row] > 0)
                        painter->drawImage(QRectF(xs[column], ys[row], ws[column], hs[row]), tile,
                                           QRectF(sx[column], sx[row], sw[column], sw[row]));
            painter->restore();
        }
        drawSource(painter);
    }

private:
    // A rounded square of the card's corners with one pixel of straight side, blurred; shared by
    // every card of the same look.
    const QImage& shadowTile() const
    {
        static QHash<QString, QImage> tiles;
        const QString key =
            QStringLiteral("%1/%2/%3").arg(m_shadow.color.rgba()).arg(m_pad).arg(m_corner);
        auto found = tiles.find(key);
        if (found != tiles.end())
            return *found;
        const int side = 2 * (m_pad + m_corner) + 1;
        QImage tile(side, side, QImage::Format_ARGB32_Premultiplied);
        tile.fill(Qt::transparent);
        {
            QPainter painter(&tile);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_shadow.color);
            painter.drawRoundedRect(QRectF(m_pad, m_pad, 2 * m_corner + 1, 2 * m_corner + 1),
                                    m_corner, m_corner);
        }
        blurShadowImage(tile, m_pad);
        return *tiles.insert(key, tile);
    }

    BoxShadow m_shadow;
    int m_corner = 0;
    int m_pad = 1;
};

} // namespace

SoftCard::SoftCard(QWidget* child, QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_Hover);
    // The keyboard's focus ring follows the card's corners.
    setProperty("orvaneFocusRadius", currentOrvaneTheme().tokens.borderRadiusLg());
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    setPadding(std::nullopt);
    refreshShadow();
    if (child)
        setChild(child);
}

void SoftCard::setChild(QWidget* child)
{
    if (child == m_child)
        return;
    if (m_child) {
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
        const qreal progress = m_rippleProgress > 0 ? m_rippleProgress : 1;
        const qreal fade = m_pressed ? 1.0 : 1.0 - progress;
        painter.setPen(Qt::NoPen);
        painter.setBrush(faded(layer, kPressOpacity * fade));
        painter.drawEllipse(m_rippleCenter, reach * progress, reach * progress);
    }
}

void SoftCard::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        refreshShadow();
        update();
    }
}

void SoftCard::enterEvent(QEnterEvent* event)
{
    QFrame::enterEvent(event);
    m_hovered = true;
    if (m_tappable)
        update();
}

void SoftCard::leaveEvent(QEvent* event)
{
    QFrame::leaveEvent(event);
    m_hovered = false;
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
    if (!m_tappable || event->button() != Qt::LeftButton || !m_pressed) {
        QFrame::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    update();
    event->accept();
    if (rect().contains(event->position().toPoint()))
        activate();
}

void SoftCard::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (m_tappable && !event->isAutoRepeat() &&
        (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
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
    const bool tappable =
        static_cast<bool>(m_onTap) || isSignalConnected(QMetaMethod::fromSignal(&SoftCard::tapped));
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
    // Qt clips a widget's own painting to its rectangle; an effect may draw outside it, so the
    // shadow does not take room from the layout and light and dark cards line up alike.
    const std::vector<BoxShadow>& shadows = currentOrvaneTheme().tokens.cardShadow;
    if (m_flat || shadows.empty()) {
        if (graphicsEffect())
            setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = dynamic_cast<CardShadowEffect*>(graphicsEffect());
    if (!effect) {
        effect = new CardShadowEffect(this);
        setGraphicsEffect(effect);
    }
    effect->setShadow(shadows.front(), currentOrvaneTheme().tokens.borderRadiusLg());
}

void SoftCard::startRipple(QPointF center)
{
    m_rippleCenter = center;
    if (!m_ripple) {
        m_ripple = new QVariantAnimation(this);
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
    m_ripple->stop();
    m_ripple->start();
}

void SoftCard::activate()
{
    // The action may delete the card (a row removed from its list); copy first, emit first.
    auto onTap = m_onTap;
    QPointer<SoftCard> self(this);
    emit tapped();
    if (self && onTap)
        onTap();
}

} // namespace orvane

#pragma once

// The rounded surface most content sits on: the card colour with the tokens' card shadow, or the
// highest surface-container colour when flat. With a tap action the whole card reacts: pointer
// cursor, hover layer, a ripple clipped to the rounded shape, and Enter/Space when focused.

#include <QColor>
#include <QFrame>
#include <QMargins>
#include <QPointer>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace orvane {

class SoftCard : public QFrame
{
    Q_OBJECT

public:
    explicit SoftCard(QWidget* child = nullptr, QWidget* parent = nullptr);

    // Replaces the content (inside the padding); the old child is deleted once control returns
    // to the event loop, so a child may replace itself from its own handler.
    void setChild(QWidget* child);
    QWidget* child() const;

    // Null makes the card inert again (unless something is connected to tapped()).
    void setOnTap(std::function<void()> onTap);
    // Null gives the theme's colour back.
    void setColor(std::optional<QColor> color);
    // Without one the child keeps kDefaultPadding from every edge: no text touches the card's
    // rim. A child that spans the card edge to edge asks for QMargins().
    void setPadding(std::optional<QMargins> padding);
    static constexpr int kDefaultPadding = 16;
    void setFlat(bool flat);

    bool isFlat() const { return m_flat; }
    bool isTappable() const { return m_tappable; }
    // What the card paints under its child for the current theme.
    QColor backgroundColor() const;

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void connectNotify(const QMetaMethod& signal) override;
    void disconnectNotify(const QMetaMethod& signal) override;

private:
    void refreshInteraction();
    void refreshShadow();
    void startRipple(QPointF center);
    void activate();

    QPointer<QWidget> m_child;
    std::function<void()> m_onTap;
    std::optional<QColor> m_color;
    bool m_flat = false;
    bool m_tappable = false;
    bool m_hovered = false;
    bool m_pressed = false;
    QPointF m_rippleCenter;
    qreal m_rippleProgress = 0; // 0 = none, grows to 1 over the animation
    QVariantAnimation* m_ripple = nullptr;
};

} // namespace orvane

#pragma once

// Soft shadows under floating surfaces, drawn from one blurred image per look and never as a
// QGraphicsEffect (which renders what it covers into a pixmap and blurs it again on every
// repaint). The image is a blurred rounded square cut in nine: the corners are drawn as they
// are and one line of the straight sides is stretched along the surface's edges.

#include <QColor>
#include <QPointF>
#include <QPointer>
#include <QWidget>

class QPainter;

namespace orvane {

struct DropShadow
{
    // How the blur fades: `box` is three box passes each way (close to a Gaussian of the blur
    // radius), `exponential` the steeper fade of Qt's own drop shadow.
    enum class Fade { box, exponential };

    QColor color;
    QPointF offset;
    qreal blurRadius = 0;
    qreal cornerRadius = 0;
    Fade fade = Fade::box;

    bool isVisible() const { return color.isValid() && color.alpha() > 0; }
    // What the shadow of a surface occupying `surface` covers.
    QRect area(const QRect& surface) const;

    friend bool operator==(const DropShadow&, const DropShadow&) = default;
};

// The blurred images, one per look and device pixel ratio, kept for the whole run.
class ShadowImageCache
{
public:
    struct Counts
    {
        int built = 0;
        int reused = 0;
    };
    static Counts counts();
};

// Paints the shadow of a surface occupying `surface` (in the painter's coordinates).
void paintDropShadow(QPainter& painter, const QRect& surface, const DropShadow& shadow,
                     qreal devicePixelRatio);

// Paints the shadow of `target` from beneath it: a sibling just under the target in its parent,
// following its geometry, stacking and visibility, transparent to the pointer. A null shadow
// (or one that is not visible) paints nothing. The underlay goes with its target.
class ShadowUnderlay final : public QWidget
{
    Q_OBJECT

public:
    // Gives `target` the shadow, making its underlay on the first visible one.
    static void set(QWidget* target, const DropShadow& shadow);
    // The target's underlay, if it has one.
    static ShadowUnderlay* of(const QWidget* target);
    ~ShadowUnderlay() override;

    QWidget* target() const { return m_target; }
    void setShadow(const DropShadow& shadow);
    const DropShadow& shadow() const { return m_shadow; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ShadowUnderlay(QWidget* target);
    void follow(bool restack = true);

    QPointer<QWidget> m_target;
    DropShadow m_shadow;
};

} // namespace orvane

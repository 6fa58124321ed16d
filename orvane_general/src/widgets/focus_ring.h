#pragma once

// Keyboard focus made visible: a ring in the primary colour just outside the focused control,
// shown when the focus came from the keyboard (Tab, a shortcut, or any move after a key press)
// and hidden after a pointer press, as browsers show :focus-visible. Text fields are left out
// (their own border shows focus), and so are scroll areas other than trees and tables (a paged
// list rings its current row itself). One ring for the application follows
// the focus, drawn whole in the nearest container with room for it. A control may set
// "orvaneFocusRadius" (its corner radius) and "orvaneFocusRingInside" (it fills its container,
// so the ring goes inside its edge); a control with no room outside it in a scrolled view gets
// the ring inside its edge too.

#include <QPointer>
#include <QWidget>

#include <vector>

class QApplication;

namespace orvane {

class FocusRing final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kGap = 2;
    static constexpr int kStroke = 2;

    // Starts following the focus of `app`; later calls do nothing.
    static void install(QApplication& app);
    // The ring, while one is shown.
    static FocusRing* shown();

    QWidget* target() const { return m_target; }
    // A control that shows the ring rather than a focus style of its own.
    static bool wantsRing(const QWidget* widget);
    // The corner radius of the ring around `widget`.
    static qreal radiusFor(const QWidget* widget);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FocusRing();
    void showAround(QWidget* target);
    void follow();
    void release();

    QPointer<QWidget> m_target;
    // The ring runs inside the target's edge: asked for, or no room outside it.
    bool m_inside = false;
    // The target's containers below the one the ring is drawn in.
    std::vector<QPointer<QWidget>> m_between;
};

} // namespace orvane

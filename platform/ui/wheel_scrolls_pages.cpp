#include "platform/ui/wheel_scrolls_pages.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

namespace orvane {
namespace {

// A control whose value the wheel turns. A scroll bar scrolls: it keeps the wheel.
QWidget* valueControl(QObject* object)
{
    if (!object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSpinBox*>(widget))
        return widget;
    if (qobject_cast<QAbstractSlider*>(widget) && !qobject_cast<QScrollBar*>(widget))
        return widget;
    return nullptr;
}

class WheelNeedsFocus final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Polish && type != QEvent::Wheel)
            return false;
        QWidget* control = valueControl(watched);
        if (!control)
            return false;
        if (type == QEvent::Polish) {
            // The wheel would give it the focus first, and then turn it.
            if ((control->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
                control->setFocusPolicy(Qt::StrongFocus);
            return false;
        }
        if (control->hasFocus())
            return false;
        // Left unaccepted, a wheel from the window system goes on to the parents (the page's
        // scroll area) as Qt propagates it; one sent from inside the program is not propagated,
        // so it is handed up here.
        auto* wheel = static_cast<QWheelEvent*>(event);
        wheel->ignore();
        if (!wheel->spontaneous())
            passUp(control, *wheel);
        return true;
    }

private:
    static void passUp(QWidget* control, const QWheelEvent& wheel)
    {
        QPointF at = wheel.position();
        for (QWidget* widget = control; !widget->isWindow() && widget->parentWidget();) {
            at = widget->mapToParent(at);
            widget = widget->parentWidget();
            QWheelEvent copy(at, wheel.globalPosition(), wheel.pixelDelta(), wheel.angleDelta(),
                             wheel.buttons(), wheel.modifiers(), wheel.phase(), wheel.inverted(),
                             wheel.source());
            copy.ignore();
            QCoreApplication::sendEvent(widget, &copy);
            if (copy.isAccepted())
                return;
        }
    }
};

} // namespace

void wheelScrollsPastUnfocusedFields(QApplication& app)
{
    static QPointer<QApplication> installedOn;
    if (installedOn == &app)
        return;
    installedOn = &app;
    app.installEventFilter(new WheelNeedsFocus(&app));
}

} // namespace orvane

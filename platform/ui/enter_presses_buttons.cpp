/*
 * An application-wide event filter turns a plain Return or Enter into a click on the focused,
 * enabled button. The key comes first as a ShortcutOverride, claimed without clicking, and then as
 * the KeyPress that clicks.
 */
#include "platform/ui/enter_presses_buttons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

namespace orvane {
namespace {

class EnterPressesButtons final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || button != QApplication::focusWidget() || !button->isEnabled())
            return false;
        // Claimed before shortcuts: a page's own Enter must not run instead of the button.
        event->accept();
        // A held key clicks once, its repeats being swallowed as well. A click handler can delete
        // the button, so nothing touches it afterwards.
        if (type == QEvent::KeyPress && !key->isAutoRepeat())
            button->click();
        return true;
    }
};

} // namespace

void pressFocusedButtonsOnEnter(QApplication& app)
{
    // Turns null when the application is destroyed, so a later one gets its own filter.
    static QPointer<QApplication> installedOn;
    if (installedOn == &app)
        return;
    installedOn = &app;
    app.installEventFilter(new EnterPressesButtons(&app));
}

} // namespace orvane

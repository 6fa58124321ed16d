#include "platform/ui/focus_return.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>

#include <map>

namespace orvane {
namespace {

class FocusReturn final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::Hide) || event->spontaneous())
            return false;
        auto* menu = qobject_cast<QMenu*>(watched);
        // A submenu closes into its menu, which keeps the opener.
        if (!menu || !menu->isWindow() || qobject_cast<QMenu*>(menu->parentWidget()))
            return false;
        if (type == QEvent::Show) {
            m_openers.erase(menu);
            QWidget* opener = menu->parentWidget();
            if (!opener || opener->isWindow() || opener->focusPolicy() == Qt::NoFocus)
                opener = QApplication::focusWidget();
            if (opener)
                m_openers[menu] = opener;
            return false;
        }
        const auto found = m_openers.find(menu);
        if (found == m_openers.end())
            return false;
        const QPointer<QWidget> opener = found->second;
        m_openers.erase(found);
        // Now, before the chosen action runs: a navigation it makes still takes the focus on.
        if (opener && opener->isVisible() && opener->isEnabled())
            opener->setFocus(Qt::PopupFocusReason);
        return false;
    }

private:
    std::map<QObject*, QPointer<QWidget>> m_openers;
};

} // namespace

void giveFocusBackOnClose(QApplication& app)
{
    static QPointer<QApplication> installedOn;
    if (installedOn == &app)
        return;
    installedOn = &app;
    app.installEventFilter(new FocusReturn(&app));
}

} // namespace orvane

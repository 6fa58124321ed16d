#pragma once

// A screen shown only with a permission: the screen itself while the user's preferences allow
// it (also while they load or after they failed), else a locked page with the screen's title.

#include "platform/providers/providers.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace orvane {

class Router;

class PermissionGate : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kLockedObjectName = QStringLiteral("permission-locked");
    static inline const QString kLockedText =
        QStringLiteral("دسترسی شما به این بخش فعال نیست. برای تغییر دسترسی با مالک "
                       "کسب‌وکار "
                       "صحبت کنید.");

    // Makes the guarded screen inside `parent`, the gate (made there, it is not restyled by a
    // move); called again each time the permission comes back, so a screen never outlives a lock.
    using ScreenFactory = std::function<QWidget*(QWidget* parent)>;

    // `router` gives the locked page's header its back button.
    PermissionGate(ProviderContainer& container, QString permission, QString title,
                   ScreenFactory makeScreen, Router* router = nullptr, QWidget* parent = nullptr);

    bool isLocked() const { return m_locked; }
    // The guarded screen while it is shown, else null.
    QWidget* screen() const { return m_locked ? nullptr : m_current.data(); }

private:
    void display(bool allowed);

    QString m_permission;
    QString m_title;
    ScreenFactory m_makeScreen;
    QPointer<Router> m_router;
    QVBoxLayout* m_layout = nullptr;
    QPointer<QWidget> m_current;
    bool m_locked = false;
    bool m_shown = false;
    Subscription m_subscription;
};

} // namespace orvane

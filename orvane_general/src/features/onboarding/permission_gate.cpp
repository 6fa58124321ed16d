/*
 * Switches a widget between a guarded screen and a locked page as one permission comes and goes. A
 * subscription to that single yes-or-no answer drives display(), which throws the old content away
 * and builds the new. The gate is what the router holds, so it also passes the router's question
 * about leaving on to the screen inside.
 */
#include "features/onboarding/permission_gate.h"

#include "platform/router/pop_guard.h"
#include "platform/router/router.h"
#include "preferences/preferences_providers.h"
#include "preferences/prefs_access.h"
#include "preferences/user_preferences_controller.h"
#include "widgets/empty_state_view.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/orvane_sub_page_app_bar.h"

#include <QVBoxLayout>

namespace orvane {
namespace {

// The router asks the page it holds, the gate: the screen's own guard answers for it.
QCoro::Task<bool> screenMayGo(QPointer<PermissionGate> gate)
{
    // A gate that is gone or locked has no screen to ask.
    QWidget* screen = gate ? gate->screen() : nullptr;
    const PopGuard* guard = popGuardOf(screen);
    if (!guard)
        co_return true;
    // Copied into the coroutine's frame, since the screen that owns the guard may be deleted while
    // the answer is awaited.
    const PopGuard held = *guard;
    co_return co_await held();
}

} // namespace

PermissionGate::PermissionGate(ProviderContainer& container, QString permission, QString title,
                               ScreenFactory makeScreen, Router* router, QWidget* parent)
    : QWidget(parent), m_permission(std::move(permission)), m_title(std::move(title)),
      m_makeScreen(std::move(makeScreen)), m_router(router)
{
    m_layout = bareColumn(this, 0);
    setPopGuard(this, [gate = QPointer<PermissionGate>(this)] { return screenMayGo(gate); });

    // The selector captures only this copy, so it doesn't depend on the gate's lifetime.
    const QString asked = m_permission;
    const auto allowed = userPreferencesControllerProvider.select(
        [asked](const UserPreferencesState& state) { return canIn(state, asked); });
    m_subscription = container.listen(
        allowed, [this](const std::optional<bool>&, bool next) { display(next); },
        FireImmediately::yes);
    // display() sets m_shown, so this runs only if the subscription did not already deliver a
    // first value.
    if (!m_shown)
        display(container.read(allowed));
}

void PermissionGate::display(bool allowed)
{
    // m_locked starts as false, which looks like "already unlocked". Without m_shown a first call
    // with true would return here and leave the gate empty.
    if (m_shown && allowed == !m_locked)
        return;
    m_shown = true;
    m_locked = !allowed;
    if (m_current) {
        m_layout->removeWidget(m_current);
        m_current->hide();
        // Deleted from the event loop, not at once, because the change may have been set off by
        // code of the old screen that is still running.
        m_current->deleteLater();
    }
    if (allowed) {
        m_current = m_makeScreen ? m_makeScreen(this) : nullptr;
    } else {
        auto* locked = new QWidget(this);
        locked->setObjectName(kLockedObjectName);
        QVBoxLayout* column = bareColumn(locked, 0);
        column->addWidget(new OrvaneSubPageAppBar(m_title, m_router));
        column->addWidget(new EmptyStateView(QStringLiteral("lock"), kLockedText), 1);
        m_current = locked;
    }
    if (m_current)
        m_layout->addWidget(m_current);
}

} // namespace orvane

/*
 * Offers the same sign-out from a Ref and from a ProviderContainer: because stop() logs a failed
 * token removal instead of throwing, logout() is still reached when the server refuses it.
 */
#include "notifications/sign_out.h"

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "notifications/notifications_providers.h"
#include "notifications/push_notification_service.h"

namespace orvane {

QCoro::Task<> signOut(Ref ref)
{
    const auto push = ref.read(pushNotificationServiceProvider);
    co_await push->stop();
    co_await ref.read(authControllerProvider.notifier()).logout();
}

QCoro::Task<> signOut(ProviderContainer& container)
{
    const auto push = container.read(pushNotificationServiceProvider);
    co_await push->stop();
    co_await container.read(authControllerProvider.notifier()).logout();
}

} // namespace orvane

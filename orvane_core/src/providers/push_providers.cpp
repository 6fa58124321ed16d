/*
 * Builds the push notification service and ties its disposal to the Ref that created it.
 */
#include "providers/push_providers.h"

namespace orvane::detail {

std::shared_ptr<PushNotificationService> makePushNotificationService(Ref& ref)
{
    // Only the messaging client is watched; the callbacks look up the rest when called, so changes
    // there take effect without a new service.
    auto service = std::make_shared<PushNotificationService>(
        ref.watch(pushMessagingClientProvider),
        [ref]() mutable { return ref.read(deviceTokenRepositoryProvider); },
        [ref]() mutable { return ref.read(sharedPreferencesProvider); },
        [ref](const QString& location) mutable { ref.read(pushNavigatorProvider)(location); });
    // A weak pointer keeps this callback from extending the service's life.
    ref.onDispose([weak = std::weak_ptr<PushNotificationService>(service)] {
        if (const auto service = weak.lock())
            service->dispose();
    });
    return service;
}

} // namespace orvane::detail

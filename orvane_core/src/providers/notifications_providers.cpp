/*
 * Wires push notifications together: a messaging client, the device-token client, a navigator and
 * the service that uses them. Foreground messages travel from the service's listener into a stream
 * sink. The service and the stream both register their own cleanup with the Ref that built them.
 */
#include "notifications/notifications_providers.h"

#include "api/api_providers.h"
#include "foundation/foundation_providers.h"
#include "notifications/push_message.h"
#include "notifications/push_messaging_client.h"
#include "notifications/push_notification_service.h"
#include "treasury/device_token_repository.h"

namespace orvane {

namespace {

// The messaging client is watched, so a new client means a new service. The other three
// dependencies sit behind callbacks that call ref.read when invoked, so the service gets the
// current object without being rebuilt when one changes. The lambdas are mutable because they call
// read on their own captured copy of ref.
std::shared_ptr<PushNotificationService> makePushNotificationService(Ref& ref)
{
    auto service = std::make_shared<PushNotificationService>(
        ref.watch(pushMessagingClientProvider),
        [ref]() mutable { return ref.read(deviceTokenRepositoryProvider); },
        [ref]() mutable { return ref.read(sharedPreferencesProvider); },
        [ref](const QString& location) mutable { ref.read(pushNavigatorProvider)(location); });
    // The callback holds a weak pointer so that it does not itself prolong the service's life. If
    // the service is already gone, lock() returns null and nothing is done.
    ref.onDispose([weak = std::weak_ptr<PushNotificationService>(service)] {
        if (const auto service = weak.lock())
            service->dispose();
    });
    return service;
}

} // namespace

const Provider<std::shared_ptr<PushMessagingClient>> pushMessagingClientProvider{
    [](Ref&) -> std::shared_ptr<PushMessagingClient> {
        return std::make_shared<DesktopPushMessagingClient>();
    }};

const Provider<std::shared_ptr<DeviceTokenRepository>> deviceTokenRepositoryProvider{[](Ref& ref) {
    return std::make_shared<DeviceTokenRepository>(ref.watch(generalApiClientProvider));
}};

// The default is a callable that does nothing rather than an empty std::function, which would
// throw std::bad_function_call when invoked.
const Provider<PushNavigator> pushNavigatorProvider{
    [](Ref&) { return PushNavigator([](const QString&) {}); }};

const Provider<std::shared_ptr<PushNotificationService>> pushNotificationServiceProvider{
    [](Ref& ref) { return makePushNotificationService(ref); }};

const StreamProvider<PushMessage> pushForegroundMessagesProvider{[](Ref& ref,
                                                                    StreamSink<PushMessage> sink) {
    // The shared pointer lets the dispose callback own the subscription after this builder
    // returns. Without the cancel, the listener could go on adding to a sink whose entry is gone.
    auto subscription = std::make_shared<PushSubscription>(
        ref.watch(pushNotificationServiceProvider)->listenForeground([sink](const auto& message) {
            sink.add(message);
        }));
    ref.onDispose([subscription] { subscription->cancel(); });
}};

} // namespace orvane

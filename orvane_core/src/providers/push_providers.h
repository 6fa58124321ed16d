#pragma once

// Push notifications: the messaging client, the device-token client, the service and its
// foreground messages.

#include "notifications/push_messaging_client.h"
#include "notifications/push_notification_service.h"
#include "providers/api_providers.h"
#include "treasury/device_token_repository.h"

#include <functional>
#include <memory>

namespace orvane {

// This desktop program has no push messaging: the client's operations all fail.
inline const Provider<std::shared_ptr<PushMessagingClient>> pushMessagingClientProvider{
    [](Ref&) -> std::shared_ptr<PushMessagingClient> {
        return std::make_shared<DesktopPushMessagingClient>();
    }};

inline const Provider<std::shared_ptr<DeviceTokenRepository>> deviceTokenRepositoryProvider{
    [](Ref& ref) {
        return std::make_shared<DeviceTokenRepository>(ref.watch(generalApiClientProvider));
    }};

// How an opened notification reaches a screen: pushes the location on the router. Does nothing
// until the application points it at its router with a root override.
using PushNavigator = std::function<void(const QString& location)>;
inline const Provider<PushNavigator> pushNavigatorProvider{
    [](Ref&) { return PushNavigator([](const QString&) {}); }};

namespace detail {
std::shared_ptr<PushNotificationService> makePushNotificationService(Ref& ref);
} // namespace detail

// Lives as long as the root scope; reads the device-token client, the preferences and the
// navigator each time it needs them.
inline const Provider<std::shared_ptr<PushNotificationService>> pushNotificationServiceProvider{
    [](Ref& ref) { return detail::makePushNotificationService(ref); }};

// The messages received while the program is in the foreground; every one notifies, even one
// equal to the last. Never emits on this desktop program.
inline const StreamProvider<PushMessage> pushForegroundMessagesProvider{
    [](Ref& ref, StreamSink<PushMessage> sink) {
        auto subscription = std::make_shared<PushSubscription>(
            ref.watch(pushNotificationServiceProvider)
                ->listenForeground([sink](const auto& message) { sink.add(message); }));
        ref.onDispose([subscription] { subscription->cancel(); });
    }};

} // namespace orvane

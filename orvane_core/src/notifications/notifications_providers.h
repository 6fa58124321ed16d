#pragma once

// Push notifications: the messaging client, the device-token client, the service and its
// foreground messages.

#include "platform/providers/provider_entries.h"

#include <QString>

#include <functional>
#include <memory>

namespace orvane {

class DeviceTokenRepository;
struct PushMessage;
class PushMessagingClient;
class PushNotificationService;

// This desktop program has no push messaging: the client's operations all fail.
extern const Provider<std::shared_ptr<PushMessagingClient>> pushMessagingClientProvider;

extern const Provider<std::shared_ptr<DeviceTokenRepository>> deviceTokenRepositoryProvider;

// How an opened notification reaches a screen: pushes the location on the router. Does nothing
// until the application points it at its router with a root override.
using PushNavigator = std::function<void(const QString& location)>;
extern const Provider<PushNavigator> pushNavigatorProvider;

// Lives as long as the root scope; reads the device-token client, the preferences and the
// navigator each time it needs them.
extern const Provider<std::shared_ptr<PushNotificationService>> pushNotificationServiceProvider;

// The messages received while the program is in the foreground; every one notifies, even one
// equal to the last. Never emits on this desktop program.
extern const StreamProvider<PushMessage> pushForegroundMessagesProvider;

} // namespace orvane

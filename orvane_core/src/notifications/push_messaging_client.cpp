/*
 * Answers the permission question from the status and gives the desktop a client whose messaging
 * operations fail with PushMessagingUnavailable.
 */
#include "notifications/push_messaging_client.h"

namespace orvane {

// On a client whose permissionStatus() throws, such as the desktop one, this throws too rather
// than answering false.
QCoro::Task<bool> PushMessagingClient::isPermissionGranted()
{
    co_return co_await permissionStatus() == PushPermissionStatus::granted;
}

PushMessagingUnavailable::PushMessagingUnavailable()
    : std::runtime_error("push messaging is not available on this platform")
{
}

QCoro::Task<> DesktopPushMessagingClient::initialize()
{
    throw PushMessagingUnavailable();
    // Not reached, but a co_return makes the body a coroutine: the exception is then kept in the
    // task and rethrown where the caller awaits it.
    co_return;
}

QCoro::Task<std::optional<QString>> DesktopPushMessagingClient::getToken()
{
    throw PushMessagingUnavailable();
    co_return std::nullopt;
}

QCoro::Task<> DesktopPushMessagingClient::deleteToken()
{
    throw PushMessagingUnavailable();
    co_return;
}

// Not a coroutine, so the exception leaves the call itself and no subscription is returned.
PushSubscription DesktopPushMessagingClient::onTokenRefresh(Listener<QString>)
{
    throw PushMessagingUnavailable();
}

PushSubscription DesktopPushMessagingClient::onMessage(Listener<PushMessage>)
{
    throw PushMessagingUnavailable();
}

PushSubscription DesktopPushMessagingClient::onMessageOpenedApp(Listener<PushMessage>)
{
    throw PushMessagingUnavailable();
}

QCoro::Task<std::optional<PushMessage>> DesktopPushMessagingClient::getInitialMessage()
{
    throw PushMessagingUnavailable();
    co_return std::nullopt;
}

QCoro::Task<bool> DesktopPushMessagingClient::requestPermission()
{
    throw PushMessagingUnavailable();
    co_return false;
}

QCoro::Task<PushPermissionStatus> DesktopPushMessagingClient::permissionStatus()
{
    throw PushMessagingUnavailable();
    co_return PushPermissionStatus::notDetermined;
}

} // namespace orvane

#pragma once

#include "notifications/push_message.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <stdexcept>

namespace orvane {

// Stops one listener of a messaging client; destroying it does the same.
class PushSubscription
{
public:
    PushSubscription() = default;
    explicit PushSubscription(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    PushSubscription(PushSubscription&& other) noexcept : m_cancel(std::move(other.m_cancel))
    {
        other.m_cancel = nullptr;
    }
    PushSubscription& operator=(PushSubscription&& other) noexcept
    {
        if (this != &other) {
            cancel();
            m_cancel = std::exchange(other.m_cancel, nullptr);
        }
        return *this;
    }
    PushSubscription(const PushSubscription&) = delete;
    PushSubscription& operator=(const PushSubscription&) = delete;
    ~PushSubscription() { cancel(); }

    void cancel()
    {
        if (auto cancel = std::exchange(m_cancel, nullptr))
            cancel();
    }

private:
    std::function<void()> m_cancel;
};

// The platform's push messaging, on its default application instance. Where the platform has
// none, every operation fails.
class PushMessagingClient
{
public:
    template<typename T> using Listener = std::function<void(const T&)>;

    virtual ~PushMessagingClient() = default;

    // Whether the platform delivers push messages at all: what needs them is offered only then.
    virtual bool isAvailable() const { return true; }

    virtual QCoro::Task<> initialize() = 0;
    virtual QCoro::Task<std::optional<QString>> getToken() = 0;
    virtual QCoro::Task<> deleteToken() = 0;
    // A new token whenever the messaging service replaces it.
    virtual PushSubscription onTokenRefresh(Listener<QString> listener) = 0;
    // Messages received while the program is in the foreground.
    virtual PushSubscription onMessage(Listener<PushMessage> listener) = 0;
    // Messages whose notification the user tapped while the program ran in the background.
    virtual PushSubscription onMessageOpenedApp(Listener<PushMessage> listener) = 0;
    // The message whose notification started the program, if any.
    virtual QCoro::Task<std::optional<PushMessage>> getInitialMessage() = 0;
    // Shows the system prompt; true when the answer is authorised or provisional.
    virtual QCoro::Task<bool> requestPermission() = 0;
    virtual QCoro::Task<PushPermissionStatus> permissionStatus() = 0;
    QCoro::Task<bool> isPermissionGranted();
};

// This platform offers no push messaging.
class PushMessagingUnavailable : public std::runtime_error
{
public:
    PushMessagingUnavailable();
};

// The desktop program registers no messaging plugin: every operation throws
// PushMessagingUnavailable, so the push service never becomes active and no permission is given.
class DesktopPushMessagingClient final : public PushMessagingClient
{
public:
    bool isAvailable() const override { return false; }
    QCoro::Task<> initialize() override;
    QCoro::Task<std::optional<QString>> getToken() override;
    QCoro::Task<> deleteToken() override;
    PushSubscription onTokenRefresh(Listener<QString> listener) override;
    PushSubscription onMessage(Listener<PushMessage> listener) override;
    PushSubscription onMessageOpenedApp(Listener<PushMessage> listener) override;
    QCoro::Task<std::optional<PushMessage>> getInitialMessage() override;
    QCoro::Task<bool> requestPermission() override;
    QCoro::Task<PushPermissionStatus> permissionStatus() override;
};

} // namespace orvane

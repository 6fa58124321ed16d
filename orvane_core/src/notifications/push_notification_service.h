#pragma once

#include "notifications/push_messaging_client.h"
#include "platform/async/resume_later.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace orvane {

class DeviceTokenRepository;
class PreferencesStore;

// Registers this device's push token with the general API while a business is active, removes it
// on sign-out, forwards foreground messages and opens tapped ones. On a platform without push
// messaging it never becomes active. Debug lines go to the debug console only.
class PushNotificationService
{
public:
    static inline const QString kPermissionRequestedKey =
        QStringLiteral("push_permission_requested");
    static inline const QString kBlockedHintShownKey = QStringLiteral("push_blocked_hint_shown");
    // Sent for every platform: the server knows only that one.
    static inline const QString kTokenPlatform = QStringLiteral("android");

    // Collaborators are obtained afresh each time they are needed.
    using DeviceTokens = std::function<std::shared_ptr<DeviceTokenRepository>()>;
    using Preferences = std::function<std::shared_ptr<PreferencesStore>()>;
    // Pushes an in-app location on top of the current screen.
    using Navigate = std::function<void(const QString& location)>;
    // Shows the lead-in before the system prompt: true to go on, false to decline.
    using LeadIn = std::function<QCoro::Task<bool>()>;

    PushNotificationService(std::shared_ptr<PushMessagingClient> messaging,
                            DeviceTokens deviceTokens, Preferences preferences, Navigate navigate);
    ~PushNotificationService();
    PushNotificationService(const PushNotificationService&) = delete;
    PushNotificationService& operator=(const PushNotificationService&) = delete;

    // The first time: initialises messaging, follows token refreshes, forwards foreground
    // messages, opens tapped ones, registers the token and opens the message that launched the
    // program. Once started it only registers the current token again. Never fails: a failure
    // leaves the service not started. A start while another is still initialising does nothing.
    QCoro::Task<> start();
    // When started (or starting): stops listening, waits for the registrations still on their
    // way, unregisters the registered token and every token those sent, and deletes the device's
    // token; failures are only written to the debug console.
    QCoro::Task<> stop();
    // Pushes the route of an opened message (pushRouteFor), if it has one.
    void openMessage(const PushMessage& message);
    // Granted at once when already granted; otherwise asks through the lead-in and the system
    // prompt at most once per device (after the lead-in was accepted) and the lead-in at most
    // once per run (after it was declined). Never fails: a failure counts as declined.
    QCoro::Task<bool> requestPermissionIfNeeded(LeadIn leadIn);

    bool isStarted() const { return m_started; }
    PushPermissionOutcome lastPermissionOutcome() const { return m_outcome; }
    // The token last registered with the server while started; removed again by stop().
    const std::optional<QString>& registeredToken() const { return m_registeredToken; }

    // Every message received in the foreground, to every listener, until dispose().
    PushSubscription listenForeground(std::function<void(const PushMessage&)> listener);

    // Stops listening and closes the foreground stream; the service does nothing more.
    void dispose();

private:
    QCoro::Task<> startFresh();
    QCoro::Task<> registerCurrentToken(quint64 run);
    QCoro::Task<> registerToken(QString token, quint64 run);
    // The service is alive and no stop or newer start came since `run` began.
    bool current(const std::weak_ptr<const void>& alive, quint64 run) const;
    // Ends every run and drops the subscriptions, as before the first start.
    void halt();
    // Logs the failure in flight; when `run` is still the current one the service halts, so a
    // later start begins afresh.
    void failed(const std::weak_ptr<const void>& alive, quint64 run);
    void forwardForeground(const PushMessage& message);

    std::shared_ptr<PushMessagingClient> m_messaging;
    DeviceTokens m_deviceTokens;
    Preferences m_preferences;
    Navigate m_navigate;

    bool m_started = false;
    bool m_starting = false;
    bool m_initialMessageHandled = false;
    bool m_leadInDeclined = false;
    bool m_disposed = false;
    // Bumped by every start attempt and every stop, so late steps of an older run drop out.
    quint64 m_run = 0;
    std::optional<QString> m_registeredToken;
    // A registration sent and not yet answered: the server may hold its token already.
    struct Registration
    {
        QString token;
        Latch settled;
    };
    std::vector<std::shared_ptr<const Registration>> m_registering;
    PushPermissionOutcome m_outcome = PushPermissionOutcome::declined;
    std::vector<PushSubscription> m_subscriptions;

    using ForegroundListeners = std::map<quint64, std::function<void(const PushMessage&)>>;
    std::shared_ptr<ForegroundListeners> m_foreground = std::make_shared<ForegroundListeners>();
    quint64 m_nextListener = 0;
    std::shared_ptr<const char> m_alive = std::make_shared<const char>();
};

} // namespace orvane

/*
 * Keeps the device's push token registered with the server, passes messages on and asks for
 * permission. start() leads through startFresh() or registerCurrentToken() to registerToken(),
 * which lists each registration in m_registering until it ends, so that stop() can wait for it.
 * These coroutines can outlive a stop or the service itself, so they test m_alive and m_run after
 * an await before touching members. A failure while starting ends in failed(), which puts the
 * service back to not started.
 */
#include "notifications/push_notification_service.h"

#include "platform/providers/provider_exception.h"
#include "platform/storage/preferences_store.h"
#include "treasury/device_token_repository.h"

#include <QDebug>
#include <QScopeGuard>

#include <algorithm>
#include <exception>

namespace orvane {

namespace {

void debugLine(const char* lead, std::exception_ptr error)
{
    qDebug().noquote() << QString::fromUtf8(lead) + errorMessageOf(error);
}

} // namespace

PushNotificationService::PushNotificationService(std::shared_ptr<PushMessagingClient> messaging,
                                                 DeviceTokens deviceTokens, Preferences preferences,
                                                 Navigate navigate)
    : m_messaging(std::move(messaging)), m_deviceTokens(std::move(deviceTokens)),
      m_preferences(std::move(preferences)), m_navigate(std::move(navigate))
{
}

PushNotificationService::~PushNotificationService()
{
    dispose();
}

void PushNotificationService::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    // Expires the weak pointers that running coroutines hold, so that those resuming later leave
    // the members alone.
    m_alive.reset();
    halt();
    m_foreground->clear();
}

void PushNotificationService::halt()
{
    ++m_run;
    m_started = false;
    m_starting = false;
    m_subscriptions.clear();
}

// Call it from a catch block, since std::current_exception() is null elsewhere. A failure from an
// older run is logged but must not halt the newer one.
void PushNotificationService::failed(const std::weak_ptr<const void>& alive, quint64 run)
{
    debugLine("Push notifications unavailable: ", std::current_exception());
    if (current(alive, run))
        halt();
}

bool PushNotificationService::current(const std::weak_ptr<const void>& alive, quint64 run) const
{
    return !alive.expired() && m_run == run;
}

PushSubscription
PushNotificationService::listenForeground(std::function<void(const PushMessage&)> listener)
{
    if (m_disposed)
        return {};
    const quint64 id = m_nextListener++;
    m_foreground->emplace(id, std::move(listener));
    // Holds the map weakly, so a subscription cancelled after the service is destroyed finds
    // nothing to erase.
    return PushSubscription([weak = std::weak_ptr<ForegroundListeners>(m_foreground), id] {
        if (const auto listeners = weak.lock())
            listeners->erase(id);
    });
}

void PushNotificationService::forwardForeground(const PushMessage& message)
{
    // A listener may unsubscribe while it is called.
    const ForegroundListeners listeners = *m_foreground;
    // Goes through the copy in id order: a listener removed during the loop still gets this
    // message, one added during it waits for the next.
    for (const auto& [id, listener] : listeners)
        listener(message);
}

void PushNotificationService::openMessage(const PushMessage& message)
{
    if (const auto route = pushRouteFor(message))
        m_navigate(*route);
}

QCoro::Task<> PushNotificationService::start()
{
    if (m_disposed || m_starting)
        co_return;
    if (m_started) {
        // Again for the business now active: the general client adds its header.
        co_await registerCurrentToken(m_run);
        co_return;
    }
    co_await startFresh();
}

QCoro::Task<> PushNotificationService::registerCurrentToken(quint64 run)
{
    const std::weak_ptr<const void> alive = m_alive;
    try {
        const std::optional<QString> token = co_await m_messaging->getToken();
        if (!current(alive, run))
            co_return;
        if (token)
            co_await registerToken(*token, run);
    } catch (...) {
        failed(alive, run);
    }
}

QCoro::Task<> PushNotificationService::startFresh()
{
    const std::weak_ptr<const void> alive = m_alive;
    const auto messaging = m_messaging;
    // If this run is 1 and stop() comes during initialize(), m_run becomes 2, and the resumed
    // coroutine finds 1 != 2 and leaves without subscribing.
    const quint64 run = ++m_run;
    m_starting = true;
    try {
        co_await messaging->initialize();
        if (!current(alive, run))
            co_return;
        // From here stop() takes its full path, with subscriptions and tokens to clean up, instead
        // of the short one for a start still initialising.
        m_starting = false;
        m_started = true;
        // Listening begins before the token is fetched, so a replacement arriving meanwhile is
        // registered too. The returned task is dropped, which works because registerToken()
        // catches its request's failures itself.
        m_subscriptions.push_back(messaging->onTokenRefresh(
            [this](const QString& token) { registerToken(token, m_run); }));
        m_subscriptions.push_back(messaging->onMessage(
            [this](const PushMessage& message) { forwardForeground(message); }));
        m_subscriptions.push_back(messaging->onMessageOpenedApp(
            [this](const PushMessage& message) { openMessage(message); }));

        const std::optional<QString> token = co_await messaging->getToken();
        if (!current(alive, run))
            co_return;
        if (token) {
            co_await registerToken(*token, run);
            if (!current(alive, run))
                co_return;
        }
        if (!m_initialMessageHandled) {
            // Set before the await, so a later start does not open the launch message again, even
            // when this attempt fails or is stopped.
            m_initialMessageHandled = true;
            const std::optional<PushMessage> initial = co_await messaging->getInitialMessage();
            if (!current(alive, run))
                co_return;
            if (initial)
                openMessage(*initial);
        }
    } catch (...) {
        failed(alive, run);
    }
}

// Takes the token by value because the coroutine can outlive the caller's string. A failed request
// is logged and not rethrown, so startFresh() carries on to the launch message.
QCoro::Task<> PushNotificationService::registerToken(QString token, quint64 run)
{
    const std::weak_ptr<const void> alive = m_alive;
    const auto registration = std::make_shared<const Registration>(Registration{token, Latch()});
    // Listed before the request goes out, so a stop() during it finds the token.
    m_registering.push_back(registration);
    // Opened however this ends (a frame freed unresumed included), so a stop never waits forever.
    const auto settle = qScopeGuard([registration, this, alive] {
        registration->settled.open();
        if (!alive.expired())
            std::erase(m_registering, registration);
    });
    try {
        const std::shared_ptr<DeviceTokenRepository> deviceTokens = m_deviceTokens();
        co_await deviceTokens->registerToken(token, kTokenPlatform);
        // After a stop() the token is not recorded here: stop() took it from m_registering and
        // removes it itself.
        if (current(alive, run))
            m_registeredToken = std::move(token);
    } catch (...) {
        // The token registered before, if any, stays the one to remove at sign-out.
        debugLine("Could not register device token: ", std::current_exception());
    }
}

QCoro::Task<> PushNotificationService::stop()
{
    if (m_starting) {
        // Initialising still: that start drops out when it resumes, having registered nothing.
        ++m_run;
        m_starting = false;
        co_return;
    }
    if (!m_started)
        co_return;
    // Ends the run before any await, so a registration answered from now on does not set
    // m_registeredToken.
    ++m_run;
    m_started = false;
    for (auto& subscription : std::exchange(m_subscriptions, {}))
        subscription.cancel();
    // The registered token, then every token whose registration is still on its way: the server
    // may take one of those after this removal, so each is removed once its answer is in.
    QStringList tokens;
    if (const std::optional<QString> registered = std::exchange(m_registeredToken, std::nullopt))
        tokens << *registered;
    // With "A" registered and both "A" and "B" still on their way, tokens becomes "A", "B".
    const auto registering = std::exchange(m_registering, {});
    for (const auto& registration : registering)
        if (!tokens.contains(registration->token))
            tokens << registration->token;
    // Nothing below touches the service: sign-out goes on even if it dies meanwhile.
    const auto messaging = m_messaging;
    const DeviceTokens deviceTokens = m_deviceTokens;
    for (const auto& registration : registering)
        co_await registration->settled.wait();
    for (const QString& token : tokens) {
        // Each removal has its own try, so one failure neither skips the other tokens nor keeps
        // deleteToken() from running.
        try {
            co_await deviceTokens()->unregisterToken(token);
        } catch (...) {
            debugLine("Could not unregister device token: ", std::current_exception());
        }
    }
    try {
        co_await messaging->deleteToken();
    } catch (...) {
        debugLine("Could not delete FCM token: ", std::current_exception());
    }
}

QCoro::Task<bool> PushNotificationService::requestPermissionIfNeeded(LeadIn leadIn)
{
    const std::weak_ptr<const void> alive = m_alive;
    const auto messaging = m_messaging;
    const auto settle = [this, &alive](PushPermissionOutcome outcome) {
        if (!alive.expired())
            m_outcome = outcome;
        return outcome == PushPermissionOutcome::granted;
    };
    try {
        const bool granted = co_await messaging->isPermissionGranted();
        if (alive.expired())
            co_return granted;
        if (granted)
            co_return settle(PushPermissionOutcome::granted);
        const std::shared_ptr<PreferencesStore> preferences = m_preferences();
        // The stored key outlasts the program, m_leadInDeclined only this service object; either
        // one ends the asking here.
        if (preferences->getBool(kPermissionRequestedKey).value_or(false) || m_leadInDeclined)
            co_return settle(PushPermissionOutcome::declined);
        const bool goOn = co_await leadIn();
        if (alive.expired())
            co_return false;
        if (!goOn) {
            m_leadInDeclined = true;
            co_return settle(PushPermissionOutcome::declined);
        }
        // Stored before the prompt appears, so a prompt that fails or is cut short still counts as
        // asked. If storing throws, the prompt is not shown.
        co_await preferences->setBool(kPermissionRequestedKey, true);
        const bool answer = co_await messaging->requestPermission();
        co_return settle(answer ? PushPermissionOutcome::granted : PushPermissionOutcome::declined);
    } catch (...) {
        debugLine("Could not request notification permission: ", std::current_exception());
        settle(PushPermissionOutcome::declined);
        co_return false;
    }
}

} // namespace orvane

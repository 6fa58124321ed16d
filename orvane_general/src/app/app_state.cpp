#include "app/app_state.h"

#include "announcements/announcements_controller.h"
#include "announcements/announcements_providers.h"
#include "announcements/whats_new_controller.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "foundation/foundation_providers.h"
#include "freshness/freshness_providers.h"
#include "freshness/list_freshness.h"
#include "handoff/handoff_providers.h"
#include "notifications/notifications_providers.h"
#include "notifications/push_notification_service.h"
#include "platform/router/location.h"
#include "platform/router/router.h"
#include "router/router_provider.h"
#include "version/version_check_controller.h"
#include "version/version_providers.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

namespace orvane {

namespace {

// Each start-up or timer task is never awaited: nothing may escape from it.
QCoro::Task<> bootstrapSession(ProviderContainer& c)
{
    try {
        co_await c.read(authControllerProvider.notifier()).bootstrap();
    } catch (...) {
    }
}

QCoro::Task<> runVersionCheck(ProviderContainer& c)
{
    try {
        co_await c.read(versionCheckControllerProvider.notifier()).check();
    } catch (...) {
    }
}

QCoro::Task<> runWhatsNewCheck(ProviderContainer& c)
{
    try {
        co_await c.read(whatsNewControllerProvider.notifier()).check();
    } catch (...) {
    }
}

QCoro::Task<> runAnnouncementsRefresh(ProviderContainer& c)
{
    try {
        co_await c.read(announcementsControllerProvider.notifier()).refresh();
    } catch (...) {
    }
}

QCoro::Task<> startPush(std::shared_ptr<PushNotificationService> service)
{
    try {
        co_await service->start();
    } catch (...) {
    }
}

QCoro::Task<> stopPush(std::shared_ptr<PushNotificationService> service)
{
    try {
        co_await service->stop();
    } catch (...) {
    }
}

int segmentCount(const QString& path)
{
    return int(path.split(u'/', Qt::SkipEmptyParts).size());
}

} // namespace

AppState::AppState(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container), m_clock(container.read(clockProvider))
{
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this,
                &AppState::onApplicationStateChanged);
    }

    ProviderContainer& c = m_container;
    // The restore starts before the router takes its first location, so that the first page is
    // the one for a restore under way: the sign-in page, if it comes, is built once, after it.
    bootstrapSession(c);
    m_router = m_container.read(routerProvider);
    connect(m_router.get(), &Router::locationChanged, this, &AppState::onRouteChanged);

    m_announcementsTimer =
        m_clock->periodic(kAnnouncementsInterval, [this] { refreshAnnouncements(); });
    const bool web = m_container.read(currentAppPlatformProvider) == AppPlatform::web;
    m_versionTimer =
        m_clock->periodic(web ? kWebVersionInterval : kVersionInterval, [this] { checkVersion(); });

    // The first checks wait for the window's first frame, which they are not needed for; without a
    // window to follow by the next turn, they go out then.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_window)
                startFirstChecks();
        },
        Qt::QueuedConnection);
    m_firstChecksLatest = m_clock->singleShot(kFirstChecksLatest, [this] { startFirstChecks(); });

    m_sessionSubscription =
        c.listen(authControllerProvider,
                 [this](const auto&, const AuthState& next) { syncPushWithAuth(next); });
    // Keeps the realtime entry, and with it the socket, alive for as long as the root lives.
    m_realtimeSubscription = c.listen(tenantRealtimeProvider, [](const auto&, const auto&) {});
    m_pushSubscription =
        c.listen(pushForegroundMessagesProvider, [this](const auto&, const auto& next) {
            if (!next.isLoading() && !next.hasError() && next.hasValue())
                showForegroundPush(next.value());
        });
}

AppState::~AppState() = default;

bool AppState::signedIn() const
{
    return std::holds_alternative<AuthAuthenticated>(m_container.read(authControllerProvider));
}

void AppState::startFirstChecks()
{
    if (std::exchange(m_firstChecksStarted, true))
        return;
    if (m_windowHandle)
        m_windowHandle->removeEventFilter(this);
    ProviderContainer& c = m_container;
    runVersionCheck(c);
    runWhatsNewCheck(c);
    // Runs whatever the session state is.
    runAnnouncementsRefresh(c);
}

void AppState::customEvent(QEvent* event)
{
    if (event->type() == firstFrameEventType())
        startFirstChecks();
    else
        QObject::customEvent(event);
}

QEvent::Type AppState::firstFrameEventType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void AppState::noteFramePainted()
{
    // A frame drawn while the stored session is being restored shows the page for that wait, not
    // the one the start lands on.
    if (m_firstChecksStarted || m_firstFramePending ||
        std::holds_alternative<AuthRestoring>(m_container.read(authControllerProvider)))
        return;
    m_firstFramePending = true;
    // Low priority: it runs after what the frame itself posted.
    QCoreApplication::postEvent(this, new QEvent(firstFrameEventType()), Qt::LowEventPriority);
}

void AppState::refreshAnnouncements()
{
    if (signedIn())
        runAnnouncementsRefresh(m_container);
}

void AppState::checkVersion()
{
    runVersionCheck(m_container);
}

void AppState::onApplicationStateChanged(Qt::ApplicationState state)
{
    m_applicationHidden = state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended;
    updatePaused();
}

void AppState::followWindow(QWidget* window)
{
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    if (m_windowHandle)
        m_windowHandle->removeEventFilter(this);
    m_window = window;
    m_windowHandle = m_window ? m_window->windowHandle() : nullptr;
    if (m_window)
        m_window->installEventFilter(this);
    if (m_windowHandle && !m_firstChecksStarted)
        m_windowHandle->installEventFilter(this);
    // Only changes from here on count: a window not shown yet has not been left.
    m_windowAway = false;
    updatePaused();
}

bool AppState::eventFilter(QObject* watched, QEvent* event)
{
    // A frame is drawn on the window's exposure, or on an update once it is exposed; the event
    // posted here runs after that drawing.
    if (!m_firstChecksStarted && m_windowHandle &&
        ((watched == m_windowHandle && event->type() == QEvent::Expose) ||
         (watched == m_window &&
          (event->type() == QEvent::UpdateRequest || event->type() == QEvent::Paint))) &&
        m_windowHandle->isExposed())
        noteFramePainted();
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowStateChange:
            m_windowAway = m_window->isMinimized() || !m_window->isVisible();
            updatePaused();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void AppState::updatePaused()
{
    const bool paused = m_applicationHidden || m_windowAway;
    if (paused == m_paused)
        return;
    m_paused = paused;
    if (paused)
        applicationPaused();
    else
        applicationResumed();
}

void AppState::applicationPaused()
{
    m_pausedAt = m_clock->now();
}

void AppState::applicationResumed()
{
    checkVersion();
    refreshAnnouncements();
    refreshAfterAway();
}

void AppState::refreshAfterAway()
{
    const std::optional<QDateTime> pausedAt = std::exchange(m_pausedAt, std::nullopt);
    if (!pausedAt || !signedIn())
        return;
    const auto away = std::chrono::milliseconds(pausedAt->msecsTo(m_clock->now()));
    const auto freshness = m_container.read(listFreshnessProvider);
    if (away < kShortAway)
        freshness->refreshLists();
    else
        freshness->refreshEverything();
}

void AppState::onRouteChanged(const QString& location)
{
    const QString path = locationPath(location);
    const std::optional<QString> previous = std::exchange(m_lastPath, path);
    if (!previous || *previous == path)
        return;
    if (segmentCount(path) >= segmentCount(*previous))
        return;
    if (signedIn())
        m_container.read(listFreshnessProvider)->refreshLists();
}

void AppState::syncPushWithAuth(const AuthState& state)
{
    const auto service = m_container.read(pushNotificationServiceProvider);
    if (const auto* signedIn = std::get_if<AuthAuthenticated>(&state)) {
        if (signedIn->activeTenantId)
            startPush(service);
    } else if (std::holds_alternative<AuthUnauthenticated>(state) ||
               std::holds_alternative<AuthError>(state)) {
        stopPush(service);
    }
}

void AppState::showForegroundPush(const PushMessage& message)
{
    if (message.isAnnouncement())
        runAnnouncementsRefresh(m_container);
    if (m_presentBanner)
        m_presentBanner(message);
}

} // namespace orvane

#pragma once

// What the root does for the whole run: the start-up tasks, the periodic and on-resume refreshes,
// the refresh on going up the route hierarchy, push messaging following the session, and the
// banner of a push message that arrives in the foreground.

#include "auth/auth_state.h"
#include "notifications/push_message.h"
#include "platform/providers/providers.h"
#include "platform/time/clock.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace orvane {

class Router;

class AppState : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kAnnouncementsInterval{300};
    static constexpr std::chrono::seconds kVersionInterval{300};
    static constexpr std::chrono::seconds kWebVersionInterval{120};
    // The first checks go out by then even if the window has drawn no frame (a start minimised).
    static constexpr std::chrono::seconds kFirstChecksLatest{3};
    static constexpr std::chrono::seconds kShortAway{30};

    // Shows the banner of a foreground push message, replacing the current snack bar; nothing
    // when the message has neither title nor body.
    using BannerPresenter = std::function<void(const PushMessage&)>;

    // The root initialisation: starts restoring the stored session before the router takes its
    // first location, follows the router and the application's lifecycle, starts both timers,
    // starts the version, what's-new and announcements checks once the followed window has drawn
    // its first frame (on the next turn when no window is followed) and subscribes to the
    // session, tenant realtime and foreground push messages.
    explicit AppState(ProviderContainer& container, QObject* parent = nullptr);
    ~AppState() override;

    void setBannerPresenter(BannerPresenter presenter) { m_presentBanner = std::move(presenter); }

    void applicationPaused();
    void applicationResumed();
    void onRouteChanged(const QString& location);

    void refreshAnnouncements();
    void checkVersion();
    void refreshAfterAway();
    void syncPushWithAuth(const AuthState& state);
    void showForegroundPush(const PushMessage& message);

    // Paused is the main window hidden or minimised, or the whole application hidden or
    // suspended; a loss of focus (Alt-Tab, our own dialogs) is no pause.
    void onApplicationStateChanged(Qt::ApplicationState state);
    // The main window whose hiding and minimising count as pauses; follows one window at a time.
    void followWindow(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void customEvent(QEvent* event) override;

private:
    bool signedIn() const;
    // Pauses or resumes when the window and the application together went away or came back.
    void updatePaused();
    // The version, what's-new and announcements checks of the start, once.
    void startFirstChecks();
    void noteFramePainted();
    static QEvent::Type firstFrameEventType();

    ProviderContainer& m_container;
    Clock* m_clock;
    std::shared_ptr<Router> m_router;
    TimerHandle m_announcementsTimer;
    TimerHandle m_versionTimer;
    TimerHandle m_firstChecksLatest;
    std::optional<QDateTime> m_pausedAt;
    std::optional<QString> m_lastPath;
    QPointer<QWidget> m_window;
    QPointer<QWindow> m_windowHandle;
    bool m_firstChecksStarted = false;
    bool m_firstFramePending = false;
    bool m_applicationHidden = false;
    bool m_windowAway = false;
    bool m_paused = false;
    Subscription m_sessionSubscription;
    Subscription m_realtimeSubscription;
    Subscription m_pushSubscription;
    BannerPresenter m_presentBanner;
};

} // namespace orvane

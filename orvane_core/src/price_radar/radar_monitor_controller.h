#pragma once

// This device's part in reading competitors' pages: started and stopped by the shell's host,
// ticks every 120 seconds and runs one reading run when the device may read now.

#include "platform/providers/provider_entries.h"
#include "platform/time/clock.h"
#include "price_radar/radar_reading_engine.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace orvane {

class RadarDeviceStore;

struct RadarMonitorState
{
    bool enabled = true;
    bool wifiOnly = true;
    bool running = false;
    bool started = false;
    std::optional<QDateTime> lastRunAt;
    std::optional<RadarRunSummary> lastSummary;
    std::optional<RadarActivity> current;
    // Newest first, at most kMaxRecent.
    std::vector<RadarActivity> recent;
    bool consentRequired = false;
    bool waitingForWifi = false;
    std::optional<QString> error;
    qint64 readsToday = 0;

    bool operator==(const RadarMonitorState&) const = default;
};

// Answers, later, whether the device is on mobile data only.
using RadarMobileDataCheck = std::function<QCoro::Task<bool>()>;

class RadarMonitorController : public Notifier<RadarMonitorState>
{
public:
    static constexpr std::chrono::seconds kTickInterval{120};
    static constexpr std::size_t kMaxRecent = 10;
    static inline const QString kRunFailedText = QStringLiteral(
        "خواندن قیمت‌ها انجام نشد. دوباره تلاش می‌شود.");

    RadarMonitorState build(Ref& ref) override;

    // Once; reads the switches and the count, starts the timer and ticks at once.
    void start();
    // Cancels the timer; a run in progress finishes and records its outcome.
    void stop();
    // One run, or nothing when this device may not read now or the run failed.
    QCoro::Task<std::optional<RadarRunSummary>>
    tick(std::optional<QStringList> watchIds = std::nullopt);
    void setEnabled(bool value);
    void setWifiOnly(bool value);
    void consentAccepted();

private:
    // Who is signed in and in which business: a run belongs to one of them.
    struct Session
    {
        bool signedIn = false;
        std::optional<qint64> tenantId;
        bool operator==(const Session&) const = default;
    };

    QCoro::Task<> startRun();
    QCoro::Task<std::optional<RadarRunSummary>> runTick(std::optional<QStringList> watchIds);
    void onProgress(const RadarActivity& activity);
    void sessionChanged(const Session& next);
    bool mayRead();
    std::shared_ptr<RadarDeviceStore> store();

    Clock* m_clock = nullptr;
    TimerHandle m_timer;
    // Set from the first step of a tick to the end of its run; stop() leaves it, so a run that
    // outlives a stop and start still keeps the next one out.
    bool m_inFlight = false;
    // Raised when the session or business changes: a run of the old one stops at its next step.
    quint64 m_sessionGeneration = 0;
    // Turns of the switches by the user; a stored value read meanwhile does not undo one.
    quint64 m_enabledTurns = 0;
    quint64 m_wifiOnlyTurns = 0;
    Session m_session;
    bool m_preferencesReady = false;
    // Listeners fire once while build() runs, before there is a state.
    bool m_built = false;
    Subscription m_sessionSubscription;
    Subscription m_preferencesSubscription;
};

// Whether the device is on mobile data only; this desktop never is.
QCoro::Task<bool> isOnMobileData();

} // namespace orvane

/*
 * Decides when this device reads competitors' prices and turns each run's progress and outcome
 * into state for its listeners. start() loads the stored switches and starts a timer; timer turns,
 * switching on, accepted consent and preferences becoming ready all lead through tick() to
 * runTick(), the only caller of the engine here. m_inFlight keeps two runs from overlapping.
 * Because the session can change during a wait, a run remembers the m_sessionGeneration it began
 * with and drops its outcome when that has moved on by the time the engine returns.
 */
#include "price_radar/radar_monitor_controller.h"

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "foundation/foundation_providers.h"
#include "platform/ui/detached.h"
#include "preferences/models/user_preferences.h"
#include "preferences/preferences_providers.h"
#include "preferences/prefs_access.h"
#include "preferences/user_preferences_controller.h"
#include "price_radar/price_radar_exception.h"
#include "price_radar/price_radar_providers.h"
#include "price_radar/radar_device_store.h"

namespace orvane {
namespace {

// Any exception from the task becomes `fallback`, so a device store that cannot be read neither
// blocks the start nor spoils a finished run.
template<typename T> QCoro::Task<T> orDefault(QCoro::Task<T> task, T fallback)
{
    try {
        co_return co_await std::move(task);
    } catch (...) {
        co_return fallback;
    }
}

// For store writes nobody waits for: a failed write is dropped, and the state already set stays as
// it is.
QCoro::Task<> quietly(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

} // namespace

// Both subscriptions fire at once, so the session and the readiness of the preferences are known
// before start() can be called. m_built stays false until both are in place, which keeps those
// first calls from touching state() or starting a tick.
RadarMonitorState RadarMonitorController::build(Ref& ref)
{
    m_clock = ref.read(clockProvider);
    m_built = false;
    m_sessionSubscription = ref.listen(
        authControllerProvider.select([](const AuthState& state) {
            const auto* signedIn = std::get_if<AuthAuthenticated>(&state);
            return Session{signedIn != nullptr, signedIn ? signedIn->activeTenantId : std::nullopt};
        }),
        [this](const auto&, const Session& next) { sessionChanged(next); }, FireImmediately::yes);
    m_preferencesSubscription = ref.listen(
        userPreferencesControllerProvider,
        [this](const auto&, const UserPreferencesState& next) {
            const bool ready = preferencesIn(next).has_value();
            // Only the step from not ready to ready counts; later changes to loaded preferences
            // start no tick. If the preferences go away and return, the step happens again.
            const bool becameReady = ready && !m_preferencesReady;
            m_preferencesReady = ready;
            // A start that found the preferences still loading reads once they are in.
            if (m_built && becameReady && state().started)
                runDetached(tick());
        },
        FireImmediately::yes);
    m_built = true;
    return RadarMonitorState{};
}

std::shared_ptr<RadarDeviceStore> RadarMonitorController::store()
{
    return ref().read(radarDeviceStoreProvider);
}

void RadarMonitorController::start()
{
    if (state().started)
        return;
    RadarMonitorState next = state();
    next.started = true;
    setState(next);
    runDetached(startRun());
}

// Loads the stored switches and the day's count, then starts the timer and runs the first tick.
// The session generation and both turn counters are noted before the first wait and compared after
// the last one, so values that became stale meanwhile are not written over newer state.
QCoro::Task<> RadarMonitorController::startRun()
{
    try {
        const std::shared_ptr<RadarDeviceStore> devices = store();
        const quint64 generation = m_sessionGeneration;
        const quint64 enabledTurns = m_enabledTurns;
        const quint64 wifiOnlyTurns = m_wifiOnlyTurns;
        const bool enabled = co_await guarded(orDefault(devices->enabled(), true));
        const bool wifiOnly = co_await guarded(orDefault(devices->wifiOnly(), true));
        const qint64 reads = co_await guarded(orDefault(devices->readsToday(), qint64(0)));
        // A stop() or a change of session during the three reads ends this start before it can set
        // a timer.
        if (!state().started || generation != m_sessionGeneration)
            co_return;
        RadarMonitorState next = state();
        // If the user turned the switch while the store was being read, the counters differ and
        // the user's choice stays. With the counter at 0 before the reads and 1 after them, the
        // stored value is ignored.
        if (m_enabledTurns == enabledTurns)
            next.enabled = enabled;
        if (m_wifiOnlyTurns == wifiOnlyTurns)
            next.wifiOnly = wifiOnly;
        next.readsToday = reads;
        setState(next);
        // Set only once the stored switches are in the state, so the timer's ticks do not go by
        // the built-in defaults.
        m_timer = m_clock->periodic(kTickInterval, [this] { runDetached(tick()); });
        co_await guarded(tick());
    } catch (...) {
        // A tick reports its own outcome; nothing else can fail here.
    }
}

// Leaves m_sessionGeneration alone, which is why a run in progress can still finish after a plain
// stop; sessionChanged() raises it first when the run must end too.
void RadarMonitorController::stop()
{
    m_timer.cancel();
    RadarMonitorState next = state();
    next.started = false;
    next.running = false;
    next.current.reset();
    setState(next);
}

// Needs a signed-in user, an active business, loaded preferences and the pricing permission. The
// permission is looked up at every tick, so one that was withdrawn keeps out the next run.
bool RadarMonitorController::mayRead()
{
    if (!m_session.signedIn || !m_session.tenantId || !m_preferencesReady)
        return false;
    const auto preferences = preferencesIn(ref().read(userPreferencesControllerProvider));
    return preferences && preferences->can(permissions::kPricingManage);
}

QCoro::Task<std::optional<RadarRunSummary>>
RadarMonitorController::tick(std::optional<QStringList> watchIds)
{
    try {
        co_return co_await runTick(std::move(watchIds));
    } catch (...) {
        co_return std::nullopt;
    }
}

// Passes the gates, asks about mobile data if only Wi-Fi is allowed, runs the engine once and
// records the result. A summary comes back only for a run that ended normally; every other way out
// gives nothing and leaves its reason, if there is one, in the state.
QCoro::Task<std::optional<RadarRunSummary>>
RadarMonitorController::runTick(std::optional<QStringList> watchIds)
{
    const RadarMonitorState& now = state();
    // A consentRequired set by an earlier run keeps every tick out until consentAccepted() clears
    // it.
    if (m_inFlight || now.running || !now.started || !now.enabled || now.consentRequired ||
        !mayRead())
        co_return std::nullopt;
    // Held from here: a second tick while this one asks about mobile data must not run.
    m_inFlight = true;
    const quint64 generation = m_sessionGeneration;
    // Lowers the flag on every way out, early returns and exceptions included; a flag left up
    // would keep out all later ticks.
    struct Release
    {
        bool& flag;
        ~Release() { flag = false; }
    } release{m_inFlight};

    if (state().wifiOnly) {
        const RadarMobileDataCheck check = ref().read(radarMobileDataCheckProvider);
        bool mobile = false;
        // A check that throws leaves `mobile` false, so the run goes ahead as on Wi-Fi.
        try {
            mobile = co_await guarded(check());
        } catch (...) {
        }
        // The question was a wait: the session may have changed or stop() may have been called,
        // and no run has begun that would need finishing.
        if (generation != m_sessionGeneration || !state().started)
            co_return std::nullopt;
        if (mobile) {
            RadarMonitorState next = state();
            next.waitingForWifi = true;
            setState(next);
            co_return std::nullopt;
        }
    }

    RadarMonitorState running = state();
    running.running = true;
    running.waitingForWifi = false;
    running.error.reset();
    setState(running);

    const std::shared_ptr<RadarReadingEngine> engine = ref().read(radarReadingEngineProvider);
    const std::shared_ptr<RadarDeviceStore> devices = store();
    // The engine's run may outlast this controller, so both callbacks ask `alive` before they
    // touch any member. In the second one the order of the two conditions matters for the same
    // reason.
    const auto alive = guard();
    std::optional<RadarRunSummary> summary;
    std::optional<PriceRadarException> refused;
    bool failed = false;
    try {
        summary = co_await guarded(engine->runOnce(
            [this, alive](const RadarActivity& activity) {
                if (!alive.expired())
                    onProgress(activity);
            },
            std::move(watchIds),
            [this, alive, generation] {
                return !alive.expired() && generation == m_sessionGeneration;
            }));
    } catch (const RadarRunCancelled&) {
        // Thrown when the session moved on or the controller is gone, so there is no state to
        // write here; sessionChanged() has already cleared `running` through stop().
        co_return std::nullopt;
    } catch (const PriceRadarException& error) {
        refused = error;
    } catch (...) {
        failed = true;
    }
    // Also catches a run that ended or failed by itself after the session changed, before the
    // engine asked again whether it was still wanted.
    if (generation != m_sessionGeneration)
        co_return std::nullopt;

    RadarMonitorState next = state();
    next.running = false;
    next.current.reset();
    if (summary) {
        // The engine has added its reads to the store by now, so the count is fetched from there;
        // if that fails, the count already shown stays.
        const qint64 reads = co_await guarded(orDefault(devices->readsToday(), next.readsToday));
        // Taken afresh after the wait, so that a switch turned meanwhile is not overwritten by the
        // older copy.
        next = state();
        next.running = false;
        next.current.reset();
        next.lastRunAt = m_clock->now();
        next.lastSummary = summary;
        next.readsToday = reads;
        setState(next);
        co_return summary;
    }
    if (refused) {
        // Missing consent is not shown as an error: it sets the flag that holds back further
        // ticks. Any other refusal shows its own message, and ticks go on.
        const bool consent = refused->code() == kPriceRadarConsentRequiredCode;
        next.consentRequired = consent;
        next.error = consent ? std::nullopt : std::optional(refused->message());
    } else if (failed) {
        next.error = kRunFailedText;
    }
    setState(next);
    co_return std::nullopt;
}

// A page being read becomes `current`; any outcome clears it and goes to the front of `recent`.
// With ten entries there, an eleventh pushes out the last, which is the oldest.
void RadarMonitorController::onProgress(const RadarActivity& activity)
{
    RadarMonitorState next = state();
    if (activity.kind == RadarActivityKind::reading) {
        next.current = activity;
    } else {
        next.recent.insert(next.recent.begin(), activity);
        if (next.recent.size() > kMaxRecent)
            next.recent.resize(kMaxRecent);
        next.current.reset();
    }
    setState(next);
}

// The state changes at once and the store is written behind it. Switching off does not end a run
// in progress, it only keeps later ticks out; switching on ticks without waiting for the timer.
void RadarMonitorController::setEnabled(bool value)
{
    ++m_enabledTurns;
    RadarMonitorState next = state();
    next.enabled = value;
    next.error.reset();
    setState(next);
    runDetached(quietly(store()->setEnabled(value)));
    if (value && state().started)
        runDetached(tick());
}

// Starts no tick: the new value, and with it any waitingForWifi still shown, is taken up by the
// next one.
void RadarMonitorController::setWifiOnly(bool value)
{
    ++m_wifiOnlyTurns;
    RadarMonitorState next = state();
    next.wifiOnly = value;
    setState(next);
    runDetached(quietly(store()->setWifiOnly(value)));
}

void RadarMonitorController::consentAccepted()
{
    RadarMonitorState next = state();
    next.consentRequired = false;
    next.error.reset();
    setState(next);
    if (state().started)
        runDetached(tick());
}

// The generation is raised before stop() and start(), so the old run sees that it is unwanted and
// the new start notes the new number. If the old run is still winding down, m_inFlight turns away
// the new start's first tick and a later timer turn does the reading.
void RadarMonitorController::sessionChanged(const Session& next)
{
    const Session previous = m_session;
    m_session = next;
    if (!m_built || previous == next)
        return;
    // Nothing of one business is read or reported while another is active.
    ++m_sessionGeneration;
    const bool wasStarted = state().started;
    stop();
    if (wasStarted && next.signedIn && next.tenantId)
        start();
}

QCoro::Task<bool> isOnMobileData()
{
    co_return false;
}

} // namespace orvane

/*
 * Drives the signed-in side of a QR sign-in as a small state machine held in m_state, with changed
 * telling the view to read it again. start runs create, which starts the timer whose ticks run
 * poll; decide runs send once poll has seen a claim. These coroutines overlap, so they copy m_run
 * before waiting and compare it afterwards to recognise an answer that belongs to an earlier run.
 */
#include "handoff/qr_approve_controller.h"

#include "api/connection_status.h"
#include "handoff/handoff_exception.h"
#include "platform/async/guarded.h"
#include "platform/ui/detached.h"

namespace orvane {

QrApproveController::QrApproveController(QrApproveSource source, Clock& clock,
                                         std::chrono::milliseconds pollInterval, QObject* parent)
    : QObject(parent), m_source(std::move(source)), m_clock(clock), m_pollInterval(pollInterval)
{
}

void QrApproveController::start()
{
    runDetached(create());
}

void QrApproveController::stop()
{
    // Cancelling the timer ends future ticks only; the new run number makes a create or poll
    // already waiting drop its answer, so no timer starts after the stop.
    m_pollTimer.cancel();
    ++m_run;
}

// Emits at once, so device, error or created must be set before the call for listeners to see them
// together with the phase.
void QrApproveController::setPhase(QrApprovePhase phase)
{
    m_state.phase = phase;
    emit changed();
}

QCoro::Task<> QrApproveController::create()
{
    const quint64 run = ++m_run;
    m_pollTimer.cancel();
    m_state = QrApproveState{};
    emit changed();
    std::optional<QrCreated> created;
    std::optional<QString> failure;
    try {
        created = co_await guarded(this, m_source.create());
    } catch (const HandoffException& refused) {
        failure = refused.message();
    } catch (...) {
        failure = hubNoAnswerText();
    }
    if (run != m_run)
        co_return;
    if (!created) {
        m_state.error = failure;
        setPhase(QrApprovePhase::failed);
        co_return;
    }
    // Read before created is moved from on the next line. With 120 seconds the limit is now plus
    // 120, and a tick at exactly that moment still asks because the comparison in poll is strict.
    m_expiresAt = m_clock.now().addSecs(created->expiresIn);
    m_state.created = std::move(created);
    m_pollTimer = m_clock.periodic(m_pollInterval, [this] { runDetached(poll()); });
    setPhase(QrApprovePhase::waiting);
}

QCoro::Task<> QrApproveController::poll()
{
    if (!m_state.created)
        co_return;
    // While a decision is on its way the ticks go on but return here, skipping the expiry check
    // too.
    const bool asking = m_state.phase == QrApprovePhase::waiting ||
                        (m_state.phase == QrApprovePhase::claimed && !m_state.busy);
    if (!asking)
        co_return;
    if (m_expiresAt && m_clock.now() > *m_expiresAt) {
        m_pollTimer.cancel();
        setPhase(QrApprovePhase::expired);
        co_return;
    }
    const quint64 run = m_run;
    std::optional<QrStatus> status;
    try {
        // Ticks do not wait for each other.
        status = co_await guarded(this, m_source.status(m_state.created->code));
    } catch (...) {
        // The next tick asks again, until the code runs out.
    }
    if (!status || run != m_run)
        co_return;
    // Only the step from waiting to claimed records the device, so a repeated claimed answer
    // changes nothing.
    if (status->state == QrState::claimed && m_state.phase == QrApprovePhase::waiting) {
        m_state.device = status->device;
        setPhase(QrApprovePhase::claimed);
    } else if (status->state == QrState::expired && (m_state.phase == QrApprovePhase::waiting ||
                                                     m_state.phase == QrApprovePhase::claimed)) {
        m_pollTimer.cancel();
        setPhase(QrApprovePhase::expired);
    }
}

void QrApproveController::decide(bool approve)
{
    if (!m_state.created || m_state.busy || m_state.phase != QrApprovePhase::claimed)
        return;
    m_state.busy = true;
    emit changed();
    // The code goes by value because a restart resets m_state.created while send may still be
    // waiting.
    runDetached(send(approve, m_state.created->code));
}

QCoro::Task<> QrApproveController::send(bool approve, QString code)
{
    const quint64 run = m_run;
    bool sent = false;
    std::optional<QString> refusal;
    try {
        if (approve)
            co_await guarded(this, m_source.approve(code));
        else
            co_await guarded(this, m_source.deny(code));
        sent = true;
    } catch (const HandoffException& refused) {
        refusal = refused.message();
    } catch (...) {
        // The buttons come back; the text waits for a later expired or failed view.
        m_state.error = hubNoAnswerText();
    }
    m_state.busy = false;
    if (run != m_run) {
        emit changed();
        co_return;
    }
    if (sent) {
        m_pollTimer.cancel();
        setPhase(approve ? QrApprovePhase::done : QrApprovePhase::denied);
    } else if (refusal) {
        m_pollTimer.cancel();
        m_state.error = refusal;
        setPhase(QrApprovePhase::expired);
    } else {
        // Neither sent nor refused: the phase stays claimed and the timer keeps running, so the
        // user can decide again.
        emit changed();
    }
}

} // namespace orvane

/*
 * Takes a typed code through claim, repeated polling and sign-in, with m_state.waiting marking an
 * attempt in progress. submit starts claim, which stores the claim id and deadline and starts the
 * timer; each tick runs poll, which reads the claim until an answer or the deadline ends it. An
 * approval leads to signIn and then signedIn, while failures go through fail, which shows a text
 * and ends the wait.
 */
#include "handoff/qr_claim_controller.h"

#include "api/connection_status.h"
#include "handoff/handoff_exception.h"
#include "platform/async/guarded.h"
#include "platform/ui/detached.h"

namespace orvane {
namespace {

// An empty text counts as absent, so an approval with an empty ticket is treated like one without
// a ticket.
bool isPresent(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

} // namespace

QrClaimController::QrClaimController(QrClaimSource source, Clock& clock,
                                     std::chrono::milliseconds pollInterval, QObject* parent)
    : QObject(parent), m_source(std::move(source)), m_clock(clock), m_pollInterval(pollInterval)
{
}

QrClaimController::~QrClaimController() = default;

void QrClaimController::submit(const QString& code)
{
    if (m_state.waiting)
        return;
    // Five characters are refused here without a request; six go on to the claim.
    if (code.size() < kMinCodeLength) {
        m_state.error = kIncompleteCodeText;
        emit changed();
        return;
    }
    m_state.error.reset();
    // Set before the coroutine starts, so a second submit returns early instead of claiming twice.
    m_state.waiting = true;
    emit changed();
    runDetached(claim(code));
}

void QrClaimController::stop()
{
    m_pollTimer.cancel();
    m_claimId.reset();
}

QCoro::Task<> QrClaimController::claim(QString code)
{
    try {
        std::optional<QString> claimed;
        std::optional<QString> failure;
        try {
            auto claiming = m_source.claim(std::move(code));
            claimed = co_await guarded(this, std::move(claiming));
        } catch (const HandoffException& refused) {
            failure = refused.message();
        } catch (...) {
            failure = hubNoAnswerText();
        }
        if (failure) {
            fail(*failure);
            co_return;
        }
        m_claimId = claimed;
        // Counted from the moment the claim was answered: 130 seconds later a tick still asks, and
        // the first tick after that fails with the expired text.
        m_deadline = m_clock.now().addSecs(kClaimDeadline.count());
        m_pollTimer = m_clock.periodic(m_pollInterval, [this] { runDetached(poll()); });
    } catch (...) {
        fail(hubNoAnswerText());
    }
}

QCoro::Task<> QrClaimController::poll()
{
    try {
        if (!m_claimId)
            co_return;
        if (m_deadline && m_clock.now() > *m_deadline) {
            fail(kExpiredText);
            co_return;
        }
        // A copy, because m_claimId can be reset or replaced during the wait and the answer must
        // be matched to the claim it was asked for.
        const QString claim = *m_claimId;
        std::optional<QrPoll> answer;
        try {
            auto polling = m_source.poll(claim);
            answer = co_await guarded(this, std::move(polling));
        } catch (...) {
            // The next tick asks again, until the deadline.
        }
        if (!answer)
            co_return;
        // Ticks do not wait for each other: an answer for a claim that has ended since (failed,
        // approved already, or replaced by a new one) changes nothing.
        if (!m_state.waiting || m_claimId != claim)
            co_return;
        switch (answer->state) {
        case QrState::approved: {
            m_pollTimer.cancel();
            if (!isPresent(answer->mobile) || !isPresent(answer->ticket)) {
                fail(kIncompleteSignInText);
                co_return;
            }
            // Cleared before the sign-in is awaited: another tick's approved answer then no longer
            // matches, so the ticket is not used a second time. waiting stays true, which keeps
            // submit closed meanwhile.
            m_claimId.reset();
            auto signingIn = m_source.signIn(*answer->mobile, *answer->ticket);
            co_await guarded(this, std::move(signingIn));
            emit signedIn();
            break;
        }
        case QrState::denied:
            fail(kDeniedText);
            break;
        case QrState::expired:
            fail(kExpiredText);
            break;
        case QrState::waiting:
        case QrState::claimed:
            break;
        }
    } catch (...) {
        // Nothing escapes a tick; the deadline still ends the wait.
    }
}

// Clearing waiting is what lets submit accept another code.
void QrClaimController::fail(const QString& text)
{
    m_pollTimer.cancel();
    m_state.waiting = false;
    m_state.error = text;
    emit changed();
}

} // namespace orvane

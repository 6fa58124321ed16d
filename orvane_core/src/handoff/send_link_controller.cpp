/*
 * Runs one link request at a time: send marks the state busy and clears the old error, then run
 * awaits the request and records either a channel or an error before it clears busy. changed is
 * emitted at both ends.
 */
#include "handoff/send_link_controller.h"

#include "api/connection_status.h"
#include "handoff/handoff_exception.h"
#include "platform/async/guarded.h"
#include "platform/ui/detached.h"

namespace orvane {

SendLinkController::SendLinkController(SendLink sendLink, QObject* parent)
    : QObject(parent), m_sendLink(std::move(sendLink))
{
}

void SendLinkController::send(bool sms)
{
    if (m_state.busy)
        return;
    m_state.busy = true;
    m_state.error.reset();
    emit changed();
    runDetached(run(sms));
}

QCoro::Task<> SendLinkController::run(bool sms)
{
    try {
        const std::optional<QString> used = co_await guarded(this, m_sendLink(sms));
        // A channel named by the answer wins; without one, the requested kind is recorded, so
        // send(true) gives "sms".
        m_state.channel = used ? *used : (sms ? kSms : kBale);
    } catch (const HandoffException& refused) {
        m_state.error = refused.message();
    } catch (...) {
        m_state.error = hubNoAnswerText();
    }
    m_state.busy = false;
    emit changed();
}

} // namespace orvane

/*
 * Drives one card payment from creating the request to a finished phase. start() stores the
 * created request through apply(), then follow() sets up the poll timer and, where possible, a
 * socket; both merely trigger refresh(), so the state comes from reading the request and not from
 * the event. apply() maps the status to a phase and set() stops the timer and socket once that
 * phase is finished. The coroutines may run detached, so they keep their exceptions in, and flags
 * on the object stop reads and cancels from overlapping.
 */
#include "pos_remote/pos_remote_flow.h"

#include "api/idempotency.h"
#include "platform/async/guarded.h"
#include "platform/time/clock.h"
#include "platform/ui/detached.h"
#include "pos_remote/pos_remote_channel.h"
#include "pos_remote/pos_remote_repository.h"

#include <QRegularExpression>
#include <QUrl>

#include <utility>

namespace orvane {

namespace {

QCoro::Task<> closeSocket(std::shared_ptr<PusherSocket> socket)
{
    // Holds the socket until its closing handshake is over; close() never fails.
    co_await socket->close();
}

// For a status not listed here runHere leaves the flow's message alone and relies on the read that
// follows.
bool carriesUserMessage(const QString& runStatus)
{
    return runStatus == u"busy" || runStatus == u"closed" || runStatus == u"error";
}

} // namespace

bool isFinishedPosPhase(PosFlowPhase phase)
{
    // No default label, so a compiler can warn when a new phase is not sorted into one of the two
    // groups.
    switch (phase) {
    case PosFlowPhase::starting:
    case PosFlowPhase::waitingTerminal:
    case PosFlowPhase::waitingCard:
        return false;
    case PosFlowPhase::paid:
    case PosFlowPhase::failed:
    case PosFlowPhase::cancelled:
    case PosFlowPhase::expired:
    case PosFlowPhase::unresolved:
    case PosFlowPhase::error:
        return true;
    }
    return false;
}

PosFlowPhase posFlowPhaseOf(PosRequestStatus status)
{
    switch (status) {
    case PosRequestStatus::pending:
    case PosRequestStatus::delivered:
        return PosFlowPhase::waitingTerminal;
    case PosRequestStatus::inProgress:
        return PosFlowPhase::waitingCard;
    case PosRequestStatus::paid:
        return PosFlowPhase::paid;
    case PosRequestStatus::failed:
        return PosFlowPhase::failed;
    case PosRequestStatus::cancelled:
        return PosFlowPhase::cancelled;
    case PosRequestStatus::expired:
        return PosFlowPhase::expired;
    case PosRequestStatus::unresolved:
    case PosRequestStatus::dismissed:
        return PosFlowPhase::unresolved;
    }
    // Reached only by a value outside the enumerators; it keeps the flow waiting rather than
    // ending it.
    return PosFlowPhase::waitingTerminal;
}

// "17" gives "private-pos-request.17"; an empty id, "a.b" or an id of 65 characters gives nothing.
std::optional<QString> posRequestChannel(const QString& requestId)
{
    // Anchored at the very end: "$" would also match before a final line break.
    static const QRegularExpression safeId(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]{1,64}")));
    if (!safeId.match(requestId).hasMatch())
        return std::nullopt;
    return QStringLiteral("private-pos-request.") +
           QString::fromLatin1(QUrl::toPercentEncoding(requestId));
}

PosRemoteFlow::PosRemoteFlow(Setup setup, Clock& clock, QObject* parent)
    : QObject(parent), m_setup(std::move(setup)), m_clock(clock)
{
    // The default factory captures the clock by reference, as m_clock does, so the clock must
    // outlive the flow and the sockets made here.
    if (!m_setup.socketFactory)
        m_setup.socketFactory = [&clock](const PosRealtimeConfig& config,
                                         PusherSocket::Authorize authorize) {
            return std::make_shared<PusherSocket>(config, std::move(authorize), clock);
        };
}

PosRemoteFlow::~PosRemoteFlow()
{
    // The closing coroutine owns the socket and does not use the flow, so the handshake may go on
    // after the flow is gone.
    stopFollowing();
}

bool PosRemoteFlow::canCancel() const
{
    return m_request && m_request->canCancel && !isFinished();
}

QCoro::Task<> PosRemoteFlow::start()
{
    if (m_started)
        co_return;
    // Set before the first await: a second call made while the request is being created must not
    // create another payment.
    m_started = true;
    std::optional<PosPaymentRequest> created;
    std::optional<QString> failure;
    try {
        // The local copy keeps the repository alive in the coroutine across the await,
        // independently of m_setup.
        const std::shared_ptr<PosRemoteRepository> repository = m_setup.repository;
        created =
            co_await guarded(this, repository->createRequest(m_setup.invoiceId, m_setup.terminalId,
                                                             m_setup.claim, newIdempotencyKey()));
    } catch (const PosRemoteException& refused) {
        failure = refused.message();
    } catch (...) {
        failure = kOfflineText;
    }
    try {
        if (!created) {
            m_message = failure;
            set(PosFlowPhase::error);
            co_return;
        }
        // Has to come before follow(), which reads the id from m_request.
        apply(*created);
        // dispose() may have run during the await; going on would start a timer and a socket after
        // following had been stopped.
        if (m_disposed || isFinished())
            co_return;
        follow();
        if (m_setup.claim)
            runDetached(runHere(created->id));
    } catch (...) {
        // Started with nobody awaiting it: nothing may escape.
    }
}

void PosRemoteFlow::follow()
{
    if (m_setup.realtime) {
        // An id that cannot name its channel safely is followed by the poll alone.
        if (const std::optional<QString> channel = posRequestChannel(m_request->id)) {
            const std::shared_ptr<PosRemoteRepository> repository = m_setup.repository;
            // The authorizer captures the repository and not the flow, so signing a channel does
            // not depend on the flow's lifetime.
            m_socket = m_setup.socketFactory(
                *m_setup.realtime, [repository](QString socketId, QString name) {
                    return repository->realtimeAuth(std::move(socketId), std::move(name));
                });
            // A factory may return null; the poll then follows the request alone.
            if (m_socket)
                m_socket->listen(*channel, [this] { runDetached(refresh()); });
        }
    }
    // Runs beside the socket too: the default socket does not reconnect, so after a lost
    // connection the poll still brings the result.
    m_pollTimer = m_clock.periodic(kPollInterval, [this] { runDetached(refresh()); });
}

void PosRemoteFlow::stopFollowing()
{
    m_pollTimer.cancel();
    // Emptying m_socket first makes repeated calls harmless: a finished phase, dispose() and the
    // destructor may each come here, but the socket is closed once.
    if (std::shared_ptr<PusherSocket> socket = std::exchange(m_socket, nullptr))
        runDetached(closeSocket(std::move(socket)));
}

QCoro::Task<> PosRemoteFlow::refresh()
{
    // A tick and a socket event can come close together; the second is dropped while the first
    // read is in flight.
    if (!m_request || m_refreshing || isFinished() || m_disposed)
        co_return;
    m_refreshing = true;
    std::optional<PosPaymentRequest> latest;
    try {
        const std::shared_ptr<PosRemoteRepository> repository = m_setup.repository;
        latest = co_await guarded(this, repository->getRequest(m_request->id));
    } catch (...) {
        // The next tick or event reads again.
    }
    // Reached after a failed read as well; left set, the flag would block all later reads.
    m_refreshing = false;
    try {
        // A cancel answered meanwhile finished the flow with a newer state than this read.
        if (latest && !isFinished())
            apply(*latest);
    } catch (...) {
        // Ticks and events start reads with nobody awaiting them: nothing may escape.
    }
}

QCoro::Task<> PosRemoteFlow::cancel()
{
    if (!canCancel() || m_cancelling)
        co_return;
    m_cancelling = true;
    std::optional<PosPaymentRequest> answer;
    std::optional<QString> refused;
    try {
        const std::shared_ptr<PosRemoteRepository> repository = m_setup.repository;
        answer = co_await guarded(this, repository->cancel(m_request->id));
    } catch (const PosRemoteException& failure) {
        refused = failure.message();
    } catch (...) {
    }
    m_cancelling = false;
    try {
        if (answer) {
            // The phase follows the status in the answer; it is not assumed to be cancelled.
            apply(*answer);
            co_return;
        }
        if (refused) {
            m_message = *refused;
            notify();
            // A refusal changes only the message, so the actual state is read now instead of at
            // the next tick.
            runDetached(refresh());
            co_return;
        }
        // Neither an answer nor a refusal: the phase stays, the poll goes on, and the user may try
        // again.
        m_message = kCancelFailedText;
        notify();
    } catch (...) {
        // Started from a click with nobody awaiting it: nothing may escape.
    }
}

void PosRemoteFlow::dispose()
{
    // Set first, so that notify() is already silent for whatever arrives later.
    m_disposed = true;
    stopFollowing();
}

QCoro::Task<> PosRemoteFlow::runHere(QString requestId)
{
    try {
        const std::shared_ptr<const PosRemoteChannel> channel = m_setup.terminalChannel;
        if (!channel)
            co_return;
        const PosRunResult result = co_await guarded(this, channel->runRequest(requestId));
        if (m_disposed)
            co_return;
        if (carriesUserMessage(result.status)) {
            m_message = result.message;
            notify();
        }
        runDetached(refresh());
    } catch (...) {
        // The terminal side never fails; the poll follows the request regardless.
    }
}

void PosRemoteFlow::apply(const PosPaymentRequest& request)
{
    m_request = request;
    // A request without a failure message keeps the earlier text, such as one set by runHere or a
    // refused cancel.
    if (request.failureMessage)
        m_message = request.failureMessage;
    set(posFlowPhaseOf(request.status));
}

void PosRemoteFlow::set(PosFlowPhase phase)
{
    m_phase = phase;
    // isFinished() reads m_phase, so the phase is assigned first; listeners are told last and find
    // following already stopped.
    if (isFinished())
        stopFollowing();
    notify();
}

void PosRemoteFlow::notify()
{
    if (!m_disposed)
        emit changed();
}

} // namespace orvane

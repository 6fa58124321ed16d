/*
 * Tracks from the outcome of requests whether the server can be reached, and picks the text for a
 * failure. The interceptor reports through its two callbacks; the controller holds the state and,
 * while it is unreachable, runs a timer that probes. build must run before reportUnreachable,
 * since it supplies the clock the timer comes from.
 */
#include "api/connection_status.h"

namespace orvane {

bool isConnectionError(const HttpFailure& failure)
{
    // An answer of any status, even a 500, proves the connection worked, so it is ruled out before
    // the kind is looked at.
    if (failure.response())
        return false;
    switch (failure.kind()) {
    case HttpFailureKind::connectionError:
    case HttpFailureKind::connectTimeout:
    case HttpFailureKind::sendTimeout:
    case HttpFailureKind::receiveTimeout:
        return true;
    default:
        return false;
    }
}

QString connectionFallbackText()
{
    return QStringLiteral(
        "اتصال به سرور برقرار نشد. اینترنت را بررسی کنید و دوباره تلاش کنید؛ "
        "اطلاعاتی که وارد کرده‌اید سر جایش می‌ماند.");
}

QString genericFallbackText()
{
    return QStringLiteral(
        "خطای غیرمنتظره‌ای رخ داد. لطفاً دوباره تلاش کنید.");
}

QString hubNoAnswerText()
{
    return QStringLiteral("خطا در برقراری ارتباط با سرور.");
}

QString apiFallbackMessage(const HttpFailure& failure)
{
    return isConnectionError(failure) ? connectionFallbackText() : genericFallbackText();
}

ConnectionStatusController::ConnectionStatusController(Reads reads,
                                                       std::chrono::milliseconds recheckInterval)
    : m_reads(std::move(reads)), m_recheckInterval(recheckInterval)
{
}

bool ConnectionStatusController::build(Ref& ref)
{
    m_clock = m_reads.clock(ref);
    // The state starts as reachable until a report says otherwise.
    return true;
}

void ConnectionStatusController::reportUnreachable()
{
    setState(false);
    // A running timer is kept, so failures 5 seconds apart do not shift the beat of the 15-second
    // default.
    if (m_timer.isActive())
        return;
    m_timer = m_clock->periodic(m_recheckInterval, [this] { recheck(); });
}

void ConnectionStatusController::reportReachable()
{
    m_timer.cancel();
    setState(true);
}

QCoro::Task<> ConnectionStatusController::recheck()
{
    // Requests have no time-out of their own, so a probe may outlast the interval; ticks that come
    // meanwhile are dropped.
    if (m_probeInFlight)
        co_return;
    m_probeInFlight = true;
    try {
        const ConnectionProbe probe = m_reads.probe(ref());
        co_await guarded(probe());
    } catch (...) {
        // The interceptor has already recorded what the probe found.
    }
    // The catch-all above lets a failed probe get here too; a flag left set would block later
    // probes.
    m_probeInFlight = false;
}

ConnectionStatusInterceptor::ConnectionStatusInterceptor(std::function<void()> reportReachable,
                                                         std::function<void()> reportUnreachable)
    : m_reportReachable(std::move(reportReachable)),
      m_reportUnreachable(std::move(reportUnreachable))
{
}

QCoro::Task<HttpResponse> ConnectionStatusInterceptor::onResponse(HttpResponse response)
{
    m_reportReachable();
    co_return response;
}

QCoro::Task<ErrorOutcome> ConnectionStatusInterceptor::onError(HttpFailure failure)
{
    // A failure with neither a response nor a connection error says nothing about the server, so
    // the state stays as it was.
    if (failure.response())
        m_reportReachable();
    else if (isConnectionError(failure))
        m_reportUnreachable();
    co_return failure;
}

} // namespace orvane

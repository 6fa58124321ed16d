/*
 * Turns a failed request into another try: onError checks that the request may be repeated, that
 * tries remain and that the failure can pass, then waits and hands a copy to the resend function.
 * The attempt count and the last due time travel in the request's marks, not in the interceptor,
 * so a re-sent request that fails again brings its own history along. A failure that gets no retry
 * is returned as it came.
 */
#include "api/retry_on_unavailable_interceptor.h"

#include "platform/http/json.h"

#include "api/idempotency.h"

#include <algorithm>

namespace orvane {

namespace {

int attemptOf(const HttpRequest& request)
{
    // A missing or non-integer mark counts as attempt 0, a request not yet retried.
    const auto it = request.marks->find(kRetryAttemptMark);
    return it != request.marks->end() && it->is_number_integer() ? it->get<int>() : 0;
}

std::optional<qint64> previousDueOf(const HttpRequest& request)
{
    const auto it = request.marks->find(kRetryDueMark);
    if (it == request.marks->end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<qint64>();
}

// A whole number of seconds, 0 or more; anything else (a date, a sign, a fraction) is absent.
std::optional<std::chrono::milliseconds> retryAfter(const HttpFailure& failure)
{
    if (!failure.response())
        return std::nullopt;
    const auto value = failure.response()->headers.value(QStringLiteral("retry-after"));
    if (!value)
        return std::nullopt;
    const QString text = value->trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Checked by hand because toLongLong would also accept a sign.
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    // Anything with more digits than a few is far above the cap; avoid overflowing.
    const qint64 seconds = text.size() > 6 ? 1'000'000 : text.toLongLong();
    return std::chrono::milliseconds(seconds * 1000);
}

} // namespace

RetryOnUnavailableInterceptor::RetryOnUnavailableInterceptor(HttpClient::Sender resend, Wait wait,
                                                             Now now)
    : m_resend(std::move(resend)), m_wait(std::move(wait)), m_now(std::move(now))
{
}

bool RetryOnUnavailableInterceptor::isRepeatable(const HttpRequest& request)
{
    if (request.method.toUpper() == u"GET")
        return true;
    return isWriteMethod(request.method) && request.headers.contains(kIdempotencyKeyHeader) &&
           !request.isMultipart();
}

bool RetryOnUnavailableInterceptor::isRetryable(const HttpFailure& failure)
{
    if (const auto& response = failure.response()) {
        if (response->status == 503)
            return true;
        // A conflict is repeated only for a write with a key; on a GET the failure's kind below
        // decides.
        if (response->status == 409) {
            const HttpRequest& request = failure.request();
            return isWriteMethod(request.method) && isRepeatable(request);
        }
    }
    switch (failure.kind()) {
    case HttpFailureKind::connectionError:
    case HttpFailureKind::connectTimeout:
    case HttpFailureKind::receiveTimeout:
        return true;
    default:
        return false;
    }
}

std::chrono::milliseconds RetryOnUnavailableInterceptor::delayFor(const HttpFailure& failure,
                                                                  int attempt)
{
    // The server's delay wins but is capped: 30 seconds becomes 5000 ms. Without one, the waits
    // are 600 ms, then 1200 ms.
    if (const auto serverDelay = retryAfter(failure))
        return std::min(*serverDelay, kMaxDelay);
    return kBaseDelay * (attempt + 1);
}

std::chrono::milliseconds
RetryOnUnavailableInterceptor::remainingWait(std::chrono::milliseconds delay,
                                             std::optional<qint64> previousDue, qint64 now)
{
    if (!previousDue)
        return delay;
    // First retry due at 600, failed at 1000, next delay 1200: 600 + 1200 - 1000 leaves 800 ms.
    // Failing at 2000 gives -200, clamped to 0; a clock set back cannot stretch the wait past the
    // delay.
    const qint64 left = *previousDue + delay.count() - now;
    return std::clamp(std::chrono::milliseconds(left), std::chrono::milliseconds(0), delay);
}

QCoro::Task<ErrorOutcome> RetryOnUnavailableInterceptor::onError(HttpFailure failure)
{
    const int attempt = attemptOf(failure.request());
    if (!isRepeatable(failure.request()) || attempt >= kMaxRetries || !isRetryable(failure))
        co_return failure;

    HttpRequest again = failure.request();
    (*again.marks)[kRetryAttemptMark] = attempt + 1;
    auto delay = delayFor(failure, attempt);
    const QDateTime now = m_now ? m_now() : QDateTime();
    if (now.isValid()) {
        const qint64 nowMs = now.toMSecsSinceEpoch();
        // The previous due time must be read before the mark is overwritten with the new one.
        delay = remainingWait(delay, previousDueOf(again), nowMs);
        (*again.marks)[kRetryDueMark] = nowMs + delay.count();
    }
    if (delay.count() > 0)
        co_await m_wait(delay);
    try {
        co_return co_await m_resend(std::move(again));
    } catch (const HttpFailure& retryFailure) {
        // A failed re-send becomes this call's outcome instead of an exception; other exception
        // types still propagate.
        co_return retryFailure;
    }
}

} // namespace orvane

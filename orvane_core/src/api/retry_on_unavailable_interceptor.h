#pragma once

#include "platform/http/http_client.h"
#include "platform/http/interceptor.h"

#include <QDateTime>

#include <chrono>
#include <functional>
#include <optional>

namespace orvane {

inline constexpr const char* kRetryAttemptMark = "retryOnUnavailableAttempt";
// When the last retry was due, in milliseconds since the epoch on the interceptor's clock.
inline constexpr const char* kRetryDueMark = "retryOnUnavailableDue";

// Repeats a request the server could not serve (503, a 409 on a keyed write, no connection),
// at most twice, with the same idempotency key, waiting Retry-After or a growing delay.
//
// The retries of one request keep to one schedule: each is due its delay after the one before
// was due. A re-send that took its time to fail (or a clock that moved on meanwhile) shortens the
// next wait instead of adding to it, so a request that keeps failing settles within the sum of
// its delays on the clock, whatever the network took.
class RetryOnUnavailableInterceptor final : public Interceptor
{
public:
    using Wait = std::function<QCoro::Task<>(std::chrono::milliseconds)>;
    // The clock the waits run on; an invalid reading (or none given) waits each delay in full.
    using Now = std::function<QDateTime()>;

    static constexpr int kMaxRetries = 2;
    static constexpr std::chrono::milliseconds kBaseDelay{600};
    static constexpr std::chrono::milliseconds kMaxDelay{5'000};

    RetryOnUnavailableInterceptor(HttpClient::Sender resend, Wait wait, Now now = {});

    QCoro::Task<ErrorOutcome> onError(HttpFailure failure) override;

    // A GET, or a write that carries a key and is not a multipart upload.
    static bool isRepeatable(const HttpRequest& request);
    static bool isRetryable(const HttpFailure& failure);
    // Attempt 0 comes before the first retry.
    static std::chrono::milliseconds delayFor(const HttpFailure& failure, int attempt);
    // What is left of `delay` at `now` when the retry before was due at `previousDue` (nothing
    // for the first retry): never below zero, never above the delay itself.
    static std::chrono::milliseconds remainingWait(std::chrono::milliseconds delay,
                                                   std::optional<qint64> previousDue, qint64 now);

private:
    HttpClient::Sender m_resend;
    Wait m_wait;
    Now m_now;
};

} // namespace orvane

#pragma once

#include "platform/http/http_client.h"
#include "platform/http/interceptor.h"

#include <chrono>
#include <functional>

namespace orvane {

inline constexpr const char* kRetryAttemptMark = "retryOnUnavailableAttempt";

// Repeats a request the server could not serve (503, a 409 on a keyed write, no connection),
// at most twice, with the same idempotency key, waiting Retry-After or a growing delay.
class RetryOnUnavailableInterceptor final : public Interceptor
{
public:
    using Wait = std::function<QCoro::Task<>(std::chrono::milliseconds)>;

    static constexpr int kMaxRetries = 2;
    static constexpr std::chrono::milliseconds kBaseDelay{600};
    static constexpr std::chrono::milliseconds kMaxDelay{5'000};

    RetryOnUnavailableInterceptor(HttpClient::Sender resend, Wait wait);

    QCoro::Task<ErrorOutcome> onError(HttpFailure failure) override;

    // A GET, or a write that carries a key and is not a multipart upload.
    static bool isRepeatable(const HttpRequest& request);
    static bool isRetryable(const HttpFailure& failure);
    // Attempt 0 comes before the first retry.
    static std::chrono::milliseconds delayFor(const HttpFailure& failure, int attempt);

private:
    HttpClient::Sender m_resend;
    Wait m_wait;
};

} // namespace orvane

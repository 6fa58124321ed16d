/*
 * Checks the rules by which a failed request is sent again and how long the wait before it lasts,
 * with no network and no real waiting. Requests and failures are built by three small helpers and
 * handed straight to functions of the interceptor. The tests follow the path of a retry: may the
 * request be repeated, is its failure worth another try, what delay applies, and how much of that
 * delay is left. The times are plain numbers passed in, so the results do not depend on a running
 * clock.
 */
#include "api/idempotency.h"
#include "api/retry_on_unavailable_interceptor.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using std::chrono::milliseconds;
using Retry = RetryOnUnavailableInterceptor;

HttpRequest requestOf(const char* method, bool keyed = false, bool multipart = false)
{
    HttpRequest request;
    request.method = QString::fromLatin1(method);
    request.path = QStringLiteral("/api/x");
    if (keyed)
        request.headers.set(kIdempotencyKeyHeader, QStringLiteral("0123456789abcdef"));
    if (multipart)
        request.body = MultipartBody{};
    return request;
}

HttpFailure answered(HttpRequest request, int status, std::optional<QString> retryAfter = {})
{
    HttpResponse response;
    response.status = status;
    response.request = request;
    if (retryAfter)
        response.headers.set(QStringLiteral("Retry-After"), *retryAfter);
    return HttpFailure(request, response, HttpFailureKind::badResponse, QStringLiteral("status"));
}

HttpFailure unanswered(HttpRequest request, HttpFailureKind kind)
{
    return HttpFailure(request, std::nullopt, kind, QStringLiteral("no answer"));
}

// The method name is matched without regard to case. PATCH needs an idempotency key, and a
// multipart body rules out a repeat even with a key. HEAD is refused as well, though it is a
// read-only method.
TEST(RetryRules, WhichRequestsMayBeRepeated)
{
    EXPECT_TRUE(Retry::isRepeatable(requestOf("get")));
    EXPECT_TRUE(Retry::isRepeatable(requestOf("PATCH", true)));
    EXPECT_FALSE(Retry::isRepeatable(requestOf("PATCH", false)));
    EXPECT_FALSE(Retry::isRepeatable(requestOf("POST", true, true))) << "multipart never repeats";
    EXPECT_FALSE(Retry::isRepeatable(requestOf("HEAD")));
}

// A 409 is retryable for the keyed PATCH and not for the GET, which carries no key. A time-out
// while connecting or receiving is retried, one while sending is not.
TEST(RetryRules, WhichFailuresAreRetryable)
{
    struct Case
    {
        const char* name;
        HttpFailure failure;
        bool retryable;
    };
    const Case cases[] = {
        {"503", answered(requestOf("GET"), 503), true},
        {"409 on GET", answered(requestOf("GET"), 409), false},
        {"409 on keyed PATCH", answered(requestOf("PATCH", true), 409), true},
        {"409 on keyed multipart", answered(requestOf("POST", true, true), 409), false},
        {"500", answered(requestOf("GET"), 500), false},
        {"502", answered(requestOf("GET"), 502), false},
        {"connection error", unanswered(requestOf("GET"), HttpFailureKind::connectionError), true},
        {"connect time-out", unanswered(requestOf("GET"), HttpFailureKind::connectTimeout), true},
        {"receive time-out", unanswered(requestOf("GET"), HttpFailureKind::receiveTimeout), true},
        {"send time-out", unanswered(requestOf("GET"), HttpFailureKind::sendTimeout), false},
        {"cancelled", unanswered(requestOf("GET"), HttpFailureKind::cancelled), false},
        {"bad certificate", unanswered(requestOf("GET"), HttpFailureKind::badCertificate), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Retry::isRetryable(c.failure), c.retryable) << c.name;
}

// Without a usable header the delay doubles: 600 ms, then 1200 ms. A whole number of seconds
// replaces it whatever the attempt, capped at 5000 ms, and a number too long for 64 bits meets the
// same cap. A sign, a fraction or a date makes the header unusable, so "+2" on attempt 1 gives
// 1200 ms, not 2000.
TEST(RetryRules, DelayFollowsRetryAfterOrGrows)
{
    struct Case
    {
        std::optional<QString> retryAfter;
        int attempt;
        milliseconds delay;
    };
    const Case cases[] = {
        {std::nullopt, 0, milliseconds(600)},
        {std::nullopt, 1, milliseconds(1200)},
        {QStringLiteral("3"), 0, milliseconds(3000)},
        {QStringLiteral("3"), 1, milliseconds(3000)},
        {QStringLiteral("10"), 0, milliseconds(5000)},
        {QStringLiteral("99999999999999999999"), 0, milliseconds(5000)},
        {QStringLiteral("0"), 0, milliseconds(0)},
        {QStringLiteral("-1"), 0, milliseconds(600)},
        {QStringLiteral("+2"), 1, milliseconds(1200)},
        {QStringLiteral("1.5"), 0, milliseconds(600)},
        {QStringLiteral("Wed, 21 Oct 2015 07:28:00 GMT"), 1, milliseconds(1200)},
        {QStringLiteral(""), 0, milliseconds(600)},
    };
    for (const auto& c : cases) {
        const auto failure = answered(requestOf("GET"), 503, c.retryAfter);
        EXPECT_EQ(Retry::delayFor(failure, c.attempt), c.delay)
            << c.retryAfter.value_or(QStringLiteral("<none>")).toStdString() << " attempt "
            << c.attempt;
    }
    // A failure without any answer has no Retry-After.
    EXPECT_EQ(Retry::delayFor(unanswered(requestOf("GET"), HttpFailureKind::connectionError), 1),
              milliseconds(1200));
}

// Each retry is due its delay after the one before was due; the wait is what is left of it.
TEST(RetryRules, AWaitIsWhatIsLeftOfItsDelayAfterTheRetryBefore)
{
    struct Case
    {
        const char* name;
        milliseconds delay;
        std::optional<qint64> previousDue;
        qint64 now;
        milliseconds wait;
    };
    // The due time is previousDue plus delay: 10600 + 1200 = 11800, so at 11000 there are 800 ms
    // left. The result stays between zero and the delay, so a clock set back to 5000 gives 1200
    // and not 6800.
    const Case cases[] = {
        {"first retry", milliseconds(600), std::nullopt, 10'000, milliseconds(600)},
        {"re-send failed at once", milliseconds(1200), 10'600, 10'600, milliseconds(1200)},
        {"re-send took 400 ms", milliseconds(1200), 10'600, 11'000, milliseconds(800)},
        {"re-send took the whole delay", milliseconds(1200), 10'600, 11'800, milliseconds(0)},
        {"long past", milliseconds(1200), 10'600, 99'000, milliseconds(0)},
        {"clock set back", milliseconds(1200), 10'600, 5'000, milliseconds(1200)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Retry::remainingWait(c.delay, c.previousDue, c.now), c.wait) << c.name;
}

} // namespace
} // namespace orvane

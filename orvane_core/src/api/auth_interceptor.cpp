/*
 * Adds the session's token to outgoing requests and answers a 401 by renewing the session and
 * sending the request again. The token is read anew for every request, so a replay that passes
 * through onRequest picks up the renewed one. SharedTokenRefresh wraps a refresher so that
 * overlapping callers get the answer of one run.
 */
#include "api/auth_interceptor.h"

#include "platform/http/json.h"

namespace orvane {

namespace {

const QString kTokenPath = QStringLiteral("/oauth/token");

bool markSet(const HttpRequest& request, const char* mark)
{
    const auto it = request.marks->find(mark);
    return it != request.marks->end() && it->is_boolean() && it->get<bool>();
}

} // namespace

AuthInterceptor::AuthInterceptor(HttpClient::Sender resend, TokenReader readToken,
                                 TokenRefresher refresh)
    : m_resend(std::move(resend)), m_readToken(std::move(readToken)), m_refresh(std::move(refresh))
{
}

QCoro::Task<HttpRequest> AuthInterceptor::onRequest(HttpRequest request)
{
    const std::optional<QString> token = co_await m_readToken();
    if (token)
        request.headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + *token);
    co_return request;
}

QCoro::Task<ErrorOutcome> AuthInterceptor::onError(HttpFailure failure)
{
    const auto& response = failure.response();
    // The token path is left out because renewing in answer to a failed token request could start
    // another such request.
    if (!response || response->status != 401 || markSet(failure.request(), kAuthRetriedMark) ||
        failure.request().path == kTokenPath) {
        co_return failure;
    }
    const bool renewed = co_await m_refresh();
    if (!renewed)
        co_return failure;

    // The mark must be set before the resend: a second 401 then stops at the check above instead
    // of starting another renewal.
    HttpRequest replay = failure.request();
    (*replay.marks)[kAuthRetriedMark] = true;
    try {
        co_return co_await m_resend(std::move(replay));
    } catch (const HttpFailure& replayFailure) {
        // The replay's own failure replaces the first 401, so the caller sees the latest reason.
        co_return replayFailure;
    }
}

SharedTokenRefresh::SharedTokenRefresh(TokenRefresher refresh) : m_refresh(std::move(refresh)) {}

QCoro::Task<bool> SharedTokenRefresh::operator()()
{
    // A refresh that throws counts as one that did not renew.
    return m_flight.run([refresh = m_refresh]() -> QCoro::Task<bool> {
        try {
            co_return co_await refresh();
        } catch (...) {
            // With false in place of the exception, an AuthInterceptor using this refresher hands
            // its caller the original 401.
            co_return false;
        }
    });
}

int SharedTokenRefresh::callersOfRunningRefresh() const
{
    return m_flight.callers();
}

} // namespace orvane

#pragma once

#include "api/api_hooks.h"
#include "platform/async/single_flight.h"
#include "platform/http/http_client.h"
#include "platform/http/interceptor.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orvane {

inline constexpr const char* kAuthRetriedMark = "authInterceptorRetried";

// Puts the bearer token on every request; on a 401 renews the session once and replays the
// request once through the whole chain.
class AuthInterceptor final : public Interceptor
{
public:
    AuthInterceptor(HttpClient::Sender resend, TokenReader readToken, TokenRefresher refresh);

    QCoro::Task<HttpRequest> onRequest(HttpRequest request) override;
    QCoro::Task<ErrorOutcome> onError(HttpFailure failure) override;

private:
    HttpClient::Sender m_resend;
    TokenReader m_readToken;
    TokenRefresher m_refresh;
};

// Runs one refresh at a time: callers that arrive while one runs wait for it and share its
// answer, so a refresh token already exchanged is never sent again (the server would reject it
// and the rejection would wipe the session the first refresh just stored).
class SharedTokenRefresh final
{
public:
    explicit SharedTokenRefresh(TokenRefresher refresh);
    SharedTokenRefresh(const SharedTokenRefresh&) = delete;
    SharedTokenRefresh& operator=(const SharedTokenRefresh&) = delete;

    QCoro::Task<bool> operator()();
    // How many callers share the refresh that is running now (0 when none runs).
    int callersOfRunningRefresh() const;

private:
    TokenRefresher m_refresh;
    SingleFlight<bool> m_flight;
};

} // namespace orvane

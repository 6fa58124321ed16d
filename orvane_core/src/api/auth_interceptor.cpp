#include "api/auth_interceptor.h"

#include "platform/http/json.h"

#include <QCoro/QCoroSignal>

namespace orvane {

namespace {

const QString kTokenPath = QStringLiteral("/oauth/token");

bool markSet(const HttpRequest& request, const char* mark)
{
    const auto it = request.marks->find(mark);
    return it != request.marks->end() && it->is_boolean() && it->get<bool>();
}

} // namespace

AuthInterceptor::AuthInterceptor(HttpClient::Sender resend, TokenReader readToken, TokenRefresher refresh)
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
    if (!response || response->status != 401 || markSet(failure.request(), kAuthRetriedMark)
        || failure.request().path == kTokenPath) {
        co_return failure;
    }
    const bool renewed = co_await m_refresh();
    if (!renewed)
        co_return failure;

    HttpRequest replay = failure.request();
    (*replay.marks)[kAuthRetriedMark] = true;
    try {
        co_return co_await m_resend(std::move(replay));
    } catch (const HttpFailure& replayFailure) {
        co_return replayFailure;
    }
}

struct SharedTokenRefresh::Flight
{
    detail::FlightSignal signal;
    bool done = false;
    bool renewed = false;
    int callers = 0;
    std::shared_ptr<Flight>* owner = nullptr; // the slot to clear when it ends
};

SharedTokenRefresh::SharedTokenRefresh(TokenRefresher refresh) : m_refresh(std::move(refresh)) {}

SharedTokenRefresh::~SharedTokenRefresh()
{
    if (m_flight)
        m_flight->owner = nullptr;
}

QCoro::Task<bool> SharedTokenRefresh::operator()()
{
    auto flight = m_flight;
    if (!flight) {
        flight = std::make_shared<Flight>();
        flight->owner = &m_flight;
        m_flight = flight;
        run(m_refresh, flight);
    }
    ++flight->callers;
    if (!flight->done)
        co_await qCoro(&flight->signal, &detail::FlightSignal::finished);
    co_return flight->renewed;
}

int SharedTokenRefresh::callersOfRunningRefresh() const
{
    return m_flight ? m_flight->callers : 0;
}

QCoro::Task<> SharedTokenRefresh::run(TokenRefresher refresh, std::shared_ptr<Flight> flight)
{
    bool renewed = false;
    try {
        renewed = co_await refresh();
    } catch (...) {
        renewed = false;
    }
    flight->done = true;
    flight->renewed = renewed;
    if (flight->owner && *flight->owner == flight)
        flight->owner->reset();
    Q_EMIT flight->signal.finished();
}

} // namespace orvane

#pragma once

#include "platform/http/http_types.h"
#include "platform/http/interceptor.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace orvane {

// A request's answer, or how it failed after the error steps.
using HttpOutcome = std::variant<HttpResponse, HttpFailure>;

struct HttpClientOptions
{
    // May be empty: paths are then absolute URLs.
    QString baseUrl;
    // None by default: wait as long as the platform lets it. Connect = until the request is
    // sent; receive = inactivity after that.
    std::optional<std::chrono::milliseconds> connectTimeout;
    std::optional<std::chrono::milliseconds> receiveTimeout;
    bool followRedirects = false;
    // Any status is a response, not a failure.
    bool acceptEveryStatus = false;
    HttpHeaders defaultHeaders;
};

// HTTP over the network module's transport (network_module.h), with an ordered interceptor chain.
// Not copyable; destroying it aborts in-flight requests, whose callers get kind `cancelled`. A
// long JSON answer is parsed on the thread pool; answers to one path still go on to the chain in
// the order their replies finished, while answers to other paths pass it.
class HttpClient
{
public:
    explicit HttpClient(HttpClientOptions options);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void addInterceptor(std::shared_ptr<Interceptor> interceptor);
    const std::vector<std::shared_ptr<Interceptor>>& interceptors() const;

    // Runs the whole chain; throws HttpFailure after the error steps.
    QCoro::Task<HttpResponse> send(HttpRequest request);
    // As send(), with the HttpFailure in the result instead of thrown: requests that go out at
    // every start fail at every start without a server, and an exception would unwind every
    // frame up to their caller. What an interceptor throws still passes as thrown.
    QCoro::Task<HttpOutcome> trySend(HttpRequest request);

    // send() for interceptors that re-send: it does not keep the client alive, and once the
    // client is gone it reports `cancelled` instead of touching it.
    using Sender = std::function<QCoro::Task<HttpResponse>(HttpRequest)>;
    Sender sender() const;

    QCoro::Task<HttpResponse> get(QString path, QueryParameters query = {},
                                  std::optional<RequestOptions> options = {});
    QCoro::Task<HttpResponse> post(QString path, HttpBody body = {},
                                   std::optional<RequestOptions> options = {});
    QCoro::Task<HttpResponse> put(QString path, HttpBody body = {},
                                  std::optional<RequestOptions> options = {});
    QCoro::Task<HttpResponse> patch(QString path, HttpBody body = {},
                                    std::optional<RequestOptions> options = {});
    QCoro::Task<HttpResponse> del(QString path, HttpBody body = {},
                                  std::optional<RequestOptions> options = {});

    const HttpClientOptions& options() const;

private:
    struct State;
    // Shared with the running chains, so a chain that resumes after the client died finds it
    // marked dead instead of touching freed memory.
    std::shared_ptr<State> m_state;
};

} // namespace orvane

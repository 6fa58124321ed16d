#pragma once

#include "platform/http/http_client.h"
#include "platform/testing/sync_await.h"
#include "platform/testing/test_http_server.h"

#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

namespace orvane::testing {

// Runs the request and hands back the failure it must end in.
HttpFailure awaitFailure(QCoro::Task<HttpResponse> task);

std::string toStd(const QString& text);

// A loopback port whose accept queue is full, so a new connection never completes.
class UnansweredPort
{
public:
    UnansweredPort();
    ~UnansweredPort();
    int port() const { return m_port; }

private:
    int m_port = 0; // filled while m_listener is made, so declared first
    int m_listener = -1;
    std::vector<int> m_fillers;
};

// A client on a fresh local server; options can be adjusted before makeClient().
class HttpServerFixture
{
protected:
    HttpClientOptions clientOptions() const;
    std::unique_ptr<HttpClient> makeClient(HttpClientOptions options) const;

    TestHttpServer m_server;
};

} // namespace orvane::testing

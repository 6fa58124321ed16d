#pragma once

#include "platform/http/json_parse.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace orvane::testing {

// One part of a multipart/form-data body, in the order it arrived.
struct TestPart
{
    std::string name, fileName, contentType, content;
};

struct TestRequest
{
    std::string method, path;
    std::string rawPath;  // exactly as received, undecoded
    std::string rawQuery; // exactly as received, undecoded
    std::string body;     // empty for multipart bodies: they arrive split in `parts`
    std::multimap<std::string, std::string> headers;
    std::vector<TestPart> parts;

    // Case-insensitive; empty when absent.
    std::string header(const std::string& name) const;
    bool hasHeader(const std::string& name) const;
};

// The JSON body a request carried; null when it had none, discarded when it is not JSON.
inline Json bodyOf(const TestRequest& request)
{
    return request.body.empty() ? Json() : parseJsonOrDiscarded(request.body);
}

// Positional, so `{404}` or `{200, R"({"id":1})"}` build one without missing-field warnings.
struct TestResponse
{
    TestResponse(int status = 200, std::string body = {},
                 std::string contentType = "application/json",
                 std::vector<std::pair<std::string, std::string>> headers = {},
                 std::chrono::milliseconds delay = std::chrono::milliseconds(0))
        : status(status), body(std::move(body)), contentType(std::move(contentType)),
          headers(std::move(headers)), delay(delay)
    {
    }

    int status;
    std::string body;
    std::string contentType;
    std::vector<std::pair<std::string, std::string>> headers;
    std::chrono::milliseconds delay;
};

// A port of 127.0.0.1 where nobody answers: bound and held, never listened on, so a connection
// is refused, and no other server (another test process running at the same time) can take it
// the way it can take the port of a server that was closed.
class RefusingPort
{
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    int port() const { return m_port; }
    QString baseUrl() const; // "http://127.0.0.1:<port>"

private:
    int m_socket = -1;
    int m_port = 0;
};

// A real HTTP server on 127.0.0.1 at a free port, on its own thread. Scripted answers come first,
// then the handler; every request is recorded. Stops and joins in the destructor.
class TestHttpServer
{
public:
    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    // Stops answering and joins the thread; idempotent. A fixture whose handler reads its own
    // members calls it in its destructor, before those members go away.
    void stop();

    QString baseUrl() const; // "http://127.0.0.1:<port>"
    int port() const { return m_port; }

    // Called on the server thread; the default answers 404.
    void setHandler(std::function<TestResponse(const TestRequest&)> handler);
    // For answers a test holds back: `claim` runs while the request is recorded, so requests
    // are claimed in the order requests() lists them, and a test that has seen a request
    // counted knows its answer is chosen. The step it returns runs after and may wait.
    using Claim = std::function<std::function<TestResponse()>(const TestRequest&)>;
    void setClaimingHandler(Claim claim);
    void enqueue(TestResponse response);

    std::vector<TestRequest> requests() const;
    int requestCount() const;

private:
    TestResponse answer(TestRequest request);

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};

    mutable std::mutex m_mutex;
    std::function<TestResponse(const TestRequest&)> m_handler;
    Claim m_claim;
    std::deque<TestResponse> m_queue;
    std::vector<TestRequest> m_requests;
};

} // namespace orvane::testing

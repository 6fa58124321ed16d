/*
 * Serves scripted HTTP answers to tests from a thread of its own. The httplib handlers turn each
 * request into a TestRequest, pass it to answer() and copy the result into the reply. answer()
 * records the request and picks its answer under m_mutex, but runs handlers and delays outside it,
 * so the test can go on scripting and counting meanwhile. RefusingPort is the opposite case, a
 * port that is held but never answers.
 */
#include "platform/testing/test_http_server.h"

#include "platform/testing/accepted_sockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace orvane::testing {

namespace {

bool equalsIgnoringCase(const std::string& a, const std::string& b)
{
    // The four-iterator form also compares lengths, so "Accept" does not match "Accept-Encoding".
    // The casts are needed because tolower() is undefined for negative char values.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

TestRequest recordOf(const httplib::Request& request)
{
    TestRequest recorded;
    recorded.method = request.method;
    recorded.path = request.path;
    // A target of "/a%20b?x=1" gives rawPath "/a%20b" and rawQuery "x=1". Without a question mark,
    // substr(0, npos) takes the whole target.
    const auto question = request.target.find('?');
    recorded.rawPath = request.target.substr(0, question);
    if (question != std::string::npos)
        recorded.rawQuery = request.target.substr(question + 1);
    for (const auto& [name, value] : request.headers)
        recorded.headers.emplace(name, value);
    return recorded;
}

void readBody(const httplib::Request& request, const httplib::ContentReader& reader,
              TestRequest& recorded)
{
    if (request.is_multipart_form_data()) {
        // httplib announces each part with the first callback and then hands its content to the
        // second, possibly in several pieces. So back() is the part being read, and the data must
        // be appended.
        reader(
            [&](const httplib::MultipartFormData& part) {
                recorded.parts.push_back({part.name, part.filename, part.content_type, {}});
                return true;
            },
            [&](const char* data, size_t length) {
                recorded.parts.back().content.append(data, length);
                return true;
            });
        return;
    }
    reader([&](const char* data, size_t length) {
        recorded.body.append(data, length);
        return true;
    });
}

void apply(const TestResponse& answer, httplib::Response& response)
{
    response.status = answer.status;
    for (const auto& [name, value] : answer.headers)
        response.set_header(name, value);
    // `{404}` still sends the default content type with an empty body; only when both are empty is
    // no content set.
    if (!answer.body.empty() || !answer.contentType.empty())
        response.set_content(answer.body, answer.contentType);
}

} // namespace

std::string TestRequest::header(const std::string& name) const
{
    // A walk rather than find(), as the map orders its keys by exact case. Of several matches the
    // first in map order is returned.
    for (const auto& [key, value] : headers) {
        if (equalsIgnoringCase(key, name))
            return value;
    }
    return {};
}

// Tells an absent header from one sent with an empty value, for which header() gives the same
// result.
bool TestRequest::hasHeader(const std::string& name) const
{
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& entry) { return equalsIgnoringCase(entry.first, name); });
}

TestHttpServer::TestHttpServer() : m_server(std::make_unique<httplib::Server>())
{
    // One request per connection ("Connection: close"): an idle keep-alive connection would
    // hold up the destructor until its time-out, whoever is still holding it open.
    m_server->set_keep_alive_max_count(1);

    auto plain = [this](const httplib::Request& request, httplib::Response& response) {
        apply(answer(recordOf(request)), response);
    };
    auto withBody = [this](const httplib::Request& request, httplib::Response& response,
                           const httplib::ContentReader& reader) {
        TestRequest recorded = recordOf(request);
        readBody(request, reader, recorded);
        apply(answer(std::move(recorded)), response);
    };
    const std::string any = ".*";
    m_server->Get(any, plain);
    m_server->Options(any, plain);
    m_server->Post(any, withBody);
    m_server->Put(any, withBody);
    m_server->Patch(any, withBody);
    m_server->Delete(any, withBody);

    // Bound before the thread starts, so the port is known to the caller and a failure throws
    // while there is no thread to join.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        throw std::runtime_error("TestHttpServer: no free port on 127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // stop() does nothing until the server runs, so the destructor must not race the start.
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TestHttpServer::~TestHttpServer()
{
    stop();
}

void TestHttpServer::stop()
{
    // Set first, so an answer waiting out its delay gives up and the join below need not wait for
    // it.
    m_stopping = true;
    m_server->stop();
    endReadsOfAcceptedConnections(m_port);
    if (m_thread.joinable())
        m_thread.join();
}

RefusingPort::RefusingPort()
{
    m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free one; getsockname() then writes the chosen port back
    // into `address`.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("no loopback port to hold");
    m_port = ntohs(address.sin_port);
}

RefusingPort::~RefusingPort()
{
    if (m_socket >= 0)
        ::close(m_socket);
}

QString RefusingPort::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QString TestHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void TestHttpServer::setHandler(std::function<TestResponse(const TestRequest&)> handler)
{
    std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
    // answer() prefers a claim over a handler, so a claim left in place would hide the new
    // handler.
    m_claim = nullptr;
}

void TestHttpServer::setClaimingHandler(Claim claim)
{
    std::lock_guard lock(m_mutex);
    m_claim = std::move(claim);
    m_handler = nullptr;
}

void TestHttpServer::enqueue(TestResponse response)
{
    std::lock_guard lock(m_mutex);
    m_queue.push_back(std::move(response));
}

std::vector<TestRequest> TestHttpServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

int TestHttpServer::requestCount() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_requests.size());
}

TestResponse TestHttpServer::answer(TestRequest request)
{
    TestResponse response;
    std::function<TestResponse(const TestRequest&)> handler;
    std::function<TestResponse()> claimed;
    bool scripted = false;
    {
        std::lock_guard lock(m_mutex);
        // Recorded in the same locked step as the choice below, so the queue is used up in the
        // order requests() lists.
        m_requests.push_back(request);
        if (!m_queue.empty()) {
            response = std::move(m_queue.front());
            m_queue.pop_front();
            scripted = true;
        } else if (m_claim) {
            // Runs with m_mutex held, so a claim must not call requestCount(), enqueue() or other
            // members that lock it: the mutex is not recursive.
            claimed = m_claim(request);
        } else {
            // Copied so it can run unlocked, even if setHandler() replaces it meanwhile.
            handler = m_handler;
        }
    }
    if (!scripted) {
        if (claimed)
            response = claimed();
        else if (handler)
            response = handler(request);
        else
            response = TestResponse(404, {}, {});
    }
    // Wait in small steps: a sleeping handler would keep stop() from returning.
    const auto until = std::chrono::steady_clock::now() + response.delay;
    while (!m_stopping && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return response;
}

} // namespace orvane::testing

#include "tools/stand_in_server/stand_in_server.h"

#include "platform/testing/accepted_sockets.h"

#include "tools/stand_in_server/api.h"
#include "tools/stand_in_server/store.h"
#include "tools/stand_in_server/treasury_rules.h"

#include <httplib.h>

#include <stdexcept>

namespace orvane::standin {

namespace {

// Picks the message by status: 404, 405 and 413 have their own, any other status from 500 up reads
// as an internal error (503, say), and the rest, such as 422, as an invalid request.
std::string statusText(int status)
{
    switch (status) {
    case 404:
        return "مسیر پیدا نشد.";
    case 405:
        return "این روش درخواست پشتیبانی نمی‌شود.";
    case 413:
        return "درخواست بیش از حد بزرگ است.";
    default:
        return status >= 500 ? "خطای داخلی سرور." : "درخواست نامعتبر است.";
    }
}

} // namespace

// The store is built from m_options because the parameter has been moved from by then; this relies
// on m_options being declared before m_store.
StandInServer::StandInServer(StandInOptions options)
    : m_options(std::move(options)), m_store(std::make_unique<Store>(m_options))
{
    if (m_options.seedDemoData)
        seedDemoData(*m_store);
    m_store->generalApiDown = m_options.generalApiDown;
}

StandInServer::~StandInServer()
{
    stop();
}

void StandInServer::start(int port)
{
    // m_server is set only while the server runs, so it doubles as the "already started" mark that
    // stop() clears.
    if (m_server)
        throw std::runtime_error("StandInServer: already started");
    auto server = std::make_unique<httplib::Server>();
    // One request per connection: the program's client keeps connections open.
    server->set_keep_alive_max_count(1);
    // Failures without a body of their own (unknown routes) still answer the error envelope.
    server->set_error_handler([](const httplib::Request&, httplib::Response& response) {
        // An error that a route answered with its own body keeps that body.
        if (response.body.empty())
            response.set_content(Json{{"message", statusText(response.status)}}.dump(),
                                 jsonContentType);
    });
    server->set_exception_handler(
        [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
            response.status = 500;
            response.set_content(Json{{"message", statusText(500)}}.dump(), jsonContentType);
        });

    // A general API that went away: the status line goes out, then the connection drops before
    // the body, so the client gets no answer.
    server->set_pre_routing_handler([store = m_store.get()](const httplib::Request& request,
                                                            httplib::Response& response) {
        // Unhandled passes the request on to the routes; Handled ends it here.
        if (!store->generalApiDown || !isGeneralApiPath(request.path))
            return httplib::Server::HandlerResponse::Unhandled;
        response.set_header("Connection", "close");
        // One byte is announced but the provider returns false before writing it, which makes
        // httplib give up on the connection.
        response.set_content_provider(
            1, jsonContentType, [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
        return httplib::Server::HandlerResponse::Handled;
    });

    Routes routes(*server, *m_store);
    addHubAuthRoutes(routes);
    addHubTenantRoutes(routes);
    addHubAccountRoutes(routes);
    addHubHandoffRoutes(routes);
    addHubAppRoutes(routes);
    addHubTeamRoutes(routes);
    addGeneralDeviceTokenRoutes(routes);
    addGeneralCoreRoutes(routes);
    addGeneralOnboardingRoutes(routes);
    addGeneralPortalRoutes(routes);
    addGeneralConnectionRoutes(routes);
    addGeneralPartyConnectionRoutes(routes);
    addGeneralPortalAccountRoutes(routes);
    addGeneralCatalogRoutes(routes);
    addGeneralInvoicingRoutes(routes);
    addGeneralPartyRoutes(routes);
    addGeneralTreasuryRoutes(routes);
    addGeneralPosRemoteRoutes(routes);
    addGeneralAccountingRoutes(routes);
    addGeneralDashboardRoutes(routes);
    addGeneralMudianRoutes(routes);
    addGeneralThankYouRoutes(routes);
    addGeneralPriceRadarRoutes(routes);
    addStandInSwitchRoutes(routes);

    const char* const host = "127.0.0.1";
    if (port == 0)
        port = server->bind_to_any_port(host);
    else if (!server->bind_to_port(host, port))
        port = -1;
    // Both ways of binding report failure as -1. The server is still a local here, so throwing
    // destroys it and leaves m_server null, and start() can be called again.
    if (port <= 0)
        throw std::runtime_error("StandInServer: cannot bind 127.0.0.1");
    // The realtime port is fixed before the first request can be served, so answers that name it
    // have a real one.
    m_store->realtime.start(0);
    m_port = port;
    // The thread's lambda reads m_server, so the move has to come before the thread starts.
    m_server = std::move(server);
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // stop() does nothing until the server runs, so stopping must not race the start.
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::string StandInServer::baseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(m_port);
}

void StandInServer::setGeneralApiReachable(bool reachable)
{
    m_store->generalApiDown = !reachable;
}

void StandInServer::failOnce(const std::string& method, const std::string& path, int status)
{
    std::lock_guard lock(m_store->mutex);
    // The request is matched by method and path joined with one space, as in "PATCH /some/path".
    // The later fields are the lost-answer mark, the body key to look for and a body to answer
    // with; here none of them is set.
    m_store->failingOnce.push_back({method + " " + path, status, false, {}, std::nullopt});
}

void StandInServer::failOnceCarrying(const std::string& method, const std::string& path,
                                     const std::string& bodyKey, int status)
{
    std::lock_guard lock(m_store->mutex);
    // The body key narrows the failure to requests that carry it, so other writes to the same path
    // do not use it up.
    m_store->failingOnce.push_back({method + " " + path, status, false, bodyKey, std::nullopt});
}

void StandInServer::setPortalInviteOutcome(const std::string& status, const std::string& channel)
{
    std::lock_guard lock(m_store->mutex);
    m_store->portalInviteOutcome = PortalInviteOutcome{status, channel};
}

bool StandInServer::setVersionCheckAnswer(const std::string& answer)
{
    std::lock_guard lock(m_store->mutex);
    return applyVersionCheckAnswer(*m_store, answer);
}

int StandInServer::versionChecksAnswered() const
{
    std::lock_guard lock(m_store->mutex);
    return m_store->versionChecksAnswered;
}

void StandInServer::refuseOnce(const std::string& method, const std::string& path, int status,
                               const std::string& body)
{
    // The body is parsed before the lock is taken, so other threads wait only for the push and not
    // for the parsing.
    InjectedFailure failure{method + " " + path, status, false, {}, Json::parse(body)};
    std::lock_guard lock(m_store->mutex);
    m_store->failingOnce.push_back(std::move(failure));
}

void StandInServer::dropAnswerOnce(const std::string& method, const std::string& path)
{
    std::lock_guard lock(m_store->mutex);
    // The true mark sets this entry apart from a plain failure: the request is carried out and
    // only its answer is lost.
    m_store->failingOnce.push_back({method + " " + path, 500, true, {}, std::nullopt});
}

void StandInServer::clearInjectedFailures()
{
    std::lock_guard lock(m_store->mutex);
    m_store->failingOnce.clear();
}

RequestHold& StandInServer::answers()
{
    // The hold has a mutex of its own, so the store's is not needed. The reference is good for as
    // long as this server object lives.
    return m_store->hold;
}

int StandInServer::realtimePort() const
{
    return m_store->realtime.port();
}

void StandInServer::setRealtimeUp(bool up)
{
    m_store->realtime.setUp(up);
}

int StandInServer::realtimeSubscribers(const std::string& channel) const
{
    return m_store->realtime.subscribers(channel);
}

bool StandInServer::generalApiReachable() const
{
    return !m_store->generalApiDown;
}

void StandInServer::stop()
{
    // Makes a second stop harmless, such as the destructor's after an explicit one, and covers a
    // server that never started.
    if (!m_server)
        return;
    // Held answers go first: their threads must end before the server can.
    m_store->hold.shutDown();
    m_server->stop();
    testing::endReadsOfAcceptedConnections(m_port);
    // The thread is still inside m_server's listen call, so it must be joined before the server is
    // destroyed.
    if (m_thread.joinable())
        m_thread.join();
    m_server.reset();
    // Last, when no handler thread is left that could still use the realtime server.
    m_store->realtime.stop();
}

} // namespace orvane::standin

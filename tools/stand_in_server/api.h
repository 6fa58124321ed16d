#pragma once

#include "platform/http/json.h"
#include "tools/stand_in_server/store.h"

#include <httplib.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvane::standin {

// With the charset the server library leaves JSON answers uncompressed: it would brotli them at
// its slowest level on every answer, which cost the tests and benchmarks more than the program.
inline constexpr const char* jsonContentType = "application/json; charset=utf-8";

struct Reply
{
    int status = 200;
    Json body = Json::object();
    // A file instead of JSON: its bytes, content type and extra headers (content-disposition).
    std::optional<std::string> bytes = std::nullopt;
    std::string contentType = "application/octet-stream";
    std::vector<std::pair<std::string, std::string>> headers = {};
};

// Who may call a route: anyone, a signed-in user (bearer token), or a signed-in user working in
// one of their businesses (bearer token and X-Tenant-Id).
enum class Access { open, user, business };

// One request as a handler sees it, after the checks its access level asks for.
struct Call
{
    Call(const httplib::Request& request, Store& store) : request(request), store(store) {}

    const httplib::Request& request;
    Store& store;
    Json body = Json::object(); // the JSON object sent; empty when no body came
    User* user = nullptr;
    std::string accessToken;
    Business* business = nullptr;
    const Membership* membership = nullptr;

    // A regex group of the route's pattern.
    std::string param(std::size_t index) const { return request.matches[index].str(); }
};

using Handler = std::function<Reply(Call&)>;

// Registers routes on the server with the shared checks: JSON body, bearer token, business.
class Routes
{
public:
    Routes(httplib::Server& server, Store& store) : m_server(server), m_store(store) {}

    void get(const std::string& pattern, Access access, Handler handler);
    void post(const std::string& pattern, Access access, Handler handler);
    void put(const std::string& pattern, Access access, Handler handler);
    void patch(const std::string& pattern, Access access, Handler handler);
    void del(const std::string& pattern, Access access, Handler handler);

private:
    httplib::Server::Handler wrap(Access access, Handler handler);

    httplib::Server& m_server;
    Store& m_store;
};

Reply message(int status, const std::string& text);
Reply withError(int status, const std::string& error, const std::string& text);

// Collects per-field messages; reply() gives 422 with `errors` and the first text as `message`.
class FieldErrors
{
public:
    void add(const std::string& field, const std::string& text);
    bool empty() const { return m_errors.empty(); }
    Reply reply() const;

private:
    Json m_errors = Json::object();
};

// Readers of a body field: nothing when absent or null; `wrongType` tells when it held
// something other than the expected type.
std::optional<std::string> textField(const Json& body, const std::string& key,
                                     bool* wrongType = nullptr);
std::optional<bool> boolField(const Json& body, const std::string& key, bool* wrongType = nullptr);

std::string trimmed(const std::string& text);
std::size_t characterCount(const std::string& utf8);          // characters, not bytes
bool isMobile(const std::string& text);                       // 09 and nine more digits
std::optional<std::int64_t> parseId(const std::string& text); // decimal digits only

// Reads the optional `channel` ("sms" or "bale", default "bale"); a wrong one adds a field error.
std::string channelField(const Json& body, FieldErrors& errors);

// The version check answers no update ("ok"), an optional one or a required one from now on,
// whatever build asks; false for any other answer, which changes nothing.
bool applyVersionCheckAnswer(Store& store, const std::string& answer);

// The routes of each area.
void addHubAuthRoutes(Routes& routes);
void addHubTenantRoutes(Routes& routes);
void addHubAccountRoutes(Routes& routes);
void addHubHandoffRoutes(Routes& routes);
void addHubAppRoutes(Routes& routes);
void addHubTeamRoutes(Routes& routes);
void addGeneralDeviceTokenRoutes(Routes& routes);
void addGeneralCoreRoutes(Routes& routes);
void addGeneralOnboardingRoutes(Routes& routes);
void addGeneralPortalRoutes(Routes& routes);
void addGeneralConnectionRoutes(Routes& routes);
void addGeneralPartyConnectionRoutes(Routes& routes);
void addGeneralPortalAccountRoutes(Routes& routes);
void addGeneralCatalogRoutes(Routes& routes);
void addGeneralInvoicingRoutes(Routes& routes);
void addGeneralPartyRoutes(Routes& routes);
void addGeneralAccountingRoutes(Routes& routes);
void addGeneralDashboardRoutes(Routes& routes);
void addGeneralMudianRoutes(Routes& routes);
void addGeneralThankYouRoutes(Routes& routes);

// The stand-in's switch for failing a request once (POST /_stand-in/fail-once), and the check
// every route makes: the failure the request is to meet, taken off the list, and the answer of
// one that is not carried out.
void addStandInSwitchRoutes(Routes& routes);
std::optional<InjectedFailure> takeInjectedFailure(Store& store, const httplib::Request& request,
                                                   const Json& body);
Reply injectedFailureReply(const InjectedFailure& failure);

// Whether a path belongs to the general API: everything but the hub's routes (/oauth,
// /api/auth, /api/tenants, /api/account, /api/apps) and the stand-in's own (/_stand-in).
bool isGeneralApiPath(const std::string& path);

} // namespace orvane::standin

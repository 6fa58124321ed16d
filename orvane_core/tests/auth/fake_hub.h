/*
 * Plays the server side of sign-in from in-memory state that the test thread changes while
 * requests run. handle() first waits out any hold, then takes the mutex and routes by path, with
 * the token endpoint ahead of the bearer check. Password and refresh grants both end in issue(),
 * which adds a new pair to the accepted sets that authorized() and token() look in. The hold
 * switches are atomics outside the mutex, so a test can release a request that is already waiting.
 */
#pragma once

// A small hub and general API on the test server: real tokens, checked on every protected route,
// the user's businesses, and switches to make each step fail.

#include "platform/http/json.h"
#include "platform/testing/test_http_server.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

namespace orvane::testing {

class FakeHub
{
public:
    // Set before requests run; read on the server thread.
    void setTenants(Json tenants)
    {
        locked([&] { m_tenants = std::move(tenants); });
    }
    // The answer stays in place for every later request until another replaces it; the other fail
    // switches work the same way.
    void failTenants(TestResponse answer)
    {
        locked([&] { m_tenantsFailure = answer; });
    }
    void failActivation(TestResponse answer)
    {
        locked([&] { m_activationFailure = answer; });
    }
    void failRefresh(TestResponse answer)
    {
        locked([&] { m_refreshFailure = answer; });
    }
    // The current access tokens stop being accepted, as when they expire.
    void expireAccessTokens()
    {
        // Refresh tokens stay accepted, so a client can still get a new pair.
        locked([&] { m_validAccess.clear(); });
    }
    // Holds the business list until released (or the server stops).
    void holdTenants(bool hold) { m_holdTenants = hold; }
    // Holds the activation of the business with this id until released (or the server stops);
    // none releases it.
    void holdActivation(std::optional<qint64> id) { m_heldActivation = id.value_or(-1); }
    // A session the server accepts, as a restore would find it stored.
    void acceptSession(const std::string& access, const std::string& refresh)
    {
        locked([&] {
            m_validAccess.insert(access);
            m_validRefresh.insert(refresh);
        });
    }

    TestResponse handle(const TestRequest& request)
    {
        // Waits before taking the mutex, otherwise the setters would block for as long as the hold
        // lasts. After five seconds the request is answered as usual even if nothing released it.
        if (request.path == "/api/tenants" && m_holdTenants) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (m_holdTenants && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // With no hold the id is -1 and the path compared is "/api/tenants/-1/activate". The loop
        // builds the path again on each turn, so holding another id also releases this one.
        if (request.path == "/api/tenants/" + std::to_string(m_heldActivation) + "/activate") {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (request.path ==
                       "/api/tenants/" + std::to_string(m_heldActivation) + "/activate" &&
                   std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Held for the whole answer. The private helpers below rely on it and must not call
        // locked(), since std::mutex cannot be taken twice by one thread.
        std::lock_guard lock(m_mutex);
        if (request.path == "/oauth/token")
            return token(Json::parse(request.body));
        if (!authorized(request))
            return {401, R"({"message":"Unauthenticated."})"};
        if (request.path == "/api/tenants")
            return m_tenantsFailure ? *m_tenantsFailure
                                    : TestResponse(200, Json{{"data", m_tenants}}.dump());
        // Any id is accepted; it is not looked up in m_tenants.
        if (request.path.starts_with("/api/tenants/") && request.path.ends_with("/activate"))
            return m_activationFailure ? *m_activationFailure : TestResponse(200, "{}");
        if (request.path == "/api/auth/logout")
            return {204};
        if (request.path == "/api/apps/general/device-seen")
            return {200, R"({"native":false,"platforms":[]})"};
        if (request.path == "/api/things")
            return {200, "{}"};
        return {404, "{}"};
    }

private:
    template<typename F> void locked(F change)
    {
        std::lock_guard lock(m_mutex);
        change();
    }

    bool authorized(const TestRequest& request) const
    {
        const std::string header = request.header("Authorization");
        return header.starts_with("Bearer ") && m_validAccess.contains(header.substr(7));
    }

    // The caller holds the mutex. Earlier access tokens stay accepted beside the new one.
    TestResponse issue()
    {
        // Counts up before use, so the first pair is access-1 and refresh-1.
        const std::string n = std::to_string(++m_issued);
        m_validAccess.insert("access-" + n);
        m_validRefresh.insert("refresh-" + n);
        return {200, Json{{"access_token", "access-" + n},
                          {"refresh_token", "refresh-" + n},
                          {"expires_in", 3600}}
                         .dump()};
    }

    TestResponse token(const Json& body)
    {
        const std::string grant = body.value("grant_type", "");
        if (grant == "password") {
            if (body.value("password", "") == "pw")
                return issue();
            return {400, R"({"error":"invalid_grant"})"};
        }
        // Comes before the erase, so a refresh made to fail does not use up its token.
        if (m_refreshFailure)
            return *m_refreshFailure;
        const std::string refresh = body.value("refresh_token", "");
        // A refresh token works once: erase() returns 1 the first time and 0 for a repeated or
        // unknown one.
        if (!m_validRefresh.erase(refresh))
            return {400, R"({"error":"invalid_grant"})"};
        return issue();
    }

    std::mutex m_mutex;
    Json m_tenants = Json::array();
    std::optional<TestResponse> m_tenantsFailure;
    std::optional<TestResponse> m_activationFailure;
    std::optional<TestResponse> m_refreshFailure;
    std::set<std::string> m_validAccess;
    std::set<std::string> m_validRefresh;
    std::atomic<bool> m_holdTenants{false};
    std::atomic<qint64> m_heldActivation{-1};
    int m_issued = 0;
};

inline Json tenantJson(qint64 id, const char* name = "shop", const char* role = "owner")
{
    return Json{{"id", id}, {"name", name}, {"status", "active"}, {"role", role}};
}

} // namespace orvane::testing

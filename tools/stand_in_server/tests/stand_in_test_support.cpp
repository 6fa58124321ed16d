/*
 * Runs a real server for each test and talks to it through an HTTP client. Every request goes
 * through send, which turns the reply into a status and parsed JSON and fails the test on a
 * missing or malformed one. The server's output lines are collected under a mutex, and the sign-in
 * helpers read one-time codes back from them. A sign-in by code therefore runs in a fixed order:
 * request, read the code, verify, then trade the ticket for a token.
 */
#include "tools/stand_in_server/tests/stand_in_test_support.h"

#include "tools/stand_in_server/api.h"

#include <httplib.h>

#include <regex>

namespace orvane::standin::testing {

void StandInFixture::SetUp()
{
    StandInOptions options;
    options.clientId = "orvane-tests";
    // Called between the assignments on purpose: an override can change the client id, while a
    // clock or output it sets is replaced just below.
    adjust(options);
    // The base is read once, so time stands still until a test calls advance; after advance(60s)
    // the server sees base plus 60 seconds.
    const auto base = std::chrono::system_clock::now();
    options.clock = [this, base] { return base + std::chrono::seconds(m_offset.load()); };
    options.output = [this](const std::string& line) {
        std::lock_guard lock(m_mutex);
        m_lines.push_back(line);
    };
    m_server = std::make_unique<StandInServer>(options);
    // Port 0 lets the system pick a free port, which send then asks the server for.
    m_server->start(0);
}

void StandInFixture::TearDown()
{
    // The server's callbacks use m_offset, m_mutex and m_lines. These are declared after m_server
    // and so would be destroyed before it; ending the server here keeps the callbacks from
    // outliving them.
    m_server.reset();
}

Answer StandInFixture::send(const std::string& method, const std::string& path,
                            const std::optional<Json>& body, const std::string& token,
                            const std::optional<std::string>& tenant)
{
    httplib::Client client("127.0.0.1", m_server->port());
    httplib::Request request;
    request.method = method;
    request.path = path;
    // An empty token means no header, while an empty tenant is still sent, since only nullopt
    // leaves that one out.
    if (!token.empty())
        request.set_header("Authorization", "Bearer " + token);
    if (tenant)
        request.set_header("X-Tenant-Id", *tenant);
    if (body) {
        request.body = body->dump();
        request.set_header("Content-Type", "application/json");
    }
    const auto result = client.send(request);
    // Only a failed exchange lands here; 4xx and 5xx replies are results like any other. The
    // caller gets status 0.
    if (!result) {
        ADD_FAILURE() << method << ' ' << path << ": no answer";
        return {};
    }
    Answer answer;
    answer.status = result->status;
    // With exceptions off, a body that is not JSON becomes a discarded value, which the next check
    // reports together with the raw text.
    answer.body = Json::parse(result->body, nullptr, false);
    EXPECT_FALSE(answer.body.is_discarded()) << method << ' ' << path << ": " << result->body;
    EXPECT_EQ(result->get_header_value("Content-Type"), jsonContentType) << path;
    return answer;
}

Answer StandInFixture::get(const std::string& path, const std::string& token,
                           const std::optional<std::string>& tenant)
{
    return send("GET", path, std::nullopt, token, tenant);
}

std::vector<std::string> StandInFixture::lines() const
{
    // Returns a copy made under the lock, so callers can walk it while the server goes on writing.
    std::lock_guard lock(m_mutex);
    return m_lines;
}

std::string StandInFixture::lastCode(const std::string& mobile, std::string* channel) const
{
    // The mobile enters the pattern unescaped and must be plain digits. "code for 09121234567 via
    // sms: 4821" gives channel "sms" and code "4821".
    const std::regex pattern("^code for " + mobile + " via (bale|sms): ([0-9]+)$");
    const auto all = lines();
    // Searches from the end, so a code requested again wins over the earlier one.
    for (auto line = all.rbegin(); line != all.rend(); ++line) {
        std::smatch match;
        if (std::regex_match(*line, match, pattern)) {
            if (channel)
                *channel = match[1];
            return match[2];
        }
    }
    ADD_FAILURE() << "no code was sent to " << mobile;
    return {};
}

Answer StandInFixture::passwordGrant(const std::string& mobile, const std::string& password)
{
    return send("POST", "/oauth/token",
                Json{{"grant_type", "password"},
                     {"client_id", "orvane-tests"},
                     {"username", mobile},
                     {"password", password}});
}

Answer StandInFixture::refreshGrant(const std::string& refreshToken)
{
    return send("POST", "/oauth/token",
                Json{{"grant_type", "refresh_token"},
                     {"client_id", "orvane-tests"},
                     {"refresh_token", refreshToken}});
}

std::string StandInFixture::signInDemo()
{
    const Answer answer = passwordGrant(kDemoMobile, kDemoPassword);
    EXPECT_EQ(answer.status, 200);
    // A missing token becomes an empty string, and send then leaves out the bearer header.
    return answer.body.value("access_token", "");
}

std::string StandInFixture::signInWithCode(const std::string& mobile)
{
    EXPECT_EQ(send("POST", "/api/auth/otp/request", Json{{"mobile", mobile}}).status, 200);
    const Answer verified =
        send("POST", "/api/auth/otp/verify", Json{{"mobile", mobile}, {"code", lastCode(mobile)}});
    EXPECT_EQ(verified.status, 200);
    // The ticket from the verified code takes the place of the password in the same grant.
    return passwordGrant(mobile, verified.body.value("ticket", "")).body.value("access_token", "");
}

std::string StandInFixture::demoBusinessId(const std::string& token, const std::string& role)
{
    Answer tenants = get("/api/tenants", token);
    for (auto& tenant : tenants.body["data"]) {
        // The first business with the role wins; its numeric id becomes text because it travels in
        // a header.
        if (tenant["role"] == role)
            return std::to_string(tenant["id"].get<long long>());
    }
    ADD_FAILURE() << "the demo user has no business as " << role;
    return {};
}

} // namespace orvane::standin::testing

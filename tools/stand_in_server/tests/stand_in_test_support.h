#pragma once

#include "platform/http/json.h"
#include "tools/stand_in_server/stand_in_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace orvane::standin::testing {

inline const std::string kDemoMobile = standin::kDemoMobile;
inline const std::string kDemoPassword = standin::kDemoPassword;

struct Answer
{
    int status = 0;
    Json body;
};

// A stand-in server on a free port with a clock the test moves and the "sent" lines captured;
// requests go over real HTTP.
class StandInFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // A fixture that needs other options changes them here; the clock and output stay the test's.
    virtual void adjust(StandInOptions&) {}

    // `token` adds the bearer header and `tenant` the X-Tenant-Id header when given.
    Answer send(const std::string& method, const std::string& path,
                const std::optional<Json>& body = std::nullopt, const std::string& token = {},
                const std::optional<std::string>& tenant = std::nullopt);
    Answer get(const std::string& path, const std::string& token = {},
               const std::optional<std::string>& tenant = std::nullopt);

    void advance(std::chrono::seconds seconds) { m_offset += seconds.count(); }
    std::vector<std::string> lines() const;
    // The last line "code for <mobile> via <channel>: <code>"; fails the test when none came.
    std::string lastCode(const std::string& mobile, std::string* channel = nullptr) const;

    Answer passwordGrant(const std::string& mobile, const std::string& password);
    Answer refreshGrant(const std::string& refreshToken);
    // The demo user's access token, signed in with the password.
    std::string signInDemo();
    // Signs a number in with a one-time code (a new number signs up) and answers its access token.
    std::string signInWithCode(const std::string& mobile);
    // The id of the demo user's business with that role.
    std::string demoBusinessId(const std::string& token, const std::string& role);

    std::unique_ptr<StandInServer> m_server;

private:
    std::atomic<long long> m_offset{0};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

} // namespace orvane::standin::testing

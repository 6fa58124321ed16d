#pragma once

// Root scopes for driving screens against a server in this process: a scripted test server or
// the stand-in server, whose one-time codes are read from what it "sends". Used by tests and the
// screenshot tool; the target defines ORVANE_SOURCE_DIR.

#include "api/api_providers.h"
#include "foundation/foundation_providers.h"
#include "platform/storage/preferences_store.h"
#include "platform/storage/secure_storage.h"
#include "platform/testing/test_http_server.h"
#include "platform/time/fast_forward_clock.h"
#include "tools/stand_in_server/stand_in_server.h"
#include "widgets/asset_bundle.h"

#include <QStringList>

#include <atomic>
#include <chrono>
#include <iterator>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

namespace orvane::testing {

// An answer that comes too late to matter: the server gives up waiting when it stops.
inline TestResponse neverAnswers()
{
    using namespace std::chrono_literals;
    return TestResponse(200, "{}", "application/json", {}, 60s);
}

// The clock of every local scope: it reads and times as the system clock does, but a wait of the
// program (a retry's back-off) passes at once, so a failure state comes as soon as the server's
// answers do. One for the process, never destroyed, as the system clock: a request may still be
// answered after its scope is gone, and read the clock it was handed.
inline FastForwardClock& localScopeClock()
{
    static auto* clock = new FastForwardClock;
    return *clock;
}

// Both API clients talk to `baseUrl`; the clock is localScopeClock(); the keyring and the
// preferences are in memory; images come from the source tree's asset bundle. `extra` may replace
// the clock (with a fake one, say), and add what the others leave out.
inline std::vector<Override> localScopeOverrides(const QString& baseUrl,
                                                 std::vector<Override> extra = {})
{
    std::vector<Override> overrides;
    overrides.push_back(clockProvider.overrideWithValue(static_cast<Clock*>(&localScopeClock())));
    std::move(extra.begin(), extra.end(), std::back_inserter(overrides));
    overrides.push_back(hubBaseUrlProvider.overrideWithValue(baseUrl));
    overrides.push_back(generalApiBaseUrlProvider.overrideWithValue(baseUrl));
    overrides.push_back(oauthClientIdProvider.overrideWithValue(QStringLiteral("orvane-general")));
    overrides.push_back(appSlugProvider.overrideWithValue(QStringLiteral("general")));
    overrides.push_back(sharedPreferencesProvider.overrideWithValue(
        std::shared_ptr<PreferencesStore>(std::make_shared<MemoryPreferencesStore>())));
    overrides.push_back(secureStorageProvider.overrideWithValue(
        std::shared_ptr<SecureStorage>(std::make_shared<MemorySecureStorage>())));
    overrides.push_back(
        assetBundleDirProvider.overrideWithValue(QStringLiteral(ORVANE_SOURCE_DIR "/assets")));
    return overrides;
}

// The stand-in server on a free port of this process, keeping every line it "sends". With a held
// clock its time stands still from the start until advanceClock moves it, so what runs on the
// server's clock (an import's job) moves only when the caller says.
class RecordingStandIn
{
public:
    enum class Clock { real, held };

    explicit RecordingStandIn(Clock clock = Clock::real)
    {
        standin::StandInOptions options;
        if (clock == Clock::held)
            options.clock = [this, start = std::chrono::system_clock::now()] {
                return start + std::chrono::seconds(m_clockOffset.load());
            };
        options.output = [this](const std::string& line) {
            std::lock_guard lock(m_mutex);
            m_lines.push_back(line);
        };
        m_server = std::make_unique<standin::StandInServer>(options);
        m_server->start(0);
    }

    standin::StandInServer& server() { return *m_server; }
    void advanceClock(std::chrono::seconds by) { m_clockOffset += by.count(); }
    QString baseUrl() const { return QString::fromStdString(m_server->baseUrl()); }

    // The codes sent to `mobile` so far, oldest first.
    QStringList codesSentTo(const QString& mobile) const
    {
        static const std::regex pattern("code for ([0-9]+) via [a-z]+: ([0-9]+)");
        QStringList codes;
        std::lock_guard lock(m_mutex);
        for (const std::string& line : m_lines) {
            std::smatch match;
            if (std::regex_search(line, match, pattern) && match[1] == mobile.toStdString())
                codes << QString::fromStdString(match[2]);
        }
        return codes;
    }
    // Every line the server printed, oldest first.
    std::vector<std::string> lines() const
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    // The last code sent to `mobile`, or empty.
    QString lastCode(const QString& mobile) const
    {
        const QStringList codes = codesSentTo(mobile);
        return codes.isEmpty() ? QString() : codes.back();
    }

private:
    std::atomic<long long> m_clockOffset{0};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
    std::unique_ptr<standin::StandInServer> m_server;
};

} // namespace orvane::testing

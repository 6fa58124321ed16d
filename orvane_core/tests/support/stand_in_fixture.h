#pragma once

// The in-process stand-in server and program scopes wired as the program wires them, over one
// in-memory keyring, for runs of the real clients against it.

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "auth/auth_state.h"
#include "foundation/foundation_providers.h"
#include "platform/storage/preferences_store.h"
#include "platform/storage/secure_storage.h"
#include "platform/testing/sync_await.h"
#include "support/demo_credentials.h"
#include "tools/stand_in_server/stand_in_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane::testing {

inline const QString kDemoShop = QString::fromUtf8(standin::kDemoShop);
inline const QString kDemoMarket = QString::fromUtf8(standin::kDemoMarket);

class StandInFixture : public ::testing::Test
{
protected:
    StandInFixture()
    {
        standin::StandInOptions options;
        options.clock = [this] {
            return std::chrono::system_clock::now() + serverTimeShift.load();
        };
        options.output = [this](const std::string& line) {
            std::lock_guard lock(outputMutex);
            output.push_back(line);
        };
        server = std::make_unique<standin::StandInServer>(options);
        server->start(0);
    }

    // A fresh root scope over the same keyring, as at the next start of the program. `extra`
    // adds entries the program leaves alone (a fake clock, say).
    std::unique_ptr<ProviderContainer> startProgram(std::vector<Override> extra = {})
    {
        const QString base = QString::fromStdString(server->baseUrl());
        std::vector<Override> overrides = std::move(extra);
        overrides.push_back(hubBaseUrlProvider.overrideWithValue(base));
        overrides.push_back(generalApiBaseUrlProvider.overrideWithValue(base));
        overrides.push_back(
            oauthClientIdProvider.overrideWithValue(QStringLiteral("orvane-general")));
        overrides.push_back(appSlugProvider.overrideWithValue(QStringLiteral("general")));
        overrides.push_back(sharedPreferencesProvider.overrideWithValue(
            std::shared_ptr<PreferencesStore>(std::make_shared<MemoryPreferencesStore>())));
        overrides.push_back(
            secureStorageProvider.overrideWithValue(std::shared_ptr<SecureStorage>(keyring)));
        return std::make_unique<ProviderContainer>(std::move(overrides));
    }

    // The demo user signed in with the named business active.
    std::unique_ptr<ProviderContainer> signedInTo(const QString& business,
                                                  std::vector<Override> extra = {})
    {
        auto program = startProgram(std::move(extra));
        syncAwait(session(*program).login(kDemoMobile, kDemoPassword));
        syncAwait(session(*program).switchTenant(tenantNamed(*program, business)));
        return program;
    }

    static AuthController& session(ProviderContainer& c)
    {
        return c.read(authControllerProvider.notifier());
    }

    static AuthAuthenticated signedIn(ProviderContainer& c)
    {
        const AuthState state = c.read(authControllerProvider);
        if (!std::holds_alternative<AuthAuthenticated>(state))
            throw std::runtime_error("not signed in");
        return std::get<AuthAuthenticated>(state);
    }

    static qint64 tenantNamed(ProviderContainer& c, const QString& name)
    {
        for (const auto& tenant : signedIn(c).tenants)
            if (tenant.name == name)
                return tenant.id;
        throw std::runtime_error("no such business");
    }

    // The last code the server "sent" to the number; empty when none.
    std::string lastCodeFor(const std::string& mobile)
    {
        std::lock_guard lock(outputMutex);
        const std::regex codeLine("code for " + mobile + " via [a-z]+: ([0-9]+)");
        for (auto it = output.rbegin(); it != output.rend(); ++it) {
            std::smatch match;
            if (std::regex_search(*it, match, codeLine))
                return match[1];
        }
        return {};
    }

    // How far the server's clock runs ahead of the real one.
    std::atomic<std::chrono::seconds> serverTimeShift{std::chrono::seconds(0)};
    std::mutex outputMutex;
    std::vector<std::string> output;
    std::unique_ptr<standin::StandInServer> server;
    std::shared_ptr<MemorySecureStorage> keyring = std::make_shared<MemorySecureStorage>();
};

} // namespace orvane::testing

/*
 * Gives each test a ProviderContainer whose overrides point at objects the fixture holds, so a
 * test can act through the repositories and controller and inspect the result in the keyring. Both
 * API base addresses lead to one TestHttpServer unless useDeadHub() swaps the container; the
 * general API then still points at the server, and clock and keyring carry over. The accessors
 * read from the current container on each call, so they follow that swap. storeSession() goes in
 * through the program's token storage, while storedSession() reads the keyring directly.
 */
#pragma once

// A root scope wired as the program wires it (the real refresher and active business), whose
// hub and general clients talk to a local test server, with a fake clock and an in-memory keyring.

#include "api/api_providers.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "auth/auth_repository.h"
#include "auth/auth_state.h"
#include "auth/models/auth_session.h"
#include "auth/secure_token_storage.h"
#include "foundation/foundation_providers.h"
#include "handoff/handoff_providers.h"
#include "handoff/handoff_repository.h"
#include "platform/storage/secure_storage.h"
#include "platform/testing/kept_clock.h"
#include "platform/testing/sync_await.h"
#include "platform/testing/test_http_server.h"
#include "platform/time/clock.h"
#include "support/test_answers.h"
#include "tenant/tenant_providers.h"
#include "tenant/tenant_repository.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <functional>
#include <memory>
#include <string>

namespace orvane::testing {

inline const QString kTestClientId = QStringLiteral("client-7");

class SessionFixture : public ::testing::Test
{
protected:
    TestHttpServer server;
    FakeClock& clock = testing::keptFakeClock();
    std::shared_ptr<MemorySecureStorage> secure = std::make_shared<MemorySecureStorage>();
    // Must stay declared after server, clock and secure: its initializer uses all three, and
    // reverse destruction then ends the scope before them.
    std::unique_ptr<ProviderContainer> container = makeContainer(server.baseUrl());

    std::unique_ptr<ProviderContainer> makeContainer(const QString& hubBase,
                                                     std::vector<Override> extra = {})
    {
        std::vector<Override> overrides = std::move(extra);
        overrides.push_back(hubBaseUrlProvider.overrideWithValue(hubBase));
        overrides.push_back(generalApiBaseUrlProvider.overrideWithValue(server.baseUrl()));
        overrides.push_back(oauthClientIdProvider.overrideWithValue(kTestClientId));
        overrides.push_back(appSlugProvider.overrideWithValue(QStringLiteral("general")));
        // Passed by address, so the container and the test share one clock.
        overrides.push_back(clockProvider.overrideWithValue(&clock));
        overrides.push_back(
            secureStorageProvider.overrideWithValue(std::shared_ptr<SecureStorage>(secure)));
        return std::make_unique<ProviderContainer>(std::move(overrides));
    }

    // A scope whose hub API never answers.
    void useDeadHub() { container = makeContainer(kDeadBaseUrl); }

    AuthRepository& auth() { return *container->read(authRepositoryProvider); }
    TenantRepository& tenants() { return *container->read(tenantRepositoryProvider); }
    HandoffRepository& handoff() { return *container->read(handoffRepositoryProvider); }
    AuthController& controller() { return container->read(authControllerProvider.notifier()); }
    AuthState state() { return container->read(authControllerProvider); }

    void storeSession(const QString& accessToken, const QString& refreshToken)
    {
        // The expiry is in local time, as this QDateTime constructor assumes when no zone is
        // given.
        const AuthSession session{accessToken, refreshToken,
                                  QDateTime(QDate(2030, 1, 1), QTime(0, 0))};
        // As the program stores one: through the token storage, which keeps it in memory too.
        syncAwait(container->read(tokenStorageProvider)->saveSession(session));
    }
    std::optional<AuthSession> storedSession()
    {
        // Bypasses the copy the token storage keeps in memory, so this shows what was really
        // persisted; a keyring without the entry gives nullopt, and text that is not JSON makes
        // parse() throw.
        const auto text = secure->peek(kAuthSessionKey);
        if (!text)
            return std::nullopt;
        return AuthSession::fromJson(Json::parse(text->toStdString()));
    }
};

} // namespace orvane::testing

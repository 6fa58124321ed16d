#pragma once

// A root scope for the account services: hub and general clients on a local test server, a fake
// clock, in-memory preferences and keyring, and the build, platform and business of the test.

#include "announcements/announcements_providers.h"
#include "api/api_hooks.h"
#include "api/api_providers.h"
#include "auth/auth_providers.h"
#include "auth/models/auth_session.h"
#include "auth/secure_token_storage.h"
#include "build_info/build_info_providers.h"
#include "foundation/foundation_providers.h"
#include "handoff/app_platform.h"
#include "handoff/handoff_providers.h"
#include "notifications/notifications_providers.h"
#include "platform/storage/preferences_store.h"
#include "platform/storage/secure_storage.h"
#include "platform/testing/kept_clock.h"
#include "platform/testing/sync_await.h"
#include "platform/testing/test_http_server.h"
#include "platform/time/clock.h"
#include "support/test_answers.h"
#include "version/version_providers.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace orvane::testing {

class AccountServicesFixture : public ::testing::Test
{
protected:
    TestHttpServer server;
    FakeClock& clock = testing::keptFakeClock();
    std::shared_ptr<MemorySecureStorage> secure = std::make_shared<MemorySecureStorage>();
    std::shared_ptr<MemoryPreferencesStore> preferences =
        std::make_shared<MemoryPreferencesStore>();

    // Read when their entries are built; invalidate the entry after changing one.
    QString hubBase = server.baseUrl();
    QString generalBase = server.baseUrl();
    AppPlatform platform = AppPlatform::windows;
    QString release;
    std::optional<PackageInfo> package =
        PackageInfo{QStringLiteral("1.22.3"), QStringLiteral("112")};
    // Read by the program's requests, which may be answered after the test ended: it lasts the
    // process, as the clock does.
    std::optional<qint64>& activeTenant = testing::keptForTheProcess<std::optional<qint64>>(7);

    std::unique_ptr<ProviderContainer> container = makeContainer();

    std::unique_ptr<ProviderContainer> makeContainer(std::vector<Override> overrides = {})
    {
        overrides.push_back(hubBaseUrlProvider.overrideWith([this](Ref&) { return hubBase; }));
        overrides.push_back(
            generalApiBaseUrlProvider.overrideWith([this](Ref&) { return generalBase; }));
        overrides.push_back(oauthClientIdProvider.overrideWithValue(QStringLiteral("client-7")));
        overrides.push_back(appSlugProvider.overrideWithValue(QStringLiteral("general")));
        overrides.push_back(clockProvider.overrideWithValue(&clock));
        overrides.push_back(
            secureStorageProvider.overrideWithValue(std::shared_ptr<SecureStorage>(secure)));
        overrides.push_back(sharedPreferencesProvider.overrideWithValue(
            std::shared_ptr<PreferencesStore>(preferences)));
        overrides.push_back(
            currentAppPlatformProvider.overrideWith([this](Ref&) { return platform; }));
        overrides.push_back(releaseTextProvider.overrideWith([this](Ref&) { return release; }));
        overrides.push_back(
            packageInfoProvider.overrideWith([this](Ref&) { return readyTask(package); }));
        overrides.push_back(activeTenantReaderProvider.overrideWithValue(
            ActiveTenantReader([tenant = &activeTenant] { return *tenant; })));
        return std::make_unique<ProviderContainer>(std::move(overrides));
    }

    // The hub stops answering at all (no connection).
    void cutHub()
    {
        hubBase = kDeadBaseUrl;
        container->invalidate(hubBaseUrlProvider);
    }

    void storeSession(const QString& accessToken)
    {
        const AuthSession session{accessToken, QStringLiteral("refresh-") + accessToken,
                                  QDateTime(QDate(2030, 1, 1), QTime(0, 0))};
        // As the program stores one: through the token storage, which keeps it in memory too.
        syncAwait(container->read(tokenStorageProvider)->saveSession(session));
    }
};

} // namespace orvane::testing

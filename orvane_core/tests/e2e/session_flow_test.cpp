// The real clients and controllers against the stand-in server, as a user's sessions would go.

#include "api/api_providers.h"
#include "api/connection_status.h"
#include "auth/auth_controller.h"
#include "auth/token_storage.h"
#include "platform/testing/sync_await.h"
#include "preferences/models/user_preferences.h"
#include "preferences/preferences_providers.h"
#include "preferences/user_preferences_controller.h"
#include "preferences/user_preferences_state.h"
#include "support/stand_in_fixture.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::driveUntil;
using testing::kDemoMobile;
using testing::kDemoPassword;
using testing::syncAwait;

class SessionFlowTest : public testing::StandInFixture
{
protected:
    // Waits for the preferences of the active business.
    UserPreferences loadedPreferences(ProviderContainer& c)
    {
        // Held until the function returns, so the controller has a listener for the whole wait.
        // The callback is empty because the state is polled below.
        auto keepAlive =
            c.listen(userPreferencesControllerProvider, [](const auto&, const auto&) {});
        // ASSERT_TRUE works just in functions that return void, so this one records the failure
        // and goes on. If the preferences never loaded, std::get then throws and ends the test.
        EXPECT_TRUE(driveUntil([&] {
            return std::holds_alternative<UserPreferencesLoaded>(
                c.read(userPreferencesControllerProvider));
        }));
        return std::get<UserPreferencesLoaded>(c.read(userPreferencesControllerProvider))
            .preferences;
    }
};

// Starts the program three times. Each block destroys its container at the closing brace, so
// whatever the next start knows has come from the keyring or the server.
TEST_F(SessionFlowTest, PasswordSignInRestoreSwitchAndSignOut)
{
    const QString shop = testing::kDemoShop;
    const QString market = testing::kDemoMarket;
    {
        auto program = startProgram();
        syncAwait(session(*program).login(kDemoMobile, kDemoPassword));
        ASSERT_EQ(signedIn(*program).tenants.size(), 2u);
        EXPECT_EQ(signedIn(*program).activeTenantId, std::nullopt) << "two businesses, none stored";

        syncAwait(session(*program).switchTenant(tenantNamed(*program, shop)));
        const UserPreferences owner = loadedPreferences(*program);
        EXPECT_EQ(owner.role, QStringLiteral("owner"));
        EXPECT_FALSE(owner.welcomeCompleted);
    }
    {
        // The next start restores the session and the business worked in last.
        auto program = startProgram();
        // No sign-in here: the session has to come from what the first block stored.
        syncAwait(session(*program).bootstrap());
        EXPECT_EQ(signedIn(*program).activeTenantId, tenantNamed(*program, shop));

        // The same user holds another role in the other business, so role, welcome flag and
        // permissions must all be those of the business switched to.
        syncAwait(session(*program).switchTenant(tenantNamed(*program, market)));
        const UserPreferences staff = loadedPreferences(*program);
        EXPECT_EQ(staff.role, QStringLiteral("staff"));
        EXPECT_TRUE(staff.welcomeCompleted);
        EXPECT_FALSE(staff.permissions.contains(QStringLiteral("settings.manage")));

        syncAwait(session(*program).logout());
        EXPECT_TRUE(
            std::holds_alternative<AuthUnauthenticated>(program->read(authControllerProvider)));
        // Signing out has to empty the keyring; otherwise the start below could restore the
        // session.
        EXPECT_EQ(keyring->size(), 0);
    }
    {
        auto program = startProgram();
        syncAwait(session(*program).bootstrap());
        EXPECT_TRUE(
            std::holds_alternative<AuthUnauthenticated>(program->read(authControllerProvider)));
    }
}

// Makes the access token expire between two requests and expects the caller to notice nothing but
// a normal answer.
TEST_F(SessionFlowTest, AnExpiredAccessTokenIsRenewedOnTheWay)
{
    auto program = startProgram();
    syncAwait(session(*program).login(kDemoMobile, kDemoPassword));
    syncAwait(session(*program).switchTenant(signedIn(*program).tenants.front().id));
    const auto before = syncAwait(program->read(tokenStorageProvider)->readSession());

    // Two hours outlast the access token, as the changed tokens below show.
    serverTimeShift = std::chrono::hours(2);
    // One call, answered with 200: the renewal and the repeated request happen inside the client.
    const HttpResponse answer = syncAwait(
        program->read(generalApiClientProvider)->http().get(QStringLiteral("/api/me/preferences")));
    EXPECT_EQ(answer.status, 200);
    const auto after = syncAwait(program->read(tokenStorageProvider)->readSession());
    ASSERT_TRUE(before && after);
    EXPECT_NE(after->accessToken, before->accessToken);
    // The refresh token changes as well, so the new pair has to be stored together. An old one is
    // spent, and the next test shows where that leads.
    EXPECT_NE(after->refreshToken, before->refreshToken);
    EXPECT_TRUE(std::holds_alternative<AuthAuthenticated>(program->read(authControllerProvider)));
}

TEST_F(SessionFlowTest, ARejectedRefreshTokenEndsTheSession)
{
    auto program = startProgram();
    syncAwait(session(*program).login(kDemoMobile, kDemoPassword));
    syncAwait(session(*program).switchTenant(signedIn(*program).tenants.front().id));

    // Another party exchanges the stored refresh token first: ours is now spent.
    const auto stored = syncAwait(program->read(tokenStorageProvider)->readSession());
    ASSERT_TRUE(stored);
    HttpClientOptions direct;
    direct.baseUrl = QString::fromStdString(server->baseUrl());
    // A client of its own, outside the program's session. The new tokens it receives never reach
    // the program's storage, which keeps the spent one.
    HttpClient outsider(direct);
    syncAwait(outsider.post(QStringLiteral("/oauth/token"),
                            Json{{"grant_type", "refresh_token"},
                                 {"client_id", "orvane-general"},
                                 {"refresh_token", stored->refreshToken.toStdString()}}));

    // Expires the access token, so the next request has to try a renewal with the spent refresh
    // token.
    serverTimeShift = std::chrono::hours(2);
    // The caller gets the failure, and the session ends as well; the checks below cover that
    // second part.
    EXPECT_THROW(syncAwait(program->read(generalApiClientProvider)
                               ->http()
                               .get(QStringLiteral("/api/me/preferences"))),
                 HttpFailure);
    EXPECT_TRUE(std::holds_alternative<AuthUnauthenticated>(program->read(authControllerProvider)))
        << "no zombie session after the server refused to renew it";
    EXPECT_EQ(keyring->size(), 0);
}

TEST_F(SessionFlowTest, OneTimeCodeSignIn)
{
    auto program = startProgram();
    const OtpSent sent = syncAwait(session(*program).requestOtp(kDemoMobile, false));
    EXPECT_EQ(sent.channel, OtpChannel::bale);
    const std::string code = lastCodeFor(kDemoMobile.toStdString());
    ASSERT_FALSE(code.empty());

    // A wrong code shows the server's own message and signs nobody in.
    const QString wrong = QString::fromStdString(code == "11111" ? "22222" : "11111");
    syncAwait(session(*program).loginWithOtp(kDemoMobile, wrong));
    // A copy, because the pointer taken from it below must stay valid while the checks read it. A
    // refused code does not throw; it shows as an error state.
    const AuthState failed = program->read(authControllerProvider);
    const auto* error = std::get_if<AuthError>(&failed);
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->message.isEmpty());
    EXPECT_NE(error->message, genericFallbackText());

    // The code still works after a wrong attempt, and the controller leaves its error state
    // without a new request for a code.
    syncAwait(session(*program).loginWithOtp(kDemoMobile, QString::fromStdString(code)));
    EXPECT_EQ(signedIn(*program).tenants.size(), 2u);
    EXPECT_TRUE(syncAwait(program->read(tokenStorageProvider)->readSession()).has_value());
}

} // namespace
} // namespace orvane

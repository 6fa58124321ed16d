/*
 * Follows the money formatter as the session and the server's invoicing settings change. A test
 * sets the session, the unit provider asks a local test server for the active business's unit, and
 * a listener records each change the formatter announces. The fake endpoint answers on the server
 * thread and can hold a reply back, so a test can look at the state in the middle of a read. The
 * tests expect toman until a first unit is known, the last known unit during later reads or
 * failures, and toman again after signing out.
 */
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "auth/auth_state.h"
#include "formatting/currency_unit.h"
#include "formatting/formatting_providers.h"
#include "formatting/money_format.h"
#include "support/general_client_fixture.h"

#include <condition_variable>
#include <mutex>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::TestRequest;
using testing::TestResponse;

// The settings endpoint on the server thread. A held answer waits until released, so a test can
// look at the formatter while a read is still running.
class SettingsEndpoint
{
public:
    TestResponse answer(const TestRequest& request)
    {
        // The wait gives up the mutex while it sleeps, so the test thread can still call
        // answerWith() and release(). The status and unit are read after the wait, which means
        // that a held request answers with whatever was set last.
        std::unique_lock lock(m_mutex);
        // The time limit keeps the server thread from waiting forever if nothing releases it; the
        // answer then goes out although m_held is still set.
        m_released.wait_for(lock, testing::kPatience, [this] { return !m_held; });
        if (request.method != "GET" || request.path != "/api/settings/invoicing")
            return TestResponse(404);
        if (m_status != 200)
            return TestResponse(m_status, R"({"message":"unavailable"})");
        return TestResponse(200, R"({"data":{"vat_rate_percent":9,"currency_display_unit":")" +
                                     m_unit + "\"}}");
    }

    void answerWith(std::string unit, int status = 200)
    {
        std::lock_guard lock(m_mutex);
        m_unit = std::move(unit);
        m_status = status;
    }
    // Affects only answers that have not yet got past the wait, so call it before whatever starts
    // the read.
    void hold()
    {
        std::lock_guard lock(m_mutex);
        m_held = true;
    }
    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_held = false;
        }
        // Notifies after the lock is dropped, so a woken thread can take the mutex at once.
        m_released.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_held = false;
    int m_status = 200;
    // Differs from the toman fallback, so a test seeing rial knows that it came from the server.
    std::string m_unit = "rial";
};

class MoneyFormatterProviderTest : public testing::GeneralClientFixture
{
protected:
    // Shared with the server thread, which may still answer while the test object dies.
    std::shared_ptr<SettingsEndpoint> endpoint = std::make_shared<SettingsEndpoint>();
    // Holds changes only, in order; the unit in force when listening starts is not recorded.
    std::vector<CurrencyUnit> announced;
    Subscription watching;

    void SetUp() override
    {
        // Captures a copy of the shared pointer and not `this`, so a late answer on the server
        // thread still has a live endpoint.
        server.setHandler([endpoint = endpoint](const TestRequest& request) {
            return endpoint->answer(request);
        });
        // As the scope above every screen does: it watches the formatter for as long as it lives.
        watching = container->listen(
            moneyFormatterProvider,
            [this](const auto&, const MoneyFormatter& next) { announced.push_back(next.unit()); });
    }

    // Lets a held answer go even when a test stopped at a failed assertion before its own
    // release().
    void TearDown() override { endpoint->release(); }

    CurrencyUnit unit() { return container->read(moneyFormatterProvider).unit(); }
    AsyncValue<CurrencyUnit> source() { return container->read(currencyUnitProvider); }
    bool reading() { return source().isLoading(); }

    void setSession(AuthState state)
    {
        // The tenant is taken out first because the next line moves the state away.
        activeTenant = activeTenantIdOf(state);
        container->read(authControllerProvider.notifier()).setState(std::move(state));
    }
    void activate(qint64 tenant) { setSession(AuthAuthenticated{{}, tenant}); }

    // Counts every request to the server whatever its path, so a stray call also breaks the
    // expected totals.
    int settingsReads() { return server.requestCount(); }

    // A failed ASSERT here leaves only this helper; the calling test goes on to its own checks.
    void awaitSettled()
    {
        ASSERT_TRUE(testing::driveUntil([&] { return !reading(); })) << "the unit read never ended";
    }
};

TEST_F(MoneyFormatterProviderTest, TomanWithoutAnActiveBusinessAndNothingRead)
{
    EXPECT_EQ(unit(), CurrencyUnit::toman);
    for (const AuthState& state :
         {AuthState(AuthRestoring{}), AuthState(AuthAuthenticated{{}, std::nullopt}),
          AuthState(AuthError{QStringLiteral("x")}), AuthState(AuthUnauthenticated{})}) {
        setSession(state);
        // Gives a read started by mistake the chance to show itself before the checks.
        testing::processEvents();
        EXPECT_FALSE(reading()) << "no business: the unit is known at once";
        EXPECT_EQ(unit(), CurrencyUnit::toman);
    }
    EXPECT_EQ(settingsReads(), 0);
    EXPECT_TRUE(announced.empty());
}

TEST_F(MoneyFormatterProviderTest, ShowsTheActiveBusinessUnitOnceRead)
{
    activate(7);
    // Checked before awaitSettled() waits for the read, while toman is still the fallback.
    EXPECT_EQ(unit(), CurrencyUnit::toman) << "toman while the first read runs";
    awaitSettled();
    EXPECT_EQ(unit(), CurrencyUnit::rial);
    EXPECT_EQ(announced, std::vector<CurrencyUnit>{CurrencyUnit::rial});
    ASSERT_EQ(settingsReads(), 1);
    EXPECT_EQ(server.requests().front().header("X-Tenant-Id"), "7");
}

TEST_F(MoneyFormatterProviderTest, TomanWhenTheFirstReadFails)
{
    endpoint->answerWith("rial", 500);
    activate(7);
    awaitSettled();
    // The provider itself keeps the error, while the formatter hides it behind toman. As the unit
    // was toman already, nothing is announced.
    EXPECT_TRUE(source().hasError());
    EXPECT_EQ(unit(), CurrencyUnit::toman);
    EXPECT_TRUE(announced.empty());
}

TEST_F(MoneyFormatterProviderTest, KeepsTheLastUnitWhileRereadingAndAfterAFailure)
{
    activate(7);
    awaitSettled();
    ASSERT_EQ(unit(), CurrencyUnit::rial);

    // The settings were saved elsewhere: the unit is read again, and this read fails.
    endpoint->hold();
    endpoint->answerWith("toman", 500);
    container->invalidate(currencyUnitProvider);
    // Waiting for the second request proves that the read reached the server, where the hold keeps
    // it unfinished for the checks below.
    ASSERT_TRUE(testing::driveUntil([&] { return settingsReads() == 2; }));
    EXPECT_TRUE(reading());
    EXPECT_EQ(unit(), CurrencyUnit::rial) << "the last unit stays while a read runs";

    endpoint->release();
    awaitSettled();
    EXPECT_TRUE(source().hasError());
    EXPECT_EQ(unit(), CurrencyUnit::rial) << "and after it failed";
    EXPECT_EQ(announced, std::vector<CurrencyUnit>{CurrencyUnit::rial});
}

TEST_F(MoneyFormatterProviderTest, NotifiesOnlyWhenTheUnitChanges)
{
    activate(7);
    awaitSettled();

    container->invalidate(currencyUnitProvider);
    // Both parts are needed: the count shows that the second request went out, and the end of
    // loading shows that its answer has arrived.
    ASSERT_TRUE(testing::driveUntil([&] { return settingsReads() == 2 && !reading(); }));
    EXPECT_EQ(announced, std::vector<CurrencyUnit>{CurrencyUnit::rial})
        << "the same unit read again notifies nobody";

    endpoint->answerWith("toman");
    container->invalidate(currencyUnitProvider);
    ASSERT_TRUE(testing::driveUntil([&] { return unit() == CurrencyUnit::toman; }));
    EXPECT_EQ(announced, (std::vector<CurrencyUnit>{CurrencyUnit::rial, CurrencyUnit::toman}));
}

TEST_F(MoneyFormatterProviderTest, FollowsTheBusinessNotTheRestOfTheSession)
{
    activate(7);
    awaitSettled();

    // The business list changes but the active business stays: nothing is read again.
    setSession(AuthAuthenticated{
        {Tenant{7, QStringLiteral("shop"), TenantStatus::active, TenantRole::owner}}, 7});
    testing::processEvents();
    EXPECT_FALSE(reading());
    EXPECT_EQ(settingsReads(), 1);

    // Another business: its unit is read, and the previous one shows until it arrives.
    endpoint->hold();
    endpoint->answerWith("toman");
    activate(8);
    ASSERT_TRUE(testing::driveUntil([&] { return settingsReads() == 2; }));
    // The answer for business 8 is still held, so the unit of business 7 remains instead of
    // dropping to toman in between.
    EXPECT_EQ(unit(), CurrencyUnit::rial);
    EXPECT_EQ(server.requests().back().header("X-Tenant-Id"), "8");
    endpoint->release();
    ASSERT_TRUE(testing::driveUntil([&] { return unit() == CurrencyUnit::toman; }));

    endpoint->answerWith("rial");
    // Going back to business 7 asks the server again instead of reusing its earlier answer, which
    // makes this the third read.
    activate(7);
    ASSERT_TRUE(testing::driveUntil([&] { return unit() == CurrencyUnit::rial; }));

    // Signing out goes back to toman at once, without asking the server.
    setSession(AuthUnauthenticated{});
    ASSERT_TRUE(testing::driveUntil([&] { return unit() == CurrencyUnit::toman; }));
    // One read each for 7, 8 and 7 again; neither the changed business list nor signing out added
    // one.
    EXPECT_EQ(settingsReads(), 3);
    EXPECT_EQ(announced, (std::vector<CurrencyUnit>{CurrencyUnit::rial, CurrencyUnit::toman,
                                                    CurrencyUnit::rial, CurrencyUnit::toman}));
}

} // namespace
} // namespace orvane

// A change of the active business, for the kept accounting and dashboard controllers: each one
// reads again for the new business, and an answer for the old business that arrives late is
// dropped, so no figure or account of the old business is shown or posted.

#include "accounting/accounting_providers.h"
#include "accounting/accounting_test_support.h"
#include "accounting/chart_of_accounts_controller.h"
#include "accounting/fiscal_year_controller.h"
#include "dashboard/dashboard_controllers.h"
#include "dashboard/dashboard_providers.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orvane {
namespace {

using testing::dataAnswer;
using testing::driveUntil;
using testing::processEvents;
using testing::syncAwait;

constexpr qint64 kOld = 4;
constexpr qint64 kNew = 6;

// Declared ahead because the case's functions take the fixture by reference, while the fixture's
// base needs the case type first.
class KeptControllerSwitchTest;

// One controller under test, reduced to functions so that a single test body can drive every case.
// The answers carry the business id as a figure or an account or year id, so reading that number
// back from the state tells whose data is shown.
struct KeptControllerCase
{
    const char* name;
    // The first request of a load, and its answer for a business (its figures name it).
    std::string path;
    std::function<Json(qint64)> answer;
    // Answers of the rest of a load (scripted after the first), for a business.
    std::function<void(KeptControllerSwitchTest&, qint64)> scriptRest;
    std::function<void(KeptControllerSwitchTest&)> open;
    // The controller's own reload or retry.
    std::function<QCoro::Task<>(KeptControllerSwitchTest&)> reload;
    // The business whose data the state shows; none while it shows none.
    std::function<std::optional<qint64>(KeptControllerSwitchTest&)> shown;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// failure output, where it would otherwise dump the bytes of the struct.
void PrintTo(const KeptControllerCase& c, std::ostream* os)
{
    *os << c.name;
}

// The public using-declarations let the case lambdas, which are not members of the fixture, reach
// the container and the script.
class KeptControllerSwitchTest : public testing::ScriptedClientFixture,
                                 public ::testing::WithParamInterface<KeptControllerCase>
{
public:
    using ScriptedClientFixture::container;
    using ScriptedClientFixture::script;

    // Listens with a callback that ignores its arguments: the test reads states from the container
    // itself and needs the listener just to keep the provider in use, as an open screen would.
    template<typename Entry> void keepOpen(const Entry& entry)
    {
        screens.push_back(container->listen(entry, [](auto&&...) {}));
    }

    // Holds the subscriptions for the whole test. As a member of the derived class it is destroyed
    // before the members of the base fixture, the container among them.
    std::vector<Subscription> screens;
};

// The year's id is the business id, so business 4 yields year 4. The same object serves as the
// current year and as the one entry of the year list.
Json yearOf(qint64 business)
{
    return Json{{"id", business},           {"label", "سال"},   {"start_date", "2025-03-21"},
                {"end_date", "2026-03-20"}, {"status", "open"}, {"closed_at", nullptr}};
}

Json accountOf(qint64 business)
{
    return Json{{"id", business},
                {"parent_id", nullptr},
                {"level", "group"},
                {"type", "asset"},
                {"code", "1"},
                {"name", "دارایی"},
                {"normal_balance", "debit"},
                {"is_postable", false},
                {"is_active", true},
                {"currency", "IRR"}};
}

// Three loads run in order: one for business 4 that completes, a reload for 4 whose answer is held
// back, and one for business 6. The held answer is released after 6 is on display, which is the
// moment a careless controller would overwrite the new figures with the old.
TEST_P(KeptControllerSwitchTest, TheNewBusinessIsReadAndALateAnswerOfTheOldOneIsDropped)
{
    const KeptControllerCase& c = GetParam();
    script->add("GET", c.path, dataAnswer(c.answer(kOld)));
    c.scriptRest(*this, kOld);
    signInTo(kOld);
    c.open(*this);
    ASSERT_TRUE(driveUntil([&] { return c.shown(*this) == kOld; }));

    // A reload for the old business is on its way when the business changes.
    const auto held = script->add("GET", c.path, dataAnswer(c.answer(kOld)), true);
    // Taken before the reload starts, so that waiting for one more claimed answer means the
    // reload's own request. The held answer and the new business's answer share a method and path,
    // so the old reload must have claimed its own before the next one is scripted.
    const std::size_t before = script->taken();
    auto stale = c.reload(*this);
    awaitClaimed(before + 1);

    script->add("GET", c.path, dataAnswer(c.answer(kNew)));
    c.scriptRest(*this, kNew);
    signInTo(kNew);
    // Every state seen from the switch on is kept, not just the last, because old figures that
    // flash up briefly are a failure too.
    std::vector<std::optional<qint64>> shownSince;
    const auto record = [&] { shownSince.push_back(c.shown(*this)); };
    // Recorded before any events are driven: right after the switch the state must already have
    // stopped showing business 4.
    record();
    ASSERT_TRUE(driveUntil([&] {
        record();
        return shownSince.back() == kNew;
    }));
    script->release(held);
    // Waiting for the stale reload to finish, then letting queued events run, gives the late
    // answer its full chance to reach the state before the last look.
    syncAwait(std::move(stale));
    processEvents(5);
    record();
    EXPECT_EQ(c.shown(*this), kNew);
    // A run such as none, none, 6, 6 passes; a single 4 anywhere fails, even if 6 follows it.
    // States that show no data count as none and are allowed.
    EXPECT_EQ(std::count(shownSince.begin(), shownSince.end(), std::optional<qint64>(kOld)), 0)
        << "the old business's figures never came back";
    // Looks at the last request of the whole test, after the release, so it must carry 6 as its
    // tenant.
    EXPECT_EQ(server.requests().back().header("X-Tenant-Id"), std::to_string(kNew));
}

INSTANTIATE_TEST_SUITE_P(
    Controllers, KeptControllerSwitchTest,
    ::testing::Values(
        KeptControllerCase{
            "Trends", "/api/dashboard/trends",
            [](qint64 b) {
                return Json{
                    {"period", "month"},
                    {"from", "2025-03-21"},
                    {"to", "2025-04-20"},
                    {"sales", {{"total", b}, {"previous_total", 0}, {"series", Json::array()}}},
                    {"sales_vs_purchases", Json::array()}};
            },
            [](auto&, qint64) {}, [](auto& t) { t.keepOpen(dashboardTrendsControllerProvider); },
            [](auto& t) {
                return t.container->read(dashboardTrendsControllerProvider.notifier()).reload();
            },
            [](auto& t) -> std::optional<qint64> {
                const auto state = t.container->read(dashboardTrendsControllerProvider);
                // A state other than loaded gives a null pointer here and so counts as showing no
                // business.
                if (const auto* loaded = std::get_if<DashboardTrendsLoaded>(&state))
                    return loaded->trends.sales.total;
                return std::nullopt;
            }},
        KeptControllerCase{
            "Receivables", "/api/dashboard/receivables-payables",
            [](qint64 b) {
                return Json{{"receivable_total", b},
                            {"payable_total", 0},
                            {"overdue_total", 0},
                            {"top_debtors", Json::array()}};
            },
            [](auto&, qint64) {},
            [](auto& t) { t.keepOpen(receivablesPayablesControllerProvider); },
            [](auto& t) {
                return t.container->read(receivablesPayablesControllerProvider.notifier()).reload();
            },
            [](auto& t) -> std::optional<qint64> {
                const auto state = t.container->read(receivablesPayablesControllerProvider);
                if (const auto* loaded = std::get_if<ReceivablesPayablesLoaded>(&state))
                    return loaded->summary.receivableTotal;
                return std::nullopt;
            }},
        KeptControllerCase{
            "ChartOfAccounts", "/api/accounts",
            [](qint64 b) { return Json::array({accountOf(b)}); }, [](auto&, qint64) {},
            [](auto& t) { t.keepOpen(chartOfAccountsControllerProvider); },
            [](auto& t) {
                return t.container->read(chartOfAccountsControllerProvider.notifier()).reload();
            },
            [](auto& t) -> std::optional<qint64> {
                const auto state = t.container->read(chartOfAccountsControllerProvider);
                // The scripted list holds exactly one account, so index 0 exists once the state is
                // loaded.
                if (const auto* loaded = std::get_if<ChartOfAccountsLoaded>(&state))
                    return loaded->accounts.at(0).id;
                return std::nullopt;
            }},
        KeptControllerCase{
            "FiscalYear", "/api/fiscal-years/current", [](qint64 b) { return yearOf(b); },
            [](auto& t, qint64 b) {
                // A fiscal year load makes a second request, for the list of years. It is scripted
                // for both completed loads but not for the held reload, which gets just its first
                // answer.
                t.script->add("GET", "/api/fiscal-years", dataAnswer(Json::array({yearOf(b)})));
            },
            [](auto& t) { t.keepOpen(fiscalYearControllerProvider); },
            [](auto& t) {
                return t.container->read(fiscalYearControllerProvider.notifier()).reload();
            },
            [](auto& t) -> std::optional<qint64> {
                const auto state = t.container->read(fiscalYearControllerProvider);
                if (const auto* loaded = std::get_if<FiscalYearLoaded>(&state))
                    return loaded->current.id;
                return std::nullopt;
            }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace orvane

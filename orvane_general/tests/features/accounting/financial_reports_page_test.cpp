// The financial reports behind their route's permission gate: the page opens while the
// preferences load, and no report is asked for until they say the user may see the books.

#include "features/accounting/financial_reports_page.h"
#include "features/onboarding/permission_gate.h"

#include "platform/testing/sync_await.h"
#include "preferences/models/user_preferences.h"
#include "preferences/preferences_providers.h"
#include "preferences/user_preferences_controller.h"
#include "support/scripted_general_api.h"

#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <mutex>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::processEvents;
using testing::TestRequest;
using testing::TestResponse;

const std::string kPreferences = "GET /api/me/preferences";
const std::string kTrialBalance = "GET /api/reports/trial-balance";

Json trialBalance()
{
    return Json{{"fiscal_year", Json{{"id", 3}, {"label", "1404"}}},
                {"rows", Json::array()},
                {"total_debit", 0},
                {"total_credit", 0}};
}

class FinancialReportsPageTest : public testing::ScriptedGeneralApi
{
protected:
    FinancialReportsPageTest()
    {
        // The preferences wait until the test lets them through.
        gate->holds = [](const HttpRequest& request) {
            return request.path == QStringLiteral("/api/me/preferences");
        };
    }

    ~FinancialReportsPageTest() override
    {
        window.reset();
        processEvents(5);
        stopAnswering();
    }

    TestResponse route(const TestRequest& request) override
    {
        if (request.method == "GET" && request.path == "/api/me/preferences") {
            std::lock_guard lock(m_mutex);
            return TestResponse(200, Json{{"data", {{"permissions", granted}}}}.dump());
        }
        if (request.method == "GET" && request.path == "/api/reports/trial-balance")
            return TestResponse(200, Json{{"data", trialBalance()}}.dump());
        return TestResponse(404);
    }

    void grant(Json permissions)
    {
        std::lock_guard lock(m_mutex);
        granted = std::move(permissions);
    }

    // Opens the reports as their route does, inside the gate for "accounting.view".
    void open()
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        gateWidget = new PermissionGate(*container, permissions::kAccountingView,
                                        FinancialReportsPage::kTitle,
                                        [this] { return new FinancialReportsPage(*container, 0); });
        layout->addWidget(gateWidget);
        window->resize(800, 700);
        window->show();
        processEvents(3);
    }

    std::unique_ptr<QWidget> window;
    PermissionGate* gateWidget = nullptr;

private:
    std::mutex m_mutex;
    Json granted = Json::array();
};

TEST_F(FinancialReportsPageTest, TheReportWaitsForThePermissionsAndOnlyTheBooksPermissionLoadsIt)
{
    struct Case
    {
        const char* name;
        Json permissions;
        bool loads;
    };
    const std::vector<Case> cases{
        {"treasury only", Json::array({"treasury.manage"}), false},
        {"accounting.view", Json::array({"treasury.manage", "accounting.view"}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int askedBefore = seen(kTrialBalance);
        grant(c.permissions);
        container->invalidate(userPreferencesControllerProvider);
        open();
        awaitHeld(1);
        // The gate shows the page while the preferences load; the page asks for nothing yet.
        ASSERT_NE(gateWidget->screen(), nullptr);
        processEvents(10);
        EXPECT_EQ(seen(kTrialBalance), askedBefore) << "asked before the permissions were known";

        ASSERT_TRUE(gate->open(QString::fromStdString(kPreferences)));
        if (c.loads) {
            awaitSeen(kTrialBalance, askedBefore + 1);
            ASSERT_TRUE(driveUntil([&] {
                return gateWidget->findChild<QWidget*>(FinancialReportsPage::kTrialCheckKey) ||
                       gateWidget->findChild<QWidget*>(QStringLiteral("trial-balance-empty"));
            }));
            EXPECT_FALSE(gateWidget->isLocked());
        } else {
            ASSERT_TRUE(driveUntil([&] { return gateWidget->isLocked(); }));
            processEvents(10);
            EXPECT_EQ(seen(kTrialBalance), askedBefore);
        }
        window.reset();
        processEvents(5);
    }
}

// On a wide window the reports' tabs stand over the column of the report they choose, in the
// middle of the page, not at its far edge.
TEST_F(FinancialReportsPageTest, TheTabsStandOverTheReportOnAWideWindow)
{
    grant(Json::array({"accounting.view"}));
    container->invalidate(userPreferencesControllerProvider);
    open();
    awaitHeld(1);
    ASSERT_TRUE(gate->open(QString::fromStdString(kPreferences)));
    window->setLayoutDirection(Qt::RightToLeft);
    window->resize(1700, 900);
    processEvents(5);
    auto* tabs = gateWidget->findChild<QTabWidget*>(FinancialReportsPage::kTabsKey);
    ASSERT_NE(tabs, nullptr);
    QRect shown;
    for (int i = 0; i < tabs->count(); ++i)
        shown |=
            tabs->tabBar()->tabRect(i).translated(tabs->tabBar()->mapTo(window.get(), QPoint()));
    // The report's column: 720 wide in the middle of the window.
    const int middle = window->width() / 2;
    EXPECT_GE(shown.left(), middle - 370);
    EXPECT_LE(shown.right(), middle + 370) << "the tabs stand at " << shown.left() << ".."
                                           << shown.right() << " of " << window->width();
}

} // namespace
} // namespace orvane

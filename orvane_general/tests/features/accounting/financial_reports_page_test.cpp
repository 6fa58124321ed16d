// The financial reports behind their route's permission gate: the page opens while the
// preferences load, and no report is asked for until they say the user may see the books.

#include "features/accounting/financial_reports_page.h"
#include "features/onboarding/permission_gate.h"

#include "platform/testing/sync_await.h"
#include "preferences/models/user_preferences.h"
#include "preferences/preferences_providers.h"
#include "preferences/user_preferences_controller.h"
#include "support/scripted_general_api.h"
#include "widgets/theme_application.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPalette>
#include <QScopeGuard>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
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

// With one row when `rows`; the stand-in books have none unless a test asks.
bool g_trialRows = false;

Json trialBalance()
{
    Json rows = Json::array();
    if (g_trialRows)
        rows.push_back(Json{{"account_id", 9},
                            {"code", "1-11-111-1103"},
                            {"name", "حساب‌های دریافتنی تجاری"},
                            {"debit", 131'202'935},
                            {"credit", 61'419'000}});
    return Json{{"fiscal_year", Json{{"id", 3}, {"label", "1404"}}},
                {"rows", rows},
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
        gateWidget = new PermissionGate(
            *container, permissions::kAccountingView, FinancialReportsPage::kTitle,
            [this](QWidget* parent) { return new FinancialReportsPage(*container, 0, parent); });
        layout->addWidget(gateWidget);
        window->resize(800, 700);
        window->show();
        processEvents(3);
    }

    void openAllowedAt(QSize size);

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

// The page opened for a user who may see the books, right to left at `size`.
void FinancialReportsPageTest::openAllowedAt(QSize size)
{
    grant(Json::array({"accounting.view"}));
    container->invalidate(userPreferencesControllerProvider);
    open();
    awaitHeld(1);
    ASSERT_TRUE(gate->open(QString::fromStdString(kPreferences)));
    window->setLayoutDirection(Qt::RightToLeft);
    window->resize(size);
}

// On a wide window the reports' tabs stand over the column of the report they choose, in the
// middle of the page, not at its far edge.
TEST_F(FinancialReportsPageTest, TheTabsStandOverTheReportOnAWideWindow)
{
    ASSERT_NO_FATAL_FAILURE(openAllowedAt(QSize(1700, 900)));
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

// On a narrow window the trial balance's account keeps its whole title, wrapped in a taller row,
// beside the amounts that take the row's end.
TEST_F(FinancialReportsPageTest, ANarrowWindowKeepsTheAccountsWholeTitle)
{
    g_trialRows = true;
    const auto none = qScopeGuard([] { g_trialRows = false; });
    ASSERT_NO_FATAL_FAILURE(openAllowedAt(QSize(500, 800)));
    QTableWidget* table = nullptr;
    ASSERT_TRUE(driveUntil([&] {
        table = gateWidget->findChild<QTableWidget*>(FinancialReportsPage::kTrialRowsKey);
        return table && table->isVisible() && table->rowCount() == 1;
    }));
    processEvents(5);
    const QModelIndex title = table->model()->index(0, 0);
    const QRect cell = table->visualRect(title);
    const QString text = title.data().toString();
    // What the text needs at the cell's width, less the cell's own margins.
    const QRect needed = table->fontMetrics().boundingRect(QRect(0, 0, cell.width() - 8, 10'000),
                                                           Qt::TextWordWrap, text);
    EXPECT_GE(cell.height(), needed.height())
        << "a cell " << cell.width() << " wide and " << cell.height() << " high for a text of "
        << needed.height();
    // The card is as tall as the rows, so none of the row is scrolled away inside it.
    EXPECT_GE(table->height(), cell.bottom());
}

// The trial balance's row shares the width between the account and its two sides: on a narrow
// window the sides wrap rather than squeeze the account into a sliver, and on a wide one they
// keep a single line. Every cell stays tall enough for its wrapped text, and none runs past the
// row's end.
TEST_F(FinancialReportsPageTest, TheTrialBalanceRowSharesItsWidthBetweenTheAccountAndTheSides)
{
    struct Case
    {
        int width;
        bool sidesOnOneLine;
    };
    const std::vector<Case> cases{{360, false}, {400, false}, {1280, true}};
    // In the program's own font, whatever an earlier test left.
    applyOrvaneTheme(*qApp, buildOrvaneTheme());
    const auto plain = qScopeGuard([] {
        qApp->setStyleSheet(QString());
        QApplication::setPalette(QPalette());
    });
    g_trialRows = true;
    const auto none = qScopeGuard([] { g_trialRows = false; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        ASSERT_NO_FATAL_FAILURE(openAllowedAt(QSize(c.width, 800)));
        QTableWidget* table = nullptr;
        ASSERT_TRUE(driveUntil([&] {
            table = gateWidget->findChild<QTableWidget*>(FinancialReportsPage::kTrialRowsKey);
            return table && table->isVisible() && table->rowCount() == 1;
        }));
        processEvents(5);
        const int row = table->viewport()->width();
        const QRect account = table->visualRect(table->model()->index(0, 0));
        const QRect sides = table->visualRect(table->model()->index(0, 1));
        EXPECT_GE(account.width(), row * 2 / 5 - 1)
            << "the account has " << account.width() << " of a row " << row << " wide";
        EXPECT_LE(account.width() + sides.width(), row);
        // What a cell's text needs at the cell's width, less the margins the style keeps
        // around an item's text.
        const int margins =
            2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
        const auto needed = [table, margins](int column) {
            const QModelIndex index = table->model()->index(0, column);
            return table->fontMetrics()
                .boundingRect(QRect(0, 0, table->visualRect(index).width() - margins, 10'000),
                              Qt::TextWordWrap, index.data().toString())
                .height();
        };
        EXPECT_GE(account.height(), needed(0));
        EXPECT_GE(sides.height(), needed(1));
        EXPECT_EQ(needed(1) <= table->fontMetrics().lineSpacing() + 1, c.sidesOnOneLine)
            << "the sides need " << needed(1) << " in " << sides.width();
        window.reset();
        processEvents(5);
    }
}

} // namespace
} // namespace orvane

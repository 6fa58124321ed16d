// Each page of the tax-system, accounting and portal areas, in a program of its own, opened from
// the program's root with the server stopped, so that every connection is refused: the page
// shows its area's text for a request that got no answer, with a retry, once the program's clock
// has moved on by the two seconds the client's retries take; and that retry loads the page once
// the server is back. The account forms, which read nothing, show at once.

#include "accounting/accounting_providers.h"
#include "accounting/chart_of_accounts_repository.h"
#include "api/connection_status.h"
#include "api/retry_on_unavailable_interceptor.h"
#include "features/accounting/account_form_page.h"
#include "features/accounting/account_ledger_page.h"
#include "features/accounting/chart_of_accounts_page.h"
#include "features/accounting/financial_reports_page.h"
#include "features/accounting/fiscal_year_page.h"
#include "features/accounting/journal_entry_form_page.h"
#include "features/accounting/journal_entry_list_page.h"
#include "features/mudian/mudian_overview_page.h"
#include "features/mudian/mudian_settings_page.h"
#include "features/portal/bulk_invite_page.h"
#include "features/portal/my_account_detail_page.h"
#include "features/portal/my_accounts_page.h"
#include "features/treasury/treasury_account_list_page.h"
#include "foundation/foundation_providers.h"
#include "nav/routes.h"
#include "platform/testing/kept_clock.h"
#include "platform/time/clock.h"
#include "support/program_fixture.h"
#include "widgets/home_card_parts.h"
#include "widgets/ledger_account_picker.h"
#include "widgets/paged_list_view.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::driveUntil;

// How the areas that tell a lost connection apart begin it (each goes on in its own words).
const QString kNoConnection = QStringLiteral("اتصال به سرور برقرار نشد.");
// The retries of a request that keeps failing wait 600 and 1,200 ms of the program's clock.
constexpr auto kRetryBudget = 2s;
// Refused connections and the local server take milliseconds; this only bounds a hang.
constexpr int kNetworkMs = 10'000;
// The wall time without new waits after which the requests a page starts together have all met
// their refused connection.
constexpr int kQuietMs = 200;

std::function<bool(QWidget*)> shows(const QString& key)
{
    return [key](QWidget* page) {
        for (QWidget* widget : page->findChildren<QWidget*>(key))
            if (widget->isVisible())
                return true;
        return false;
    };
}

// Whether a shown list on the page paints the row `key`.
std::function<bool(QWidget*)> showsRow(const QString& key)
{
    return [key](QWidget* page) { return bool(testing::shownRow(key, page)); };
}

struct OfflinePage
{
    const char* name;
    // ":id" stands for an account of the business's chart.
    QString location;
    // How the page tells that it has loaded.
    std::function<bool(QWidget*)> loaded;
    // The signed-in user's own accounts at other businesses; the portal's client gives the
    // generic text for no answer.
    bool portal = false;
};

const std::vector<OfflinePage>& offlinePages()
{
    static const std::vector<OfflinePage> pages{
        {"MudianOverview", routes::kMudian, shows(Counts::kKey)},
        {"MudianSettings", routes::kSettingsMudian, shows(MudianSettingsPage::kRulesLinkKey)},
        {"AccountsHome", routes::kAccounts,
         [](QWidget* page) {
             auto* list = page->findChild<PagedListView*>(TreasuryAccountListPage::kKeys.list);
             return list && list->isVisible() && list->model()->rowCount() > 0;
         }},
        {"ChartOfAccounts", routes::kAccountsChart, shows(ChartOfAccountsPage::kTreeKey)},
        {"FiscalYear", routes::kFiscalYear, shows(FiscalYearPage::kCurrentCardKey)},
        {"AccountLedger", routes::kLedgerAccountLedger, shows(AccountLedgerPage::kOpeningKey)},
        {"JournalList", routes::kJournal, shows(JournalEntryListPage::kListKey)},
        {"JournalForm", routes::kJournalNew,
         [](QWidget* page) {
             auto* field =
                 page->findChild<LedgerAccountPickerField*>(JournalEntryFormPage::accountKey(0));
             return field && field->isVisible() && field->isFieldEnabled();
         }},
        {"FinancialReports", routes::kAccountingReports,
         shows(FinancialReportsPage::kTrialTotalsKey)},
        {"BulkInvite", routes::kPartyPortalInvite, shows(BulkInvitePage::kFilterKey)},
        {"MyAccounts", routes::kMyAccounts,
         showsRow(MyAccountsPage::tileKey(QStringLiteral("pa-cafe-naranj"))), true},
        {"MyAccountDetail", QStringLiteral("/my-accounts/pa-cafe-naranj"),
         shows(MyAccountDetailPage::periodKey(90)), true},
    };
    return pages;
}

struct ProgramClock
{
    FakeClock& clock = testing::keptFakeClock(QDateTime::currentDateTime());
};

class OfflinePagesFlowTest : protected ProgramClock, public testing::ProgramFixture
{
protected:
    OfflinePagesFlowTest()
        : ProgramFixture({clockProvider.overrideWithValue(static_cast<Clock*>(&clock))})
    {
    }

    // In the market, as its owner, who may see and manage all of it, or as the demo user, who
    // also keeps an account at a café; then until the home page's loads have ended, so that none
    // is under way when the server stops.
    void signInFor(const OfflinePage& page)
    {
        if (page.portal)
            signInTo(QString::fromUtf8(standin::kDemoMarket),
                     QString::fromUtf8(standin::kDemoMobile),
                     QString::fromUtf8(standin::kDemoPassword));
        else
            signInTo(QString::fromUtf8(standin::kDemoMarket),
                     QString::fromUtf8(standin::kMarketOwnerMobile),
                     QString::fromUtf8(standin::kMarketOwnerPassword));
        ASSERT_TRUE(driveUntil(
            [&] { return router().currentPage()->findChildren<HomeCardSkeleton*>().isEmpty(); },
            kNetworkMs));
    }

    // The retry beside the failure's text on the current page, when both are shown.
    QAbstractButton* retryOnPage(bool portal)
    {
        QWidget* page = router().currentPage();
        if (!page)
            return nullptr;
        for (QLabel* label : page->findChildren<QLabel*>()) {
            const bool failure = portal ? label->text() == genericFallbackText()
                                        : label->text().startsWith(kNoConnection);
            if (!label->isVisible() || !failure)
                continue;
            for (QWidget* around = label->parentWidget(); around && around != page;
                 around = around->parentWidget())
                for (QAbstractButton* button : around->findChildren<QAbstractButton*>())
                    if (button->isVisible() && (button->text() == QStringLiteral("تلاش مجدد") ||
                                                button->text() == QStringLiteral("تلاش دوباره")))
                        return button;
        }
        return nullptr;
    }

    // Waits on the program's clock as short as a first retry's.
    int firstRetryWaits() const
    {
        int count = 0;
        for (const auto delay : clock.pendingDelays())
            if (delay <= RetryOnUnavailableInterceptor::kBaseDelay)
                ++count;
        return count;
    }

    // Until the page's requests wait for their retries and no further one has come for a while.
    bool awaitFirstRetries(int before, bool portal)
    {
        if (!driveUntil([&] { return retryOnPage(portal) || firstRetryWaits() > before; },
                        kNetworkMs))
            return false;
        QElapsedTimer quiet;
        quiet.start();
        std::vector<std::chrono::milliseconds> seen = clock.pendingDelays();
        return driveUntil(
            [&] {
                if (clock.pendingDelays() != seen) {
                    seen = clock.pendingDelays();
                    quiet.restart();
                }
                return quiet.elapsed() >= kQuietMs;
            },
            kNetworkMs);
    }

    // An account of the business's chart, read past the screens' shared chart so that it is not
    // loaded before the page asks for it.
    qint64 someAccountId()
    {
        const auto accounts =
            testing::syncAwait(program().read(chartOfAccountsRepositoryProvider)->listAccounts());
        return accounts.empty() ? 0 : accounts.front().id;
    }
};

class OfflinePageTest : public OfflinePagesFlowTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(OfflinePageTest, ShowsTheFailureWithARetryThatLoadsItOnceTheServerIsBack)
{
    const OfflinePage& page = offlinePages()[std::size_t(GetParam())];
    ASSERT_NO_FATAL_FAILURE(signInFor(page));
    QString location = page.location;
    if (location.contains(QStringLiteral(":id"))) {
        const qint64 id = someAccountId();
        ASSERT_NE(id, 0);
        location = routes::withId(location, id);
    }

    const int port = m_standIn.server().port();
    m_standIn.server().stop();
    const int waitsBefore = firstRetryWaits();
    router().go(location);
    ASSERT_TRUE(awaitFirstRetries(waitsBefore, page.portal))
        << "no request of the page waits for its retry";
    // The whole budget of the retries in one step: what is left is the network's own time.
    clock.advance(kRetryBudget);
    QPointer<QAbstractButton> retry;
    ASSERT_TRUE(driveUntil([&] { return (retry = retryOnPage(page.portal)); }, kNetworkMs))
        << "no failure with its retry at " << router().location().toStdString();

    m_standIn.server().start(port);
    QTest::mouseClick(retry.data(), Qt::LeftButton);
    EXPECT_TRUE(driveUntil([&] { return page.loaded(router().currentPage()); }, kNetworkMs))
        << "the retry did not load the page";
    EXPECT_EQ(retryOnPage(page.portal), nullptr);
}

INSTANTIATE_TEST_SUITE_P(EveryPage, OfflinePageTest,
                         ::testing::Range(0, int(offlinePages().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(offlinePages()[std::size_t(info.param)].name);
                         });

TEST_F(OfflinePagesFlowTest, TheAccountFormsReadNothingAndShowAtOnce)
{
    signInTo(QString::fromUtf8(standin::kDemoMarket),
             QString::fromUtf8(standin::kMarketOwnerMobile),
             QString::fromUtf8(standin::kMarketOwnerPassword));
    const auto accounts =
        testing::syncAwait(program().read(chartOfAccountsRepositoryProvider)->listAccounts());
    ASSERT_FALSE(accounts.empty());
    const Account& account = accounts.front();

    m_standIn.server().stop();
    const struct
    {
        QString location;
        QVariant extra;
    } forms[] = {
        {routes::kLedgerAccountNew, {}},
        {routes::withId(routes::kLedgerAccountNewChild, account.id), QVariant::fromValue(account)},
        {routes::withId(routes::kLedgerAccountEdit, account.id), QVariant::fromValue(account)},
    };
    for (const auto& form : forms) {
        router().go(form.location, form.extra);
        EXPECT_TRUE(driveUntil([&] {
            return shows(AccountFormPage::kSubmitKey)(router().currentPage());
        })) << form.location.toStdString();
    }
}

} // namespace
} // namespace orvane

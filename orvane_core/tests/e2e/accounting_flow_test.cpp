// The accounting, dashboard and tax-system clients and controllers against the stand-in server:
// a chart built for a new business, a journal entry posted once and reversed, statements that
// balance, dashboard figures that agree with the invoices, a tax-system send, and overlapping
// loads answered in reverse order.

#include "accounting/accounting_providers.h"
#include "accounting/accounting_tools_exception.h"
#include "accounting/accounting_tools_repository.h"
#include "accounting/chart_of_accounts_controller.h"
#include "accounting/chart_of_accounts_repository.h"
#include "accounting/fiscal_year_controller.h"
#include "accounting/fiscal_year_repository.h"
#include "dashboard/dashboard_controllers.h"
#include "dashboard/dashboard_providers.h"
#include "dashboard/dashboard_repository.h"
#include "invoicing/invoice_repository.h"
#include "invoicing/invoicing_providers.h"
#include "mudian/mudian_providers.h"
#include "mudian/mudian_repository.h"
#include "parties/parties_providers.h"
#include "parties/party_repository.h"
#include "support/stand_in_fixture.h"
#include "tools/stand_in_server/request_hold.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::processEvents;
using testing::syncAwait;

class AccountingFlowTest : public testing::StandInFixture
{
protected:
    // Stands for an open screen: the listener keeps the controller in use for the length of the
    // test.
    template<typename Entry> void open(ProviderContainer& c, const Entry& entry)
    {
        m_screens.push_back(c.listen(entry, [](auto&&...) {}));
    }

    // Waits for the first state of the wanted type, without asking whether it is newer than the
    // last one seen. After a change, callers must therefore check the content as well, as the
    // chart test does with the number of accounts.
    template<typename State, typename Entry> State loaded(ProviderContainer& c, const Entry& entry)
    {
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. On a timeout the check fails and an empty State is returned, so std::get does not
        // throw on top of it.
        EXPECT_TRUE(driveUntil([&] { return std::holds_alternative<State>(c.read(entry)); }));
        const auto state = c.read(entry);
        return std::holds_alternative<State>(state) ? std::get<State>(state) : State{};
    }

    // Every invoice of the business, all types, all pages.
    std::vector<Invoice> allInvoices(ProviderContainer& c)
    {
        std::vector<Invoice> found;
        InvoiceListQuery query;
        query.anyType = true;
        // Stops after 49 pages even if the server keeps reporting more, so a paging error cannot
        // make the test run forever.
        for (query.page = 1; query.page < 50; ++query.page) {
            InvoicePage page = syncAwait(c.read(invoiceRepositoryProvider)->listInvoices(query));
            found.insert(found.end(), page.data.begin(), page.data.end());
            if (!page.hasMore)
                break;
        }
        return found;
    }

    // Every customer and supplier of the business, all pages.
    std::vector<Party> allParties(ProviderContainer& c)
    {
        std::vector<Party> found;
        PartyListRequest request;
        // The same limit of 49 pages as for the invoices.
        for (request.page = 1; request.page < 50; ++request.page) {
            PartyPage page = syncAwait(c.read(partyRepositoryProvider)->listParties(request));
            found.insert(found.end(), page.data.begin(), page.data.end());
            if (!page.hasMore)
                break;
        }
        return found;
    }

    std::vector<Subscription> m_screens;
};

// The states in which an invoice counts in the figures below; partly and fully paid ones are still
// issued. Invoices in other states are left out of the sums.
bool isIssued(const Invoice& invoice)
{
    return invoice.status == InvoiceStatus::issued ||
           invoice.status == InvoiceStatus::partiallyPaid || invoice.status == InvoiceStatus::paid;
}

// Returns a pointer into the vector that was passed, or null when no account has the code. The
// vector must outlive the pointer and stay unchanged, so callers keep it in a local variable
// instead of passing a temporary.
const Account* accountCoded(const std::vector<Account>& accounts, const QString& code)
{
    const auto found = std::find_if(accounts.begin(), accounts.end(),
                                    [&](const Account& a) { return a.code == code; });
    return found == accounts.end() ? nullptr : &*found;
}

TEST_F(AccountingFlowTest, ANewBusinessBuildsItsChartPostsAndReversesAnEntryAndItsBooksBalance)
{
    auto program = signedInTo(testing::kDemoShop);
    ProviderContainer& c = *program;
    open(c, chartOfAccountsControllerProvider);
    EXPECT_TRUE(
        loaded<ChartOfAccountsLoaded>(c, chartOfAccountsControllerProvider).accounts.empty())
        << "the shop is not set up yet";
    const auto options =
        syncAwait(c.read(chartOfAccountsRepositoryProvider)->fetchBootstrapOptions());
    EXPECT_FALSE(options.alreadySeeded);
    // Makes sure the server offers the category before the chart is built with it.
    ASSERT_NE(std::find(options.categories.begin(), options.categories.end(),
                        BusinessCategory::computerStore),
              options.categories.end());

    auto& chart = c.read(chartOfAccountsControllerProvider.notifier());
    syncAwait(chart.bootstrapAccounts(BusinessCategory::computerStore, QDate(2025, 3, 21)));
    const auto built = loaded<ChartOfAccountsLoaded>(c, chartOfAccountsControllerProvider).accounts;
    const Account* cashGroup = accountCoded(built, QStringLiteral("1-11-110"));
    const Account* capital = accountCoded(built, QStringLiteral("3-31-310-3101"));
    // Both pointers are used below, so the test must stop here if either account is missing.
    ASSERT_TRUE(cashGroup && capital);
    EXPECT_EQ(cashGroup->level, AccountLevel::sub);
    const qint64 capitalId = capital->id;

    // The new account is placed under the cash group by its parent's id. The level, the postable
    // flag and the type checked below are not given in the call.
    syncAwait(chart.createAccount(QStringLiteral("1-11-110-77"), QStringLiteral("صندوق دوم"),
                                  std::nullopt, cashGroup->id, std::nullopt));
    const auto grown = loaded<ChartOfAccountsLoaded>(c, chartOfAccountsControllerProvider).accounts;
    // The controller must already show the new account once createAccount has finished: loaded
    // accepts any loaded state, so a list from before the change would fail on its size.
    ASSERT_EQ(grown.size(), built.size() + 1);
    const Account* till = accountCoded(grown, QStringLiteral("1-11-110-77"));
    ASSERT_TRUE(till);
    EXPECT_EQ(till->level, levelForNewAccount(cashGroup->level));
    EXPECT_TRUE(till->isPostable);
    EXPECT_EQ(till->type, AccountType::asset);
    const qint64 tillId = till->id;

    open(c, fiscalYearControllerProvider);
    const FiscalYear year = loaded<FiscalYearLoaded>(c, fiscalYearControllerProvider).current;
    // The entries are posted with today's date, so the current fiscal year has to contain it.
    const QDate today = QDate::currentDate();
    EXPECT_LE(year.startDate.date(), today);
    EXPECT_GE(year.endDate.date(), today);

    auto& tools = *c.read(accountingToolsRepositoryProvider);
    // Sent with both createEntry calls. The server recognises the repeat by it and answers with
    // the entry already posted.
    const QString key = QStringLiteral("journal-form-1");
    // Two lines with 750000 on opposite sides, so the entry balances. Its total is 750000, the sum
    // of one side, not 1500000.
    const std::vector<NewJournalLine> lines{{tillId, 750000, 0}, {capitalId, 0, 750000}};
    const JournalEntry posted = syncAwait(
        tools.createEntry(today, QStringLiteral("آورده‌ی صندوق"), key, lines));
    const JournalEntry again = syncAwait(
        tools.createEntry(today, QStringLiteral("آورده‌ی صندوق"), key, lines));
    EXPECT_EQ(again.id, posted.id) << "the same key on a repeat posts nothing new";
    EXPECT_TRUE(posted.isManual);
    EXPECT_EQ(posted.total, 750000);
    const JournalEntryPage manual = syncAwait(tools.listEntries(true, 1));
    // Counted before the reversal is made. One entry shows that the repeated call added nothing,
    // beyond returning the same id.
    ASSERT_EQ(manual.entries.size(), 1u);

    const JournalEntry reversal = syncAwait(tools.reverseEntry(posted.id));
    EXPECT_TRUE(reversal.isReversal);
    // An entry can be reversed once; a second attempt must fail instead of moving the money again.
    EXPECT_THROW(syncAwait(tools.reverseEntry(posted.id)), AccountingToolsException);

    const TrialBalance trial = syncAwait(tools.trialBalance(year.id));
    EXPECT_EQ(trial.totalDebit, trial.totalCredit);
    EXPECT_GT(trial.totalDebit, 0) << "the shop's invoices post too";
    const auto tillRow = std::find_if(trial.rows.begin(), trial.rows.end(), [](const auto& row) {
        return row.code == QStringLiteral("1-11-110-77");
    });
    ASSERT_NE(tillRow, trial.rows.end());
    // The reversal posts opposite amounts and does not delete the entry. The account therefore
    // shows 750000 on both sides rather than 0 on both.
    EXPECT_EQ(tillRow->debit, 750000);
    EXPECT_EQ(tillRow->credit, 750000);

    // One row for the entry and one for its reversal, and 750000 less 750000 closes at 0.
    const AccountLedger ledger = syncAwait(tools.accountLedger(tillId, std::nullopt, std::nullopt));
    EXPECT_EQ(ledger.rows.size(), 2u);
    EXPECT_EQ(ledger.closing, 0);
    // A ledger that starts tomorrow leaves out both rows, since they are dated no later than
    // today.
    EXPECT_TRUE(
        syncAwait(tools.accountLedger(tillId, today.addDays(1), std::nullopt)).rows.empty());

    const IncomeStatement income = syncAwait(tools.incomeStatement(year.id));
    EXPECT_EQ(income.netIncome, income.totalRevenue - income.totalExpense);
    const BalanceSheet sheet = syncAwait(tools.balanceSheet(std::nullopt));
    // The result of the running year is a term of its own here. Without it the two sides would
    // differ by that amount.
    EXPECT_EQ(sheet.totalAssets, sheet.totalLiabilities + sheet.totalEquity + sheet.currentEarnings)
        << "assets are what is owed plus what is owned";
}

TEST_F(AccountingFlowTest, DashboardFiguresAgreeWithThePartiesAndTheInvoices)
{
    auto program = signedInTo(testing::kDemoMarket);
    ProviderContainer& c = *program;
    // Fetched once and used for both the overdue sum and the sales of every period. The expected
    // figures are added up here from the plain lists, independently of the server's dashboard
    // totals.
    const std::vector<Invoice> invoices = allInvoices(c);
    ASSERT_FALSE(invoices.empty());

    open(c, receivablesPayablesControllerProvider);
    const auto summary =
        loaded<ReceivablesPayablesLoaded>(c, receivablesPayablesControllerProvider).summary;
    // What customers owe and what is owed to suppliers are the parties' own balances, money on
    // account and balances carried over included; what is overdue is the invoices' part of it.
    qint64 receivable = 0, payable = 0, overdue = 0;
    for (const Party& party : allParties(c)) {
        // Stops before the breakdown is used, because reading an empty optional is undefined
        // behaviour.
        ASSERT_TRUE(party.balanceBreakdown.has_value()) << party.name.toStdString();
        receivable += party.balanceBreakdown->receivable;
        payable += party.balanceBreakdown->payable;
    }
    for (const Invoice& invoice : invoices) {
        if (!isIssued(invoice))
            continue;
        const qint64 open = invoice.outstandingTotal.value_or(0);
        // Money flows towards the business for a sale and also for goods returned to a supplier.
        // Overdue purchases and sales returns are not part of this figure.
        const bool owedToUs =
            invoice.type == InvoiceType::sales || invoice.type == InvoiceType::purchaseReturn;
        if (owedToUs && invoice.daysOverdue.value_or(0) > 0)
            overdue += open;
    }
    // Guards against an empty comparison: with no balances at all, the equality below would hold
    // as 0 == 0.
    EXPECT_GT(receivable, 0);
    EXPECT_EQ(summary.receivableTotal, receivable);
    EXPECT_EQ(summary.payableTotal, payable);
    EXPECT_EQ(summary.overdueTotal, overdue);
    // Every overdue amount must land in exactly one age group. One left out or counted twice would
    // make the sum differ from the total.
    EXPECT_EQ(summary.aging.days1To30 + summary.aging.days31To60 + summary.aging.days61To90 +
                  summary.aging.over90,
              overdue);

    open(c, dashboardTrendsControllerProvider);
    for (const DashboardPeriod period : kDashboardPeriods) {
        c.read(dashboardPeriodControllerProvider.notifier()).select(period);
        // Right after select, the controller may still hold the figures of the previous period.
        // Waiting for any loaded state would accept those, so the period is compared too.
        ASSERT_TRUE(driveUntil([&] {
            const auto state = c.read(dashboardTrendsControllerProvider);
            return std::holds_alternative<DashboardTrendsLoaded>(state) &&
                   std::get<DashboardTrendsLoaded>(state).trends.period == period;
        })) << toWire(period).toStdString();
        const DashboardTrends trends =
            std::get<DashboardTrendsLoaded>(c.read(dashboardTrendsControllerProvider)).trends;
        qint64 sales = 0;
        for (const Invoice& invoice : invoices) {
            const QDate day = invoice.date.date();
            // Both ends of the range count, and only the dates are compared, so an invoice from
            // the last day is included whatever its time.
            if (!isIssued(invoice) || day < trends.from.date() || day > trends.to.date())
                continue;
            if (invoice.type == InvoiceType::sales)
                sales += invoice.total;
            else if (invoice.type == InvoiceType::salesReturn)
                sales -= invoice.total;
        }
        EXPECT_EQ(trends.sales.total, sales) << toWire(period).toStdString();
        // The chart's points must add up to the headline total, so an invoice that falls between
        // two points would be noticed.
        qint64 series = 0;
        for (const auto& point : trends.sales.series)
            series += point.total;
        EXPECT_EQ(series, trends.sales.total) << toWire(period).toStdString();
        // The monthly comparison has six points whichever period is selected.
        EXPECT_EQ(trends.salesVsPurchases.size(), 6u);
    }

    auto& dashboard = *c.read(dashboardRepositoryProvider);
    const ProductSnapshot snapshot = syncAwait(dashboard.getProductSnapshot());
    EXPECT_GT(snapshot.goodsCount, 0);
    EXPECT_GT(snapshot.costValue, 0);
    EXPECT_EQ(snapshot.potentialProfit, snapshot.saleValue - snapshot.costValue);
    const LowStockSummary low = syncAwait(dashboard.getLowStock());
    EXPECT_GE(low.count, snapshot.lowStockCount) << "the card also lists the empty ones";
    EXPECT_GT(low.count, 0);
    for (const auto& item : low.items) {
        // An item without a minimum could not be low, and the next line uses the value. Stock
        // equal to the minimum counts as low.
        ASSERT_TRUE(item.minStock) << item.name.toStdString();
        EXPECT_LE(item.stockQuantity, *item.minStock) << item.name.toStdString();
    }
    const ProductInsights insights =
        syncAwait(dashboard.getProductInsights(DashboardPeriod::fiscalYear));
    EXPECT_GT(insights.revenue, 0);
    // The three classes divide the products among them: each product belongs to one, so their
    // counts add up to the whole.
    EXPECT_EQ(insights.concentration.a.count + insights.concentration.b.count +
                  insights.concentration.c.count,
              insights.concentration.productsCount);
}

TEST_F(AccountingFlowTest, TaxSystemSettingsThenOneInvoiceSentChangesTheOverview)
{
    auto program = signedInTo(testing::kDemoShop);
    auto& mudian = *program->read(mudianRepositoryProvider);
    MudianSettings settings = syncAwait(mudian.getSettings());
    EXPECT_FALSE(settings.enabled);
    EXPECT_FALSE(settings.hasKey);

    const MudianOverview before = syncAwait(mudian.getOverview());
    ASSERT_FALSE(before.items.empty());
    // Copied, so that the same invoice can be followed through the failed send, the send that
    // works and the second overview.
    const MudianAttentionItem waiting = before.items.front();
    EXPECT_THROW(syncAwait(mudian.sendInvoice(waiting.invoiceId)), InvoicingException)
        << "not set up";

    syncAwait(mudian.updateSettings(std::nullopt, std::nullopt, QStringLiteral("A1B2C3"),
                                    QStringLiteral("41118765432")));
    // Creating the key also yields the certificate request, whose text form is checked below. The
    // certificate, the connection check and switching on follow in that order.
    settings = syncAwait(
        mudian.createKey(QStringLiteral("10101234567"), QStringLiteral("فروشگاه دیجیتال آرین")));
    // The request is optional, and the next line reads through it.
    ASSERT_TRUE(settings.csr);
    EXPECT_TRUE(settings.csr->startsWith(QStringLiteral("-----BEGIN CERTIFICATE REQUEST-----")));
    syncAwait(mudian.uploadCertificate(std::nullopt, true));
    settings = syncAwait(mudian.checkConnection());
    // The flag is optional: comparing it with true also fails when no check has been recorded.
    EXPECT_EQ(settings.lastCheckOk, true);
    settings = syncAwait(mudian.updateSettings(true, std::nullopt, std::nullopt, std::nullopt));
    EXPECT_TRUE(settings.enabled);
    // Enabled and live are separate settings. The send below is a trial one, which is why its
    // result can be expected at once.
    EXPECT_FALSE(settings.isLive());
    EXPECT_TRUE(std::all_of(settings.steps.begin(), settings.steps.end(),
                            [](const MudianStep& step) { return step.done; }));

    const MudianInvoiceInfo sent = syncAwait(mudian.sendInvoice(waiting.invoiceId));
    EXPECT_EQ(sent.status, QStringLiteral("confirmed")) << "a trial send is confirmed at once";
    EXPECT_TRUE(sent.taxId);
    EXPECT_FALSE(sent.canSend);
    ASSERT_EQ(sent.history.size(), 1u);

    const MudianOverview after = syncAwait(mudian.getOverview());
    // One invoice moves from "none" to "confirmed", so one count grows by 1 and the other shrinks
    // by 1. Comparing with the earlier overview avoids relying on the demo data's own numbers.
    EXPECT_EQ(after.countOf(QStringLiteral("confirmed")),
              before.countOf(QStringLiteral("confirmed")) + 1);
    EXPECT_EQ(after.countOf(QStringLiteral("none")), before.countOf(QStringLiteral("none")) - 1);
    EXPECT_TRUE(std::none_of(after.items.begin(), after.items.end(), [&](const auto& item) {
        return item.invoiceId == waiting.invoiceId;
    }));
    // Sends what is left, after which no invoice may remain in the "none" state.
    EXPECT_FALSE(syncAwait(mudian.sendAll()).isEmpty());
    EXPECT_EQ(syncAwait(mudian.getOverview()).countOf(QStringLiteral("none")), 0);
}

TEST_F(AccountingFlowTest, OverlappingLoadsAnsweredInReverseOrderShowTheLatest)
{
    auto program = signedInTo(testing::kDemoMarket);
    ProviderContainer& c = *program;
    standin::RequestHold& answers = server->answers();
    // Waits until exactly this many requests for the path are held. Each scenario needs it between
    // two loads, because the order of arrival decides which one is released as the newest.
    const auto awaitWaiting = [&](const std::string& path, std::size_t count) {
        return driveUntil([&] { return answers.waiting(path) == count; });
    };

    // Trends: a retry for the month is overtaken by the seven days, whose answer comes first.
    const std::string trendsPath = "/api/dashboard/trends";
    open(c, dashboardTrendsControllerProvider);
    ASSERT_EQ(loaded<DashboardTrendsLoaded>(c, dashboardTrendsControllerProvider).trends.period,
              DashboardPeriod::month);
    // Holding starts after the first load has finished; otherwise that load would be held and
    // never complete.
    answers.hold(trendsPath);
    // Kept so that the test can wait for this reload at the end, after its answer has been let
    // through.
    auto retry = c.read(dashboardTrendsControllerProvider.notifier()).reload();
    ASSERT_TRUE(awaitWaiting(trendsPath, 1));
    c.read(dashboardPeriodControllerProvider.notifier()).select(DashboardPeriod::sevenDays);
    ASSERT_TRUE(awaitWaiting(trendsPath, 2));
    // Later requests pass freely from here on, but the two already held stay until they are
    // released one by one.
    answers.stopHolding(trendsPath);
    // The newest is the seven-day request, so its answer arrives before the month's.
    ASSERT_TRUE(answers.releaseNewest(trendsPath));
    ASSERT_TRUE(driveUntil([&] {
        return std::holds_alternative<DashboardTrendsLoaded>(
            c.read(dashboardTrendsControllerProvider));
    }));
    // Now the overtaken answer for the month arrives. It must not replace what is shown.
    ASSERT_TRUE(answers.releaseNewest(trendsPath));
    // Waits until the late answer has been dealt with. Without this the check could run before it
    // arrives and pass for the wrong reason.
    syncAwait(std::move(retry));
    EXPECT_EQ(
        std::get<DashboardTrendsLoaded>(c.read(dashboardTrendsControllerProvider)).trends.period,
        DashboardPeriod::sevenDays);

    // Fiscal year: the boundaries change between two reloads; the earlier answer comes last.
    open(c, fiscalYearControllerProvider);
    const FiscalYear year = loaded<FiscalYearLoaded>(c, fiscalYearControllerProvider).current;
    const std::string currentPath = "/api/fiscal-years/current";
    auto& years = c.read(fiscalYearControllerProvider.notifier());
    answers.hold(currentPath);
    auto first = years.reload();
    ASSERT_TRUE(awaitWaiting(currentPath, 1));
    // One day earlier is enough to tell the two answers apart.
    const QDate movedEnd = year.endDate.date().addDays(-1);
    // Goes through the repository and not the controller, so the controller learns of the new end
    // only from its next reload.
    syncAwait(
        c.read(fiscalYearRepositoryProvider)->update(year.id, year.startDate.date(), movedEnd));
    auto second = years.reload();
    ASSERT_TRUE(awaitWaiting(currentPath, 2));
    answers.stopHolding(currentPath);
    // Lets the second reload's answer through first, the one that carries the moved end.
    ASSERT_TRUE(answers.releaseNewest(currentPath));
    ASSERT_TRUE(driveUntil([&] {
        return std::holds_alternative<FiscalYearLoaded>(c.read(fiscalYearControllerProvider));
    }));
    ASSERT_TRUE(answers.releaseNewest(currentPath));
    syncAwait(std::move(first));
    // Both reloads must be finished before the end date is compared, for the same reason as with
    // the trends.
    syncAwait(std::move(second));
    EXPECT_EQ(
        std::get<FiscalYearLoaded>(c.read(fiscalYearControllerProvider)).current.endDate.date(),
        movedEnd);

    // Chart: an account added between two reloads; the reload without it answers last.
    open(c, chartOfAccountsControllerProvider);
    const auto chart = loaded<ChartOfAccountsLoaded>(c, chartOfAccountsControllerProvider).accounts;
    const Account* cash = accountCoded(chart, QStringLiteral("1-11-110"));
    ASSERT_TRUE(cash);
    const std::string accountsPath = "/api/accounts";
    auto& accounts = c.read(chartOfAccountsControllerProvider.notifier());
    answers.hold(accountsPath);
    auto stale = accounts.reload();
    ASSERT_TRUE(awaitWaiting(accountsPath, 1));
    // Stopped for a while so that requests to this path from the owner's program are not caught.
    // The first reload is already held and stays so.
    answers.stopHolding(accountsPath);
    // Added by the market's owner: the demo user is staff there and may not write the books.
    auto owner = startProgram();
    syncAwait(session(*owner).login(QString::fromUtf8(standin::kMarketOwnerMobile),
                                    QString::fromUtf8(standin::kMarketOwnerPassword)));
    // The account must go into the same business that the demo user has open, or the second reload
    // would not find it.
    syncAwait(session(*owner).switchTenant(tenantNamed(*owner, testing::kDemoMarket)));
    // The parent id comes from the demo user's chart. It is valid here because both programs work
    // on the same business.
    syncAwait(owner->read(chartOfAccountsRepositoryProvider)
                  ->createAccount(QStringLiteral("1-11-110-88"), QStringLiteral("صندوق شعبه"),
                                  std::nullopt, cash->id, std::nullopt));
    // Held again for the second reload only; together with the first one, two requests are then
    // waiting.
    answers.hold(accountsPath);
    auto fresh = accounts.reload();
    ASSERT_TRUE(awaitWaiting(accountsPath, 2));
    answers.stopHolding(accountsPath);
    ASSERT_TRUE(answers.releaseNewest(accountsPath));
    ASSERT_TRUE(driveUntil([&] {
        return std::holds_alternative<ChartOfAccountsLoaded>(
            c.read(chartOfAccountsControllerProvider));
    }));
    // The older list, without the new account, arrives last and must be ignored.
    ASSERT_TRUE(answers.releaseNewest(accountsPath));
    syncAwait(std::move(stale));
    syncAwait(std::move(fresh));
    const auto shown =
        std::get<ChartOfAccountsLoaded>(c.read(chartOfAccountsControllerProvider)).accounts;
    // Compared with the chart from before the two reloads: one account more, and the next line
    // makes sure it is the one the owner added.
    EXPECT_EQ(shown.size(), chart.size() + 1);
    EXPECT_TRUE(accountCoded(shown, QStringLiteral("1-11-110-88")));
}

} // namespace
} // namespace orvane

/*
 * Builds one accounting page per Screen value and brings it to the state to be pictured. The
 * constructor signs in, posts a journal entry unless the chart is to be empty, and only then
 * builds the page, because the ledger opens on the account that entry was posted to. Afterwards
 * prepare() waits for the page's data and types, clicks or expands what the picture needs. Both
 * halves switch on the same m_screen, so a new screen needs a case in each. The function template
 * at the end wraps a screen as a table entry whose callbacks run these two halves in that order.
 */
#pragma once

// The accounting screens of the demo market on a stand-in server of their own, signed in as its
// owner: the chart, a new child account, the journal with an entry's sheet, the journal form
// filled, an account's ledger and the three reports; and the empty chart of a new business.

#include "accounting/accounting_providers.h"
#include "accounting/chart_of_accounts_controller.h"
#include "accounting/journal_actions.h"
#include "accounting/journal_list_controller.h"
#include "features/accounting/account_form_page.h"
#include "features/accounting/account_ledger_page.h"
#include "features/accounting/chart_of_accounts_page.h"
#include "features/accounting/financial_reports_page.h"
#include "features/accounting/journal_entry_form_page.h"
#include "features/accounting/journal_entry_list_page.h"
#include "platform/ui/snack_bar_host.h"
#include "stand_in_scene.h"
#include "widgets/paged_list_view.h"

#include <QDialog>
#include <QTreeView>
#include <QVBoxLayout>

namespace orvane::screenshots {

class AccountingScene final : public StandInScene
{
public:
    enum class Screen {
        chart,
        chartEmpty,
        childForm,
        journal,
        entrySheet,
        journalForm,
        ledger,
        trialBalance,
        incomeStatement,
        balanceSheet
    };

    // The new business is used for the empty chart alone; the other screens share the market's
    // owner.
    explicit AccountingScene(Screen screen)
        : StandInScene(screen == Screen::chartEmpty ? standin::kNewBusinessMobile
                                                    : standin::kMarketOwnerMobile,
                       screen == Screen::chartEmpty ? standin::kNewBusinessPassword
                                                    : standin::kMarketOwnerPassword,
                       QString::fromUtf8(screen == Screen::chartEmpty ? standin::kNewBusiness
                                                                      : standin::kDemoMarket)),
          m_screen(screen)
    {
        new SnackBarHost(this);
        // Must come before build(), which reads m_expense for the ledger. The empty chart is
        // skipped because it has no accounts to post to.
        if (screen != Screen::chartEmpty)
            postEntry();
        layout()->addWidget(m_page = build());
    }

    static AccountingScene& of(QWidget* page) { return *static_cast<AccountingScene*>(page); }

    // Until the screen shows what it loads, and the state to grab is reached.
    void prepare()
    {
        switch (m_screen) {
        case Screen::chart:
            if (auto* tree = shown<QTreeView>(ChartOfAccountsPage::kTreeKey)) {
                // An empty model has no valid index to expand, so the rows must be there first.
                // The path then opened is the first root, its first child, and that child's first
                // child, which becomes the current row.
                wait([tree] { return tree->model()->rowCount() > 0; });
                tree->setFocus();
                tree->expand(tree->model()->index(0, 0));
                const QModelIndex general = tree->model()->index(0, 0, tree->model()->index(0, 0));
                tree->expand(general);
                tree->setCurrentIndex(tree->model()->index(0, 0, general));
            }
            break;
        case Screen::chartEmpty:
            // The returned widget is not needed; the call is there to have the setup on screen
            // before its toggle is clicked.
            shown(EmptyChartSetup::kConfirmKey);
            click(EmptyChartSetup::kYearToggleKey);
            break;
        case Screen::childForm:
            // The form is filled but not submitted, so the chart on the server does not change.
            type(AccountFormPage::kCodeKey, QStringLiteral("1-1-9"));
            type(AccountFormPage::kNameKey, QStringLiteral("صندوق فروشگاه دوم"));
            break;
        case Screen::journal:
        case Screen::entrySheet:
            if (auto* list = shown<PagedListView>(JournalEntryListPage::kListKey)) {
                wait([list] { return list->model()->rowCount() > 0; });
                if (m_screen == Screen::entrySheet) {
                    // The cast holds because build() makes a JournalEntryListPage for this screen,
                    // and row 0 exists once the wait above has succeeded.
                    static_cast<JournalEntryListPage*>(m_page)->openEntry(0);
                    coverWithSheet();
                }
            }
            break;
        case Screen::journalForm:
            fillForm();
            break;
        case Screen::ledger:
            shown(AccountLedgerPage::kClosingKey);
            break;
        case Screen::trialBalance:
            shown(FinancialReportsPage::kTrialCheckKey);
            break;
        case Screen::incomeStatement:
            shown(FinancialReportsPage::kIncomeNetKey);
            break;
        case Screen::balanceSheet:
            shown(FinancialReportsPage::kCurrentEarningsKey);
            break;
        }
        // The condition never holds, so every screen gets this full extra time to settle after its
        // own case is done.
        wait([] { return false; }, 300);
    }

private:
    // Gives the accounts once the controller has loaded them, or an empty list if the wait ends
    // without that, so callers must cope with finding nothing.
    std::vector<Account> chart()
    {
        container().read(chartOfAccountsControllerProvider);
        wait([this] {
            return std::holds_alternative<ChartOfAccountsLoaded>(
                container().read(chartOfAccountsControllerProvider));
        });
        // Kept in a local because get_if returns a pointer into it.
        const ChartOfAccountsState state = container().read(chartOfAccountsControllerProvider);
        const auto* loaded = std::get_if<ChartOfAccountsLoaded>(&state);
        return loaded ? loaded->accounts : std::vector<Account>{};
    }

    // The first match in the chart's own order, or nothing; each call goes through chart() again.
    std::optional<Account> first(const std::function<bool(const Account&)>& matches)
    {
        for (const Account& account : chart())
            if (matches(account))
                return account;
        return std::nullopt;
    }

    // Asks for the detail level as well as the postable flag, so an account of another level is
    // passed over even if it is marked postable.
    std::optional<Account> postable(AccountType type)
    {
        return first([type](const Account& a) {
            return a.type == type && a.isPostable && a.level == AccountLevel::detail;
        });
    }

    // A manual rent payment on the books, so the journal and the ledger show one.
    void postEntry()
    {
        const auto expense = postable(AccountType::expense);
        const auto cash = postable(AccountType::asset);
        // Without both accounts nothing is posted and m_expense stays empty; the ledger is then
        // built for account 0.
        if (!expense || !cash)
            return;
        bool done = false;
        // Everything is handed over as parameters, which the coroutine keeps in its own frame
        // while suspended; captures would stay behind in the lambda object. The shared pointer
        // keeps the actions alive until the post has finished.
        auto posting = [](std::shared_ptr<JournalActions> actions, qint64 debit, qint64 credit,
                          bool* done) -> QCoro::Task<> {
            // A failed post is swallowed and the flag is still set after it, so the wait below
            // ends either way and the pictures simply lack the entry.
            try {
                co_await actions->post(QDate::currentDate(),
                                       QStringLiteral("پرداخت اجاره‌ی مهر"),
                                       QStringLiteral("0123456789abcdef"),
                                       {{debit, 45'000'000, 0}, {credit, 0, 45'000'000}});
            } catch (...) {
            }
            *done = true;
        };
        runDetached(
            posting(container().read(journalActionsProvider), expense->id, cash->id, &done));
        wait([&done] { return done; });
        // Set even when the post failed, so the ledger still opens on a real account.
        m_expense = expense;
    }

    QWidget* build()
    {
        ProviderContainer& c = container();
        switch (m_screen) {
        case Screen::chart:
        case Screen::chartEmpty:
            return new ChartOfAccountsPage(c);
        case Screen::childForm:
            // The new account goes under the first account of the general level; if the chart has
            // none, the plain form is shown instead.
            if (auto parent =
                    first([](const Account& a) { return a.level == AccountLevel::general; }))
                return AccountFormPage::createChild(c, *parent);
            return new AccountFormPage(c);
        case Screen::journal:
        case Screen::entrySheet:
            return new JournalEntryListPage(c);
        case Screen::journalForm:
            return new JournalEntryFormPage(c);
        case Screen::ledger:
            return new AccountLedgerPage(c, m_expense ? m_expense->id : 0);
        case Screen::trialBalance:
            // The number picks the report: 0 for the trial balance, 1 for the income statement,
            // and 2 for the balance sheet, which leaves the switch and reaches the last return.
            return new FinancialReportsPage(c, 0);
        case Screen::incomeStatement:
            return new FinancialReportsPage(c, 1);
        case Screen::balanceSheet:
            break;
        }
        return new FinancialReportsPage(c, 2);
    }

    // Debits the first line and credits the second with the same 1,250,000, so the totals agree.
    // Both lines must already exist in a fresh form, since the add button is clicked only
    // afterwards, for one more line.
    void fillForm()
    {
        type(JournalEntryFormPage::kDescriptionKey, QStringLiteral("خرید لوازم اداری"));
        type(JournalEntryFormPage::debitKey(0), QStringLiteral("1,250,000"));
        type(JournalEntryFormPage::creditKey(1), QStringLiteral("1,250,000"));
        if (auto* add = shown<QAbstractButton>(JournalEntryFormPage::kAddLineKey))
            add->click();
    }

    Screen m_screen;
    // The page's real type follows from m_screen. Adding it to the layout makes it a child widget,
    // so it is not deleted here.
    QWidget* m_page = nullptr;
    std::optional<Account> m_expense;
};

// One scene of the table: a screen of the accounting area at the compact and expanded widths.
template<typename SceneT>
SceneT accountingScene(const QString& name, AccountingScene::Screen screen)
{
    // The screen is captured by value, so the builder can run long after this call. It ignores the
    // container it is given, as the scene uses its own.
    return {name,
            [screen](ProviderContainer&) -> QWidget* { return new AccountingScene(screen); },
            [](QWidget* page, ProviderContainer&) { AccountingScene::of(page).prepare(); },
            {}};
}

} // namespace orvane::screenshots

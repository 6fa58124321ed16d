// The books from the program's root. The demo user posts a two-line manual entry, finds it on the
// journal, reverses it, sees both on the account's ledger and a balanced trial balance. The same
// entry typed in toman and in rial is stored as the rials the business's unit makes of it. The
// owner of a new business builds a chart from the empty-chart card, adds a child account,
// renames it and deletes it.

#include "accounting/accounting_providers.h"
#include "accounting/accounting_tools_repository.h"
#include "accounting/chart_of_accounts_controller.h"
#include "features/accounting/account_form_page.h"
#include "features/accounting/account_ledger_page.h"
#include "features/accounting/accounting_page_parts.h"
#include "features/accounting/chart_of_accounts_page.h"
#include "features/accounting/financial_reports_page.h"
#include "features/accounting/journal_entry_form_page.h"
#include "features/accounting/journal_entry_list_page.h"
#include "features/accounting/journal_entry_sheet.h"
#include "features/auth/login_page.h"
#include "formatting/currency_unit.h"
#include "formatting/formatting_providers.h"
#include "formatting/money_format.h"
#include "invoicing/accounting_settings_repository.h"
#include "invoicing/invoicing_providers.h"
#include "invoicing/models/accounting_settings.h"
#include "nav/routes.h"
#include "preferences/preferences_providers.h"
#include "preferences/user_preferences_controller.h"
#include "preferences/user_preferences_repository.h"
#include "support/list_rows.h"
#include "support/program_fixture.h"
#include "widgets/ledger_account_picker.h"
#include "widgets/money_text.h"
#include "widgets/paged_list_view.h"
#include "widgets/unsaved_changes_guard.h"

#include <QApplication>
#include <QLabel>
#include <QTableWidget>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::processEvents;

// Drives the program's accounting pages by clicks and keystrokes, then checks the result in
// provider state, on-screen labels and entries read back through the repository. The helpers keep
// no state of their own: each call reads the providers or the visible widgets afresh. Work in the
// program finishes later than the click that starts it, so a step is followed by a wait on the
// state it should reach, and the next step relies on that wait. Accounts are chosen from the
// loaded chart rather than by fixed ids, so the chart has to be there before a line is filled.
// Each test starts with a sign-in, because the pages are opened as a particular user of a
// particular business.
class AccountingFlowTest : public testing::ProgramFixture
{
protected:
    // Gives an empty vector both for a chart with no accounts and for one that is not loaded, so
    // callers wait for a non-empty result before they pick from it.
    std::vector<Account> chart()
    {
        // The state is held in a local because the pointer from get_if points into it.
        const ChartOfAccountsState state = program().read(chartOfAccountsControllerProvider);
        const auto* loaded = std::get_if<ChartOfAccountsLoaded>(&state);
        return loaded ? loaded->accounts : std::vector<Account>{};
    }

    // Takes the first match in the chart's own order, so the same chart gives the same account. A
    // chart that is not loaded gives nullopt, just as one without a match does.
    std::optional<Account> firstPostable(AccountType type)
    {
        for (const Account& account : chart())
            if (account.type == type && account.isPostable && account.isActive &&
                account.level == AccountLevel::detail)
                return account;
        return std::nullopt;
    }

    // Opens the line's account field and picks `account` in its sheet.
    void pick(int line, const Account& account)
    {
        auto* field = visible<LedgerAccountPickerField>(JournalEntryFormPage::accountKey(line));
        // A failed ASSERT in a void helper leaves the helper alone: the failure is recorded and
        // the calling test goes on.
        ASSERT_NE(field, nullptr);
        auto* box = field->findChild<QAbstractButton*>(AccountPickerFieldBase::kBoxObjectName);
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box, Qt::LeftButton);
        // The option is found by account id, so accounts with similar names cannot be mixed up.
        const QString option = LedgerAccountPickerSheet::defaultOptionKey(account.id);
        // The row may appear some time after the sheet opens, so it is awaited before it is
        // clicked.
        ASSERT_TRUE(testing::driveUntil([&] { return bool(testing::shownRow(option, modal())); }));
        ASSERT_TRUE(testing::clickShownRow(option, modal()));
        // The sheet has to be gone before the caller goes on, or the next click or keystroke would
        // meet the modal instead of the form.
        ASSERT_TRUE(driveUntil([] { return !modalOpen(); }));
    }

    // Clicks the journal row of that entry.
    void openRow(const QString& key)
    {
        auto* list = visible<PagedListView>(JournalEntryListPage::kListKey);
        ASSERT_NE(list, nullptr);
        // Assigned inside the wait below, so the index that ends the wait is the one that gets
        // clicked.
        QModelIndex row;
        ASSERT_TRUE(driveUntil([&] { return (row = list->indexOfKey(key)).isValid(); }))
            << key.toStdString();
        // visualRect gives viewport coordinates, and a row scrolled out of view would yield a
        // point outside the viewport. Scrolling comes first, and the click goes to the viewport
        // because that is where an item view receives the mouse.
        list->scrollTo(row);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
    }

    // The business's display unit becomes `unit` on the server, and the program reads it again.
    void showMoneyIn(CurrencyUnit unit)
    {
        AccountingSettingsRepository& settings =
            *program().read(accountingSettingsRepositoryProvider);
        // The present settings are read first and copied field by field into the update, so that
        // the display unit is the one value that changes.
        const AccountingSettings now = testing::syncAwait(settings.getSettings());
        InvoicingSettingsUpdate update;
        update.salesReceivableAccountId = now.salesReceivableAccountId;
        update.salesRevenueAccountId = now.salesRevenueAccountId;
        update.vatPayableAccountId = now.vatPayableAccountId;
        update.vatRatePercent = now.vatRatePercent;
        update.vatEnabled = now.vatEnabled;
        update.showTaxOnInvoice = now.showTaxOnInvoice;
        update.currencyDisplayUnit = unit;
        update.chequeReceivableHoldingAccountId = now.chequeReceivableHoldingAccountId;
        update.chequePayableHoldingAccountId = now.chequePayableHoldingAccountId;
        update.chequeReceivableBouncedAccountId = now.chequeReceivableBouncedAccountId;
        update.chequePayableBouncedAccountId = now.chequePayableBouncedAccountId;
        update.invoiceEditWindowDays = now.invoiceEditWindowDays;
        // Raised when the settings just read hold no edit window, so a business without one sends
        // an explicit clear along with the empty value. With a window of 7 days the flag is false
        // and 7 is sent.
        update.clearInvoiceEditWindow = !now.invoiceEditWindowDays;
        testing::syncAwait(settings.updateSettings(update));
        program().invalidate(currencyUnitProvider);
        // Waiting on the formatter itself means a form opened after this call finds the new unit
        // already in force.
        ASSERT_TRUE(
            driveUntil([&] { return program().read(moneyFormatterProvider).unit() == unit; }));
    }

    // Lists the ids in the controller's loaded state, in its order. While the list is loading the
    // result is empty, which lets a wait for new ids simply continue.
    std::vector<qint64> journalIds()
    {
        const JournalListState state = program().read(journalListControllerProvider);
        std::vector<qint64> ids;
        if (const auto* loaded = std::get_if<JournalListLoaded>(&state))
            for (const JournalEntry& entry : loaded->entries)
                ids.push_back(entry.id);
        return ids;
    }

    // The number the server gave an entry of the journal on screen.
    QString numberOf(qint64 id)
    {
        const JournalListState state = program().read(journalListControllerProvider);
        if (const auto* loaded = std::get_if<JournalListLoaded>(&state))
            for (const JournalEntry& entry : loaded->entries)
                if (entry.id == id)
                    return entry.number;
        // ASSERT macros need a void function, so a missing entry is recorded with ADD_FAILURE and
        // an empty string is returned.
        ADD_FAILURE() << "entry " << id << " is not on the journal";
        return {};
    }
};

TEST_F(AccountingFlowTest, AnEntryPostedAndReversedShowsOnTheLedgerAndTheTrialBalanceBalances)
{
    // The market's owner: the market is set up and its owner may manage the books.
    signInTo(QString::fromUtf8(standin::kDemoMarket),
             QString::fromUtf8(standin::kMarketOwnerMobile),
             QString::fromUtf8(standin::kMarketOwnerPassword));
    // The push is started without waiting for its result; awaitLocation tells when the route has
    // been reached.
    runDetached(router().push(routes::kJournal));
    awaitLocation(routes::kJournal);
    ASSERT_TRUE(driveUntil(
        [&] {
            return std::holds_alternative<JournalListLoaded>(
                program().read(journalListControllerProvider));
        },
        10000));
    // Only the manual entries: the new one is among them, whatever the invoices' dates.
    click(JournalEntryListPage::kManualFilterKey);
    // Both halves are needed: a loaded state alone could still be the unfiltered list, and the
    // flag alone could be set while the filtered list is on its way.
    ASSERT_TRUE(driveUntil(
        [&] {
            return std::holds_alternative<JournalListLoaded>(
                       program().read(journalListControllerProvider)) &&
                   program().read(journalListControllerProvider.notifier()).manualOnly();
        },
        10000));
    // Taken after the filter is on. With a snapshot of the unfiltered list, an older manual entry
    // brought in by the filter would count as new.
    const std::vector<qint64> before = journalIds();

    click(JournalEntryListPage::kAddKey);
    awaitLocation(routes::kJournalNew);
    ASSERT_TRUE(driveUntil([&] { return !chart().empty(); }));
    const std::optional<Account> expense = firstPostable(AccountType::expense);
    const std::optional<Account> cash = firstPostable(AccountType::asset);
    ASSERT_TRUE(expense && cash);
    type(JournalEntryFormPage::kDescriptionKey, QStringLiteral("اجاره‌ی مهر"));
    pick(0, *expense);
    pick(1, *cash);
    // Persian digits, as a bookkeeper types them.
    type(JournalEntryFormPage::debitKey(0), QStringLiteral("۷۰۰۰"));
    type(JournalEntryFormPage::creditKey(1), QStringLiteral("7000"));
    // The balanced status shows that the Persian ۷۰۰۰ and the Latin 7000 were read as the same
    // amount.
    EXPECT_EQ(visible<QLabel>(JournalEntryFormPage::kStatusKey)->text(),
              QStringLiteral("سند تراز است"));
    click(JournalEntryFormPage::kSaveKey);

    // Back on the journal, reloaded from page 1 with the new entry on it.
    awaitLocation(routes::kJournal);
    // Finds what was added since the snapshot by comparing ids, so entries that were already on
    // the journal do not matter.
    const auto newIds = [&] {
        std::vector<qint64> fresh;
        for (qint64 id : journalIds())
            if (std::count(before.begin(), before.end(), id) == 0)
                fresh.push_back(id);
        return fresh;
    };
    // Zero new ids means the reload is still under way; the wait ends at exactly one.
    ASSERT_TRUE(driveUntil([&] { return newIds().size() == 1; }));
    const qint64 posted = newIds().front();

    openRow(JournalEntryListPage::entryKey(posted));
    click(EntrySheet::kReverseKey);
    auto* confirm = inModal<QAbstractButton>(EntrySheet::kConfirmKey);
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(confirm, Qt::LeftButton);
    // Reversing adds a second entry and leaves the posted one in place, hence two new ids. The
    // modal must be closed as well.
    ASSERT_TRUE(driveUntil([&] { return !modalOpen() && newIds().size() == 2; }));
    const std::vector<qint64> fresh = newIds();
    // Does not depend on the journal's sort order. If the posted id is 41 and the fresh ids are 42
    // and 41, the first is not 41, so the reversal is 42.
    const qint64 reversal = fresh[0] == posted ? fresh[1] : fresh[0];
    // The ledger is checked by entry number, not id, so both numbers are taken here while the
    // journal state still lists the entries.
    const QString postedNumber = numberOf(posted);
    const QString reversalNumber = numberOf(reversal);

    // The expense account's ledger holds both postings.
    runDetached(router().push(QStringLiteral("/accounts/%1/ledger").arg(expense->id)));
    auto* rows = visible<QTableWidget>(AccountLedgerPage::kRowsKey);
    ASSERT_NE(rows, nullptr);
    QStringList numbers;
    for (int row = 0; row < rows->rowCount(); ++row)
        numbers << rows->item(row, 1)->text();
    // The whole cell text has to match, including what isolatedCode puts around the number. On
    // failure the column's texts are printed.
    EXPECT_TRUE(numbers.contains(QStringLiteral("سند ") + isolatedCode(postedNumber)))
        << numbers.join(u',').toStdString();
    EXPECT_TRUE(numbers.contains(QStringLiteral("سند ") + isolatedCode(reversalNumber)));

    runDetached(router().push(routes::kAccountingReports));
    auto* check = visible<QLabel>(FinancialReportsPage::kTrialCheckKey);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->text(), FinancialReportsPage::kBalancedText);
    // The two totals are compared with each other and not with a fixed sum, since the business's
    // other entries count in them too.
    EXPECT_EQ(visible<MoneyText>(FinancialReportsPage::kTrialTotalsKey)->amount(),
              visible<MoneyText>(FinancialReportsPage::kTrialCreditKey)->amount());
}

TEST_F(AccountingFlowTest, AManualEntryIsTypedInTheBusinesssUnitAndStoredInRials)
{
    signInTo(QString::fromUtf8(standin::kDemoMarket),
             QString::fromUtf8(standin::kMarketOwnerMobile),
             QString::fromUtf8(standin::kMarketOwnerPassword));
    const struct
    {
        CurrencyUnit unit;
        // Rials expected for a typed 1,000. One toman is ten rials, so toman gives 10,000, while
        // rial stays at 1,000.
        qint64 stored;
    } cases[] = {{CurrencyUnit::toman, 10'000}, {CurrencyUnit::rial, 1'000}};
    for (const auto& c : cases) {
        const QString unit = currencyUnitLabel(c.unit);
        SCOPED_TRACE(unit.toStdString());
        // The unit is switched before the form opens, so the form's labels and its reading of
        // amounts follow it.
        showMoneyIn(c.unit);
        // The unit's name makes the description different in each round, so the second round
        // cannot find the first round's entry on the server.
        const QString description = QStringLiteral("سند به ") + unit;

        runDetached(router().push(routes::kJournalNew));
        awaitLocation(routes::kJournalNew);
        ASSERT_TRUE(driveUntil([&] { return !chart().empty(); }));
        const std::optional<Account> expense = firstPostable(AccountType::expense);
        const std::optional<Account> cash = firstPostable(AccountType::asset);
        ASSERT_TRUE(expense && cash);
        auto* debit = visible<QLineEdit>(JournalEntryFormPage::debitKey(0));
        ASSERT_NE(debit, nullptr);
        EXPECT_EQ(debit->placeholderText(), QStringLiteral("بدهکار (") + unit + u')');
        EXPECT_EQ(visible<QLineEdit>(JournalEntryFormPage::creditKey(1))->placeholderText(),
                  QStringLiteral("بستانکار (") + unit + u')');
        type(JournalEntryFormPage::kDescriptionKey, description);
        pick(0, *expense);
        pick(1, *cash);
        // One amount has a thousands separator and the other has none; both must be read as 1,000.
        type(JournalEntryFormPage::debitKey(0), QStringLiteral("1,000"));
        type(JournalEntryFormPage::creditKey(1), QStringLiteral("1000"));
        // The totals on the form stay in the typed unit. Rials are checked further down, on the
        // stored entry.
        EXPECT_EQ(visible<QLabel>(QStringLiteral("journal-totals-debit"))->text(),
                  QStringLiteral("جمع بدهکار: 1,000 ") + unit);
        EXPECT_EQ(visible<QLabel>(QStringLiteral("journal-totals-credit"))->text(),
                  QStringLiteral("جمع بستانکار: 1,000 ") + unit);
        click(JournalEntryFormPage::kSaveKey);
        // The form was pushed over whatever page was showing, so the wait is for leaving it and
        // not for a particular destination.
        ASSERT_TRUE(driveUntil([&] { return router().location() != routes::kJournalNew; }));

        // What the server keeps, read back from it.
        const JournalEntryPage page = testing::syncAwait(
            program().read(accountingToolsRepositoryProvider)->listEntries(true, 1));
        const auto stored =
            std::find_if(page.entries.begin(), page.entries.end(), [&](const JournalEntry& entry) {
                return entry.description == description;
            });
        // Checked before the iterator is dereferenced, as the line count is before the lines are
        // indexed.
        ASSERT_NE(stored, page.entries.end());
        ASSERT_EQ(stored->lines.size(), 2u);
        // The total is one side of the entry and not debit plus credit: 10,000 in the toman round,
        // not 20,000.
        EXPECT_EQ(stored->total, c.stored);
        EXPECT_EQ(stored->lines[0].debit, c.stored);
        EXPECT_EQ(stored->lines[0].credit, 0);
        EXPECT_EQ(stored->lines[1].credit, c.stored);
        EXPECT_EQ(stored->lines[1].debit, 0);
    }
}

TEST_F(AccountingFlowTest, LeavingAnUnpostedEntryAsks)
{
    signInTo(QString::fromUtf8(standin::kDemoMarket),
             QString::fromUtf8(standin::kMarketOwnerMobile),
             QString::fromUtf8(standin::kMarketOwnerPassword));
    runDetached(router().push(routes::kJournal));
    awaitLocation(routes::kJournal);
    const auto openForm = [&] {
        runDetached(router().push(routes::kJournalNew));
        awaitLocation(routes::kJournalNew);
        ASSERT_TRUE(driveUntil([&] { return !chart().empty(); }));
        ASSERT_NE(visible(JournalEntryFormPage::kDescriptionKey), nullptr);
    };
    const auto pressEsc = [] {
        // Esc goes to the widget that has the focus, as it would from a real keyboard, so the
        // window must be active at this point.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key_Escape);
        // Gives the program a chance to react, so that the later check for no dialog is not made
        // before one could have opened.
        processEvents(3);
    };
    const auto asked = [] {
        return driveUntil([] { return inModal(UnsavedChangesGuard::kDialogObjectName); }, 3000);
    };

    // What is on the form when Esc is pressed, and whether leaving asks.
    const struct
    {
        const char* name;
        std::function<void()> enter;
        bool asks;
    } cases[] = {
        {"nothing", [] {}, false},
        {"typed and erased",
         [&] {
             type(JournalEntryFormPage::kDescriptionKey, QStringLiteral("اجاره"));
             auto* field = visible<QLineEdit>(JournalEntryFormPage::kDescriptionKey);
             // The word has five letters, so five backspaces leave the field empty again. The
             // guard must judge by what the form holds, not by whether it was ever touched.
             for (int i = 0; i < 5; ++i)
                 QTest::keyClick(field, Qt::Key_Backspace);
         },
         false},
        {"a description",
         [&] { type(JournalEntryFormPage::kDescriptionKey, QStringLiteral("اجاره")); }, true},
        {"an amount", [&] { type(JournalEntryFormPage::debitKey(1), QStringLiteral("500")); },
         true},
        {"a line more", [&] { click(JournalEntryFormPage::kAddLineKey); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openForm();
        c.enter();
        pressEsc();
        if (!c.asks) {
            EXPECT_FALSE(modalOpen());
            awaitLocation(routes::kJournal);
            continue;
        }
        ASSERT_TRUE(asked());
        // Esc by itself must not leave: the form stays the current location until the dialog is
        // answered.
        EXPECT_EQ(router().location(), routes::kJournalNew);
        QTest::mouseClick(inModal<QPushButton>(UnsavedChangesGuard::kLeaveObjectName),
                          Qt::LeftButton);
        awaitLocation(routes::kJournal);
        // The window manager's part: the offscreen platform gives no window the focus back.
        ASSERT_TRUE(driveUntil([] { return !modalOpen(); }));
        m_root->activateWindow();
        // The next round's Esc needs a focused widget, which Qt reports only while a window is
        // active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_root.get()));
    }
}

TEST_F(AccountingFlowTest, AnEmptyChartIsBuiltAndAChildIsAddedRenamedAndDeleted)
{
    // A signed-out start lands on the login page, with /home kept in encoded form as the page that
    // was asked for.
    awaitLocation(QStringLiteral("/login?from=%2Fhome"));
    type(LoginPage::kMobileKey, QString::fromUtf8(standin::kNewBusinessMobile));
    type(LoginPage::kPasswordKey, QString::fromUtf8(standin::kNewBusinessPassword));
    click(LoginPage::kSubmitKey);
    awaitLocation(routes::kSetup);
    // The wizard is another area's: its end is the welcome marked done.
    PreferencesUpdate done;
    done.welcomeCompleted = true;
    // Awaited to its end, so the welcome already counts as done when the chart is opened.
    testing::syncAwait(program().read(userPreferencesControllerProvider.notifier()).update(done));
    router().go(routes::kAccountsChart);
    awaitLocation(routes::kAccountsChart);

    click(EmptyChartSetup::kConfirmKey);
    auto* tree = visible<QTreeView>(ChartOfAccountsPage::kTreeKey);
    ASSERT_NE(tree, nullptr);
    // The controller's state and the tree's model are checked separately, because the steps below
    // use rows of the tree.
    ASSERT_TRUE(driveUntil([&] { return !chart().empty() && tree->model()->rowCount() > 0; }));
    // The tree opens and closes a group from the keyboard.
    tree->setFocus();
    // The keys below and the add-child button work on the current row, here the first top-level
    // group.
    tree->setCurrentIndex(tree->model()->index(0, 0));
    QTest::keyClick(tree, Qt::Key_Plus);
    EXPECT_TRUE(tree->isExpanded(tree->model()->index(0, 0)));
    QTest::keyClick(tree, Qt::Key_Minus);
    EXPECT_FALSE(tree->isExpanded(tree->model()->index(0, 0)));
    // The cast is unchecked, so the chart page's tree must use an AccountTreeModel. The pointer
    // serves the rest of the test and needs that same model to outlive the visits to the form.
    const auto* model = static_cast<AccountTreeModel*>(tree->model());
    // Copied out of the model, because the chart's contents change once the child is saved.
    const Account group = *model->accountAt(tree->currentIndex());

    click(ChartOfAccountsPage::kAddChildKey);
    awaitLocation(QStringLiteral("/accounts/%1/new-child").arg(group.id));
    type(AccountFormPage::kCodeKey, group.code + QStringLiteral("-9"));
    type(AccountFormPage::kNameKey, QStringLiteral("حساب آزمایشی"));
    click(AccountFormPage::kSubmitKey);
    awaitLocation(routes::kAccountsChart);
    // Reads the chart anew on each call and returns a copy, so it can be polled until a saved name
    // appears or a deleted one is gone.
    const auto named = [&](const QString& name) -> std::optional<Account> {
        for (const Account& account : chart())
            if (account.name == name)
                return account;
        return std::nullopt;
    };
    ASSERT_TRUE(driveUntil([&] { return named(QStringLiteral("حساب آزمایشی")).has_value(); }));
    const Account child = *named(QStringLiteral("حساب آزمایشی"));
    // The test never enters a parent; it reaches the form through the group's id in the route.
    EXPECT_EQ(child.parentId, group.id);

    tree = visible<QTreeView>(ChartOfAccountsPage::kTreeKey);
    // The model may show the child later than the controller's state does, so its index is awaited
    // too.
    ASSERT_TRUE(driveUntil([&] { return model->indexOfId(child.id).isValid(); }));
    tree->setCurrentIndex(model->indexOfId(child.id));
    click(ChartOfAccountsPage::kEditKey);
    awaitLocation(QStringLiteral("/accounts/%1/edit").arg(child.id));
    auto* name = visible<QLineEdit>(AccountFormPage::kNameKey);
    ASSERT_NE(name, nullptr);
    // The old name is cleared first, so that the new text replaces it instead of being added to
    // it.
    name->selectAll();
    QTest::keyClick(name, Qt::Key_Backspace);
    type(AccountFormPage::kNameKey, QStringLiteral("حساب تازه"));
    click(AccountFormPage::kSubmitKey);
    awaitLocation(routes::kAccountsChart);
    ASSERT_TRUE(driveUntil([&] { return named(QStringLiteral("حساب تازه")).has_value(); }));

    tree = visible<QTreeView>(ChartOfAccountsPage::kTreeKey);
    ASSERT_TRUE(driveUntil([&] { return model->indexOfId(child.id).isValid(); }));
    tree->setCurrentIndex(model->indexOfId(child.id));
    click(ChartOfAccountsPage::kDeleteKey);
    auto* sure = inModal<QAbstractButton>(ChartOfAccountsPage::kDeleteConfirmKey);
    ASSERT_NE(sure, nullptr);
    QTest::mouseClick(sure, Qt::LeftButton);
    // The check for a non-empty chart matters: chart() is also empty during a reload, when no name
    // can be found, and without it the wait could end before the deletion is shown.
    ASSERT_TRUE(driveUntil(
        [&] {
            return !modalOpen() && !chart().empty() &&
                   !named(QStringLiteral("حساب تازه")).has_value();
        },
        10000));
}

} // namespace
} // namespace orvane

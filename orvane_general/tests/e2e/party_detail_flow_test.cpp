// A party's page from the program's root as the supermarket's owner: opened from the party list,
// 500,000 received into the cash box through the settle sheet, the receipt read on the
// statement, erased from its row, the statement saved as a PDF through the save dialog (named
// after the party, closing on the balance the screen shows), and the insights period switched.

#include "features/parties/party_detail_page.h"
#include "features/parties/party_insights_tab.h"
#include "features/parties/party_list_page.h"
#include "features/parties/party_statement_rows.h"
#include "features/parties/party_statement_tab.h"
#include "features/printing/pdf_reading.h"
#include "features/treasury/manual_treasury_transaction_sheet.h"
#include "formatting/formatting_providers.h"
#include "formatting/pdf_text.h"
#include "nav/routes.h"
#include "parties/models/party_balance_label.h"
#include "parties/parties_providers.h"
#include "parties/party_insights_key.h"
#include "parties/party_list_controller.h"
#include "parties/party_statement_controller.h"
#include "parties/party_statement_export.h"
#include "support/program_fixture.h"
#include "treasury/treasury_account_repository.h"
#include "treasury/treasury_providers.h"
#include "widgets/money_formatter_scope.h"
#include "widgets/paged_list_view.h"
#include "widgets/soft_card.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <set>

#include "support/list_rows.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::squeezed;

using testing::driveUntil;
using testing::processEvents;

// Takes one party's page through a receipt, its erasing, an export and the insights in a single
// test, where each stage uses what the one before left. The row found after the receipt gives the
// position for the menu and the transaction id that must disappear, and the closing balance read
// after the erasing is the one looked for in the PDF. Actions go through the widgets, while most
// waits watch the providers' state. Before rows are counted, the statement is paged to its end,
// since counts of partly loaded statements could not be compared.
class PartyDetailFlowTest : public testing::ProgramFixture
{
protected:
    // The query must be the one the tab on screen uses: wholeStatement clicks the tab's button and
    // expects this state to grow.
    PartyStatementState statement(qint64 partyId)
    {
        return program().read(partyStatementControllerProvider(
            PartyStatementQuery{partyId, std::nullopt, std::nullopt}));
    }
    // Every page of the statement on screen, asked for with its footer's button.
    const PartyStatementLoaded* wholeStatement(qint64 partyId)
    {
        // Each round waits for a loaded state and returns it if nothing more is to come, else asks
        // for the next page. A statement of three pages takes two clicks and returns in the third
        // round. The bound of 50 ends a statement that never reports its end, with null as the
        // result.
        for (int round = 0; round < 50; ++round) {
            EXPECT_TRUE(driveUntil(
                [&] { return std::holds_alternative<PartyStatementLoaded>(statement(partyId)); },
                10000));
            // The returned pointer looks into this member, so it outlives the call but is good
            // only until the next call overwrites the state. Callers copy out what they need
            // before paging again.
            m_statement = statement(partyId);
            const auto* loaded = std::get_if<PartyStatementLoaded>(&m_statement);
            if (!loaded || !loaded->hasMore)
                return loaded;
            const size_t shown = loaded->rows.size();
            click(PartyStatementTab::kLoadMoreKey);
            EXPECT_TRUE(driveUntil(
                [&] {
                    // Polled into a local copy, so that m_statement stays as it was. While the
                    // state is anything but loaded, get_if gives null and the wait goes on.
                    const PartyStatementState next = statement(partyId);
                    const auto* more = std::get_if<PartyStatementLoaded>(&next);
                    return more && more->rows.size() > shown;
                },
                10000));
        }
        return nullptr;
    }
    // A dialog is a window of its own, so it is sought among the application's top-level widgets
    // and not under the page.
    static QFileDialog* saveDialog()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    }

    PartyStatementState m_statement;
};

TEST_F(PartyDetailFlowTest, ReceiveEraseExportAndInsights)
{
    signInTo(QString::fromUtf8(standin::kDemoMarket),
             QString::fromUtf8(standin::kMarketOwnerMobile),
             QString::fromUtf8(standin::kMarketOwnerPassword));
    awaitLocation(routes::kHome);

    qint64 cashId = 0;
    for (const TreasuryAccount& account : testing::syncAwait(
             program().read(treasuryAccountRepositoryProvider)->listTreasuryAccounts()))
        if (account.type == TreasuryAccountType::cash && account.isActive && !cashId)
            cashId = account.id;
    ASSERT_NE(cashId, 0) << "the demo business has a cash box";

    // The party list's row opens the party's page.
    router().go(routes::kParties);
    awaitLocation(routes::kParties);
    const QString restaurant = QStringLiteral("رستوران شب‌های تهران");
    // Copied out of the list, as the state read in each poll lives only for that poll.
    std::optional<Party> party;
    ASSERT_TRUE(driveUntil(
        [&] {
            const PartyListState state = program().read(partyListControllerProvider);
            if (const auto* list = std::get_if<PartyListLoaded>(&state))
                for (const Party& one : list->items)
                    if (one.name == restaurant)
                        party = one;
            return party.has_value();
        },
        10000));
    auto* list = visible<PagedListView>(PartyListPage::kKeys.list);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(
        driveUntil([&] { return list->indexOfKey(PartyListPage::rowKey(party->id)).isValid(); }));
    list->setFocus();
    // Return acts on the current row, so the party's row has to be made current before the key is
    // sent.
    list->setCurrentIndex(list->indexOfKey(PartyListPage::rowKey(party->id)));
    QTest::keyClick(list, Qt::Key_Return);
    awaitLocation(routes::withId(routes::kParty, party->id));
    auto* page = qobject_cast<PartyDetailPage*>(router().currentPage());
    ASSERT_NE(page, nullptr);
    ASSERT_NE(visible<QWidget>(QStringLiteral("party-detail-name")), nullptr);

    // Receive 500,000 into the cash box: straight to the sheet with one account, else chosen.
    // The amount is in the unit the sheet shows, which follows the preferences as they load.
    const std::set<qint64> received{
        *MoneyFormatter(CurrencyUnit::rial).parseInput(QStringLiteral("500000")),
        *MoneyFormatter(CurrencyUnit::toman).parseInput(QStringLiteral("500000"))};
    click(PartyDetailPage::kReceiveKey);
    ASSERT_TRUE(driveUntil([&] { return modalOpen(); }));
    if (inModal<QWidget>(PartyDetailPage::kSettleSheetKey)) {
        ASSERT_TRUE(testing::clickShownRow(PartyDetailPage::settleOptionKey(cashId)));
        // A modal was already open for the choice of account, so modalOpen() would tell nothing
        // here; the amount field shows that the next sheet has come.
        ASSERT_TRUE(driveUntil(
            [&] { return inModal<QLineEdit>(ManualTreasuryTransactionSheet::kAmountKey); }));
    }
    auto* amount = inModal<QLineEdit>(ManualTreasuryTransactionSheet::kAmountKey);
    ASSERT_NE(amount, nullptr);
    amount->setFocus();
    testing::typeText(amount, QStringLiteral("500000"));
    auto* submit = inModal<QAbstractButton>(ManualTreasuryTransactionSheet::kSubmitKey);
    ASSERT_NE(submit, nullptr);
    QTest::mouseClick(submit, Qt::LeftButton);
    ASSERT_TRUE(driveUntil([&] { return !modalOpen(); })) << "the receipt is saved";

    // The statement shows the receipt as an erasable row on its last page, once it has been
    // read again after the save.
    const PartyStatementLoaded* loaded = nullptr;
    int receiptRow = -1;
    std::optional<PartyStatementRow> receipt;
    // The statement from before the save is a loaded one too, so waiting for the loaded state
    // cannot tell old from new. The rows are therefore searched up to 20 times, with events run in
    // between to let the reload in.
    for (int attempt = 0; attempt < 20 && receiptRow < 0; ++attempt) {
        if (attempt > 0)
            processEvents(20);
        loaded = wholeStatement(party->id);
        ASSERT_NE(loaded, nullptr);
        int index = 0;
        for (const PartyStatementRow& row : loaded->rows) {
            // There is no break, so the last match wins: with matches at positions 3 and 17,
            // receiptRow ends as 17. That prefers the row nearest the statement's end over an
            // earlier receipt of the same amount.
            if (row.treasuryTransactionId && received.contains(row.credit) && row.canErase) {
                receiptRow = index;
                receipt = row;
            }
            ++index;
        }
    }
    // The streamed part runs only when the assertion fails; it lists each row as credit,
    // transaction id (0 for none) and whether it can be erased.
    ASSERT_GE(receiptRow, 0) << "no erasable receipt of 500,000 among " << [&] {
        QStringList seen;
        for (const PartyStatementRow& row : loaded->rows)
            seen << QStringLiteral("%1/%2/%3")
                        .arg(row.credit)
                        .arg(row.treasuryTransactionId.value_or(0))
                        .arg(row.canErase);
        return seen.join(u' ').toStdString();
    }();
    ASSERT_NE(visible<QWidget>(PartyStatementTab::kClosingKey), nullptr);
    // Taken now because loaded points into m_statement, which the paging after the erasing
    // overwrites. With 42 rows here, 41 must be left then.
    const size_t rowsWithReceipt = loaded->rows.size();

    // Erased from its row's menu, after the warning.
    auto* statementRows = visible<PagedListView>(PartyStatementTab::kRowsKey);
    ASSERT_NE(statementRows, nullptr);
    // The key is built from the row's position and not from an id, so receiptRow fits only while
    // the view shows the rows in the order they were counted in.
    const QModelIndex receiptIndex =
        statementRows->indexOfKey(PartyStatementTab::rowKey(receiptRow));
    ASSERT_TRUE(receiptIndex.isValid());
    const QRect menuButton =
        statementRows->buttonRect(receiptIndex, PartyStatementRowDelegate::kMenuButton);
    ASSERT_FALSE(menuButton.isEmpty());
    QTest::mouseClick(statementRows->viewport(), Qt::LeftButton, {}, menuButton.center());
    QMenu* menu = nullptr;
    ASSERT_TRUE(driveUntil([&] {
        // The popup menu is a top-level window, so it is found by its object name among those and
        // not among the page's children.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->objectName() == PartyStatementTab::kRowMenuKey)
                menu = qobject_cast<QMenu*>(top);
        return menu != nullptr;
    }));
    auto* erase = menu->findChild<QAction*>(PartyStatementTab::kRowEraseKey);
    ASSERT_NE(erase, nullptr);
    ASSERT_TRUE(erase->isEnabled());
    erase->trigger();
    // Triggering the action from code does not close the popup as a click would, so the menu is
    // closed here before the confirmation is used.
    menu->close();
    ASSERT_TRUE(driveUntil(
        [&] { return inModal<QWidget>(PartyStatementTab::kEraseConfirmKey) != nullptr; }));
    QTest::mouseClick(inModal<QAbstractButton>(PartyStatementTab::kEraseConfirmKey),
                      Qt::LeftButton);
    ASSERT_TRUE(driveUntil(
        [&] {
            const PartyStatementState next = statement(party->id);
            const auto* fresh = std::get_if<PartyStatementLoaded>(&next);
            // Compared by transaction id, as another row may have the same amount. The receipt's
            // id is set, so rows without one never match.
            return fresh && std::ranges::none_of(fresh->rows, [&](const PartyStatementRow& row) {
                       return row.treasuryTransactionId == receipt->treasuryTransactionId;
                   });
        },
        10000))
        << "the receipt leaves the statement";
    // A statement read anew may hold only its first pages, where the receipt's absence proves
    // little; the count is compared after paging to the end again.
    loaded = wholeStatement(party->id);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->rows.size(), rowsWithReceipt - 1);
    const qint64 closing = loaded->closingBalance;

    // Exported through the save dialog under the party's safe name.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    click(PartyStatementTab::kExportKey);
    ASSERT_TRUE(driveUntil([] { return saveDialog() != nullptr; }));
    QFileDialog* dialog = saveDialog();
    // This is the object name of the name field in Qt's own file dialog; a native dialog has no
    // such child, so the test needs the Qt one.
    const QString proposed = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
    EXPECT_EQ(proposed, partyStatementFileBase(restaurant) + QStringLiteral(".pdf"));
    // The fixed text backs up the check above, which would follow any change in
    // partyStatementFileBase. It shows the rule: spaces become hyphens, while the zero-width
    // non-joiner inside the second word stays.
    EXPECT_EQ(proposed, QStringLiteral("statement-رستوران-شب‌های-تهران.pdf"));
    dialog->setDirectory(folder.path());
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(proposed);
    // QFileDialog declares accept() protected, while QDialog has it public; the call through the
    // base is virtual and still runs the file dialog's own version.
    static_cast<QDialog*>(dialog)->accept();
    PartyStatementTab* tab = nullptr;
    for (PartyStatementTab* one : page->findChildren<PartyStatementTab*>())
        tab = one;
    ASSERT_NE(tab, nullptr);
    // The file is opened only after the export has ended, since before that it may be absent or
    // incomplete.
    ASSERT_TRUE(driveUntil([&] { return !tab->isExporting(); }));
    QFile saved(folder.filePath(proposed));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const testing::ReadPdf read(saved.readAll());
    ASSERT_GT(read.pages(), 0);
    const QString all = squeezed(read.allText());
    // The expected text goes through pdfText and squeezed, and the text read back through
    // squeezed, so that the two are compared in like form.
    EXPECT_TRUE(all.contains(squeezed(pdfText(restaurant)))) << all.toStdString();
    const PartyBalanceLabel closingLabel = *PartyBalanceLabel::from(closing);
    // The tab's own formatter is used, so the amount is expected in the unit the screen shows,
    // whichever the preferences chose.
    const MoneyFormatter shown = MoneyFormatterScope::of(tab);
    EXPECT_TRUE(all.contains(squeezed(pdfText(shown.format(closingLabel.amount)))))
        << all.toStdString();

    // Insights over another period: a request of its own.
    click(PartyDetailPage::tabKey(PartyTab::insights));
    ASSERT_TRUE(driveUntil(
        [&] {
            return program()
                .read(partyInsightsProvider(PartyInsightsKey{party->id, PartyInsightsPeriod::all}))
                .hasValue();
        },
        10000));
    click(PartyInsightsTab::periodKey(PartyInsightsPeriod::month));
    // The period is part of the provider's key, so the value already loaded for the other period
    // does not satisfy this wait.
    ASSERT_TRUE(driveUntil(
        [&] {
            return program()
                .read(
                    partyInsightsProvider(PartyInsightsKey{party->id, PartyInsightsPeriod::month}))
                .hasValue();
        },
        10000));
    auto* month = visible<QPushButton>(PartyInsightsTab::periodKey(PartyInsightsPeriod::month));
    ASSERT_NE(month, nullptr);
    EXPECT_TRUE(month->isChecked());
    // The party may have nothing to show for the month, so the empty view is accepted as well as
    // the filled one.
    EXPECT_TRUE(visible<QWidget>(QStringLiteral("party-insights-hero")) ||
                visible<QWidget>(QStringLiteral("party-insights-empty")));
}

} // namespace
} // namespace orvane

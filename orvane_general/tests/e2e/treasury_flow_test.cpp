// Cash boxes, bank accounts and card payments from the program's root against the stand-in
// server, signed in as the supermarket's owner: a bank account made on its form, a payment out
// of it booked to a ledger account and a transfer from it to the cash box, each on the sheet,
// and the balances that follow; then, on a device that is a card terminal, three card payments
// left unrecorded recovered over several starts.

#include "features/home/home_page.h"
#include "features/treasury/manual_treasury_transaction_sheet.h"
#include "features/treasury/treasury_account_form_page.h"
#include "features/treasury/treasury_account_list_page.h"
#include "features/treasury/treasury_account_list_rows.h"
#include "formatting/formatting_providers.h"
#include "formatting/isolated_code.h"
#include "invoicing/invoice_repository.h"
#include "invoicing/invoicing_providers.h"
#include "nav/routes.h"
#include "pos_terminal/pending_pos_payment.h"
#include "pos_terminal/pos_payment_service.h"
#include "pos_terminal/pos_terminal_providers.h"
#include "pos_terminal/pos_terminal_settings.h"
#include "support/fake_smart_pos_channel.h"
#include "support/list_rows.h"
#include "support/program_fixture.h"
#include "treasury/treasury_account_repository.h"
#include "treasury/treasury_providers.h"
#include "widgets/ledger_account_picker.h"
#include "widgets/money_text.h"

#include <QApplication>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::processEvents;

// Works the treasury pages and sheets as a user would and checks the results against repository
// reads from the same program. ProgramFixture supplies the root, navigation and widget lookups;
// this class adds treasury reads, helpers for the open modal and a way to make the server fail.
// The balance test takes a summary first, acts, waits for each sheet to close and then compares
// differences. The recovery test instead writes pending payments straight into the shared
// preferences and follows their attempt counts through a store of its own while the program is
// started again and again.
class TreasuryFlowTest : public testing::ProgramFixture
{
protected:
    // The default lets TEST_F construct the fixture without arguments, while a derived fixture can
    // hand in further provider overrides.
    explicit TreasuryFlowTest(std::vector<Override> extra = {}) : ProgramFixture(std::move(extra))
    {
    }

    void signInAsOwner()
    {
        signInTo(QString::fromUtf8(standin::kDemoMarket),
                 QString::fromUtf8(standin::kMarketOwnerMobile),
                 QString::fromUtf8(standin::kMarketOwnerPassword));
    }

    // Read from the container at each call and not kept, so a call made after a restart reaches
    // the repository of the program then running.
    TreasuryAccountRepository& treasury()
    {
        return *program().read(treasuryAccountRepositoryProvider);
    }
    TreasuryBalanceSummary summary() { return testing::syncAwait(treasury().getBalanceSummary()); }
    std::vector<TreasuryAccount> accounts()
    {
        return testing::syncAwait(treasury().listTreasuryAccounts());
    }

    // Picks the option of that key in the picker sheet the field opens.
    void pickIn(const QString& field, const QString& option)
    {
        // The field is only a frame around the picker; the part that reacts to the mouse is the
        // button inside it, found by its fixed object name.
        auto* box = inModal<QWidget>(field);
        ASSERT_NE(box, nullptr) << field.toStdString();
        auto* opener = box->findChild<QAbstractButton*>(QStringLiteral("account-picker-box"));
        ASSERT_NE(opener, nullptr) << field.toStdString();
        QTest::mouseClick(opener, Qt::LeftButton);
        // The picker sheet needs time to open and fill its rows, so the option must be on show
        // before it can be clicked.
        ASSERT_TRUE(testing::driveUntil([&] { return bool(testing::shownRow(option)); }))
            << option.toStdString();
        ASSERT_TRUE(testing::clickShownRow(option));
        // Lets the events queued by the choice run before the next helper looks for its field in a
        // modal.
        processEvents();
    }

    void typeInModal(const QString& key, const QString& text)
    {
        auto* field = inModal<QLineEdit>(key);
        ASSERT_NE(field, nullptr) << key.toStdString();
        // Nothing is selected first, so the field is expected to be empty: the text is added to
        // whatever it holds.
        field->setFocus();
        testing::typeText(field, text);
    }

    void clickInModal(const QString& key)
    {
        auto* button = inModal<QAbstractButton>(key);
        ASSERT_NE(button, nullptr) << key.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        processEvents();
    }

    // The stand-in's control route: the next such request fails once as asked.
    void failOnce(const QString& path, Json how)
    {
        // The caller gives only the manner of failing, such as a status or a dropped answer. The
        // object was passed by value, so adding the method and path leaves the caller's own
        // untouched.
        how["method"] = "POST";
        how["path"] = path.toStdString();
        // A network manager of its own keeps this control request out of the program's API client,
        // with its headers and retries.
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(m_standIn.baseUrl() + QStringLiteral("/_stand-in/fail-once")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QNetworkReply* reply = network.post(request, QByteArray::fromStdString(how.dump()));
        ASSERT_TRUE(testing::driveUntil([&] { return reply->isFinished(); }));
        // If the server did not accept the order to fail, the test would go on without the failure
        // it is about.
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        reply->deleteLater();
    }
};

TEST_F(TreasuryFlowTest, ABankAccountAPaymentAndATransferShowInTheBalances)
{
    signInAsOwner();
    // Taken before anything is made, since the demo business starts with balances of its own and
    // only the changes can be predicted.
    const TreasuryBalanceSummary before = summary();
    qint64 cashId = 0;
    // Zero stands for none found yet, so the first active cash box is kept and later ones are
    // passed over.
    for (const TreasuryAccount& account : accounts())
        if (account.type == TreasuryAccountType::cash && account.isActive && !cashId)
            cashId = account.id;
    ASSERT_NE(cashId, 0) << "the demo business has a cash box";

    router().go(routes::kTreasuryAccounts);
    awaitLocation(routes::kTreasuryAccounts);
    click(TreasuryAccountListPage::kAddKey);
    awaitLocation(routes::kTreasuryAccountNew);
    click(TreasuryAccountFormPage::typeKey(TreasuryAccountType::bank));
    // No account name is entered on this form, only the bank and the number; the name checked
    // further down is built from these two.
    type(TreasuryAccountFormPage::kBankNameKey, QStringLiteral("ملت"));
    type(TreasuryAccountFormPage::kAccountNumberKey, QStringLiteral("12-345-6789"));
    type(TreasuryAccountFormPage::kOpeningBalanceKey, QStringLiteral("50000"));
    click(TreasuryAccountFormPage::kSubmitKey);
    awaitLocation(routes::kTreasuryAccounts);

    std::optional<TreasuryAccount> bank;
    // An account without a bank name never equals the text, so cash boxes drop out by themselves.
    // The account is copied because the list lives only as long as the loop.
    for (const TreasuryAccount& account : accounts())
        if (account.bankName == QStringLiteral("ملت"))
            bank = account;
    ASSERT_TRUE(bank.has_value());
    EXPECT_EQ(bank->name, QStringLiteral("بانک ملت · \u2066\u2022\u2022\u2022\u20226789\u2069"));
    const QModelIndex row = shownRow(TreasuryAccountRowDelegate::rowKey(bank->id)).index;
    ASSERT_TRUE(row.isValid()) << "the new account is on the list";
    // Unlike the name, this line carries the whole account number, isolated in the same way from
    // the text around it.
    EXPECT_EQ(row.data(TreasuryAccountRowDelegate::kBankLineRole).toString(),
              QStringLiteral("ملت · ") + isolatedCode(QStringLiteral("12-345-6789")));

    // A payment out of the bank, booked to the first postable ledger account.
    pressRowButton(TreasuryAccountRowDelegate::rowKey(bank->id),
                   TreasuryAccountRowDelegate::kTransactionButton);
    clickInModal(ManualTreasuryTransactionSheet::modeKey(ManualTransactionMode::payment));
    // The field for the other ledger account, used next, goes with this reason.
    clickInModal(ManualTreasuryTransactionSheet::reasonChipKey(TreasuryTransactionReason::other));
    {
        auto* box = inModal<QWidget>(ManualTreasuryTransactionSheet::kOtherAccountKey);
        ASSERT_NE(box, nullptr);
        // The picker's button stays disabled until the chart of accounts has loaded. Each poll
        // looks the field up again and stores it in box, so the click below uses the widget from
        // the last successful poll and not one found before loading finished.
        ASSERT_TRUE(testing::driveUntil([&] {
            box = inModal<QWidget>(ManualTreasuryTransactionSheet::kOtherAccountKey);
            auto* opener =
                box ? box->findChild<QAbstractButton*>(QStringLiteral("account-picker-box"))
                    : nullptr;
            return opener && opener->isEnabled();
        })) << "the chart of accounts loads";
        QTest::mouseClick(box->findChild<QAbstractButton*>(QStringLiteral("account-picker-box")),
                          Qt::LeftButton);
        // The first account offered.
        QString first;
        // Rows are read from the model, which works whether or not a row is scrolled into view. A
        // missing or hidden list simply gives the loop no turns and the poll goes on.
        ASSERT_TRUE(testing::driveUntil([&] {
            QWidget* top = modal();
            auto* list =
                top ? top->findChild<PagedListView*>(LedgerAccountPickerSheet::kListKey) : nullptr;
            // The option for no account is skipped, since choosing it would leave the payment
            // without a ledger account. The return both stores the key and ends the wait: a key
            // that passed the prefix test cannot be empty.
            for (int row = 0; list && list->isVisible() && row < list->model()->rowCount(); ++row)
                if (const QString key =
                        list->model()->index(row, 0).data(PagedListView::kKeyRole).toString();
                    key.startsWith(QStringLiteral("ledger-account-option-")) &&
                    key != LedgerAccountPickerSheet::kNoneKey)
                    return !(first = key).isEmpty();
            return false;
        }));
        // The search is limited to the picker's modal, so a row of the page behind it cannot be
        // taken instead.
        ASSERT_TRUE(testing::clickShownRow(first, modal()));
        processEvents();
    }
    typeInModal(ManualTreasuryTransactionSheet::kAmountKey, QStringLiteral("1000"));
    clickInModal(ManualTreasuryTransactionSheet::kSubmitKey);
    // The sheet closing is the sign that the save went through, and the balances are read only
    // after that. The next sheet must not be opened while this one still counts as the open modal.
    ASSERT_TRUE(testing::driveUntil([&] { return !modalOpen(); })) << "the payment is saved";

    // A transfer from the bank to the cash box.
    pressRowButton(TreasuryAccountRowDelegate::rowKey(bank->id),
                   TreasuryAccountRowDelegate::kTransactionButton);
    clickInModal(ManualTreasuryTransactionSheet::modeKey(ManualTransactionMode::transfer));
    // The target's key is built from the account id, so the money goes to the very cash box found
    // at the start, whatever its name.
    pickIn(ManualTreasuryTransactionSheet::kTransferTargetKey,
           ManualTreasuryTransactionSheet::transferTargetKey(cashId));
    typeInModal(ManualTreasuryTransactionSheet::kAmountKey, QStringLiteral("2000"));
    clickInModal(ManualTreasuryTransactionSheet::kSubmitKey);
    ASSERT_TRUE(testing::driveUntil([&] { return !modalOpen(); })) << "the transfer is saved";

    // What was typed in the display unit, kept in rials.
    const MoneyFormatter money = program().read(moneyFormatterProvider);
    // The same formatter that the program uses turns the typed text into rials, so the expected
    // amounts follow the display unit of the business. In rials 50000 stays 50,000; in toman it
    // would become 500,000.
    const qint64 opening = *money.parseInput(QStringLiteral("50000"));
    const qint64 paid = *money.parseInput(QStringLiteral("1000"));
    const qint64 moved = *money.parseInput(QStringLiteral("2000"));
    const TreasuryBalanceSummary after = summary();
    // With rials as the unit, the bank gains 50,000 less 1,000 paid and 2,000 moved, which is
    // 47,000.
    EXPECT_EQ(after.bankTotal - before.bankTotal, opening - paid - moved);
    // The payment left from the bank, so only the transfer reaches the cash side: 2,000 more.
    EXPECT_EQ(after.cashTotal - before.cashTotal, moved);
    // The transfer takes from one account what it gives to another and cancels out here, leaving
    // 50,000 less 1,000, which is 49,000.
    EXPECT_EQ(after.total - before.total, opening - paid);

    // The home card reads the same totals.
    router().go(routes::kHome);
    awaitLocation(routes::kHome);
    const struct
    {
        const char* key;
        qint64 amount;
    } shown[] = {{"home-treasury-total", after.total},
                 {"home-treasury-cash", after.cashTotal},
                 {"home-treasury-bank", after.bankTotal}};
    for (const auto& s : shown) {
        // The card loads on its own after the page opens, so each figure is awaited. The key may
        // name the amount or a widget holding it, and both are accepted.
        EXPECT_TRUE(testing::driveUntil([&] {
            QWidget* place = visible<QWidget>(QString::fromLatin1(s.key));
            if (!place)
                return false;
            auto* money = qobject_cast<MoneyText*>(place);
            if (!money)
                money = place->findChild<MoneyText*>();
            return money && money->amount() == s.amount;
        })) << s.key;
    }
}

// A receipt recorded from the sidebar's place of the cash boxes and banks says that it was
// recorded, as the sheet closes over the list it was opened from, with the root in a main window
// as the program has it.
TEST_F(TreasuryFlowTest, AMovementRecordedOnThePlacesListSaysItWasRecorded)
{
    signInAsOwner();
    qint64 cashId = 0;
    for (const TreasuryAccount& account : accounts())
        if (account.type == TreasuryAccountType::cash && account.isActive && !cashId)
            cashId = account.id;
    ASSERT_NE(cashId, 0) << "the demo business has a cash box";
    // As the program places it: the root inside its main window, which a modal covers.
    QWidget mainWindow;
    // Adding the root to this layout makes it a child of mainWindow, although the fixture's m_root
    // still owns it.
    auto* layout = new QVBoxLayout(&mainWindow);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_root.get());
    // Declared after mainWindow, so it runs first when the test ends, also when an ASSERT returns
    // early. Without it the window would delete the root as its child and m_root would delete it a
    // second time.
    const auto giveBack = qScopeGuard([&] { m_root->setParent(nullptr); });
    mainWindow.resize(1280, 720);
    mainWindow.show();
    processEvents();
    router().go(routes::kAccounts);
    awaitLocation(routes::kAccounts);
    pressRowButton(TreasuryAccountRowDelegate::rowKey(cashId),
                   TreasuryAccountRowDelegate::kTransactionButton);
    // No mode is chosen beforehand, so the movement is recorded in the mode the sheet opens with,
    // the receipt.
    clickInModal(ManualTreasuryTransactionSheet::reasonChipKey(TreasuryTransactionReason::misc));
    typeInModal(ManualTreasuryTransactionSheet::kAmountKey, QStringLiteral("1000"));
    clickInModal(ManualTreasuryTransactionSheet::kSubmitKey);
    ASSERT_TRUE(testing::driveUntil([&] { return !modalOpen(); })) << "the receipt is saved";
    // The message is looked for in all top-level windows, since the root now sits inside another
    // window. It must be visible and match the form's own text exactly, so another message does
    // not count.
    EXPECT_TRUE(testing::driveUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (QLabel* label : top->findChildren<QLabel*>(QStringLiteral("snack-bar-text")))
                if (label->isVisible() && label->text() == ManualTreasuryTransactionForm::kSaved)
                    return true;
        return false;
    }));
}

// The device is a card terminal in terminal mode, with three card payments charged and not yet
// recorded: one whose first recording loses its answer, one the server refuses (its invoice is
// not there), one whose recording the server cannot take while it is down.
class CardRecoveryFlowTest : public TreasuryFlowTest
{
protected:
    // Makes the fake once and delegates, so that the same object reaches both the program's
    // override and the test.
    CardRecoveryFlowTest()
        : CardRecoveryFlowTest(std::make_shared<testing::FakeSmartPosChannel>(true))
    {
    }
    // The base class is initialised before the member, so the override takes its copy of the
    // pointer before the move empties channel. The cast is needed because the provider holds a
    // pointer to a const channel.
    explicit CardRecoveryFlowTest(std::shared_ptr<testing::FakeSmartPosChannel> channel)
        : TreasuryFlowTest({sepSmartPosChannelProvider.overrideWithValue(
              std::shared_ptr<const SepSmartPosChannel>(channel))}),
          terminal(std::move(channel))
    {
    }

    // The test's own handle on the terminal the program talks to: it sets the answers beforehand
    // and reads the acknowledgements afterwards. Being shared, it outlives each restart of the
    // program.
    std::shared_ptr<testing::FakeSmartPosChannel> terminal;
};

TEST_F(CardRecoveryFlowTest, EachPaymentIsRecordedOnceDroppedWithItsMessageOrKept)
{
    signInAsOwner();
    std::optional<Invoice> sale;
    InvoiceListQuery query;
    query.type = InvoiceType::sales;
    // Goes through the pages until a fitting sale turns up or the server reports no further page.
    for (query.page = 1; !sale; ++query.page) {
        const InvoicePage page =
            testing::syncAwait(program().read(invoiceRepositoryProvider)->listInvoices(query));
        // The sale must be able to take the payments: issued, with a party, and with at least
        // 10,000 still owed. The two entries booked to it come to 2,000 together, so neither could
        // be turned down for exceeding the debt.
        for (const Invoice& candidate : page.data)
            if (!sale && candidate.status == InvoiceStatus::issued &&
                candidate.outstandingTotal.value_or(0) >= 10'000 && candidate.partyId)
                sale = candidate;
        if (!page.hasMore)
            break;
    }
    ASSERT_TRUE(sale.has_value()) << "no sale with something owed";
    std::vector<qint64> active;
    for (const TreasuryAccount& account : accounts())
        if (account.isActive)
            active.push_back(account.id);
    // Failures are arranged by request path, and the path contains the account id. A second
    // account lets the server be down for "off" while "rec" and "ref" on the first one still get
    // through.
    ASSERT_GE(active.size(), 2u);
    // Asks the server again at each call, so the counts before and after come from what it holds
    // at that moment.
    const auto paymentsOnSale = [&] {
        return testing::syncAwait(program().read(invoiceRepositoryProvider)->getInvoice(sale->id))
            .payments.size();
    };
    const std::size_t paymentsBefore = paymentsOnSale();

    // Builds an entry as if a charge had been made a minute ago and never recorded. The three
    // differ in reference, account and invoice; the amount is the same 1,000, so they are told
    // apart by resNum.
    const auto entry = [&](const char* resNum, qint64 account, qint64 invoice) {
        PendingPosPayment payment;
        payment.resNum = QString::fromLatin1(resNum);
        payment.treasuryAccountId = account;
        payment.invoiceId = invoice;
        payment.partyId = sale->partyId;
        payment.amount = 1'000;
        payment.createdAt = QDateTime::currentDateTime().addSecs(-60);
        return payment;
    };
    const auto preferences = program().read(sharedPreferencesProvider);
    // Written while terminal mode is still off, so that the entries are already waiting when the
    // first round begins. The invoice id 987654 is the one the server does not have, which makes
    // "ref" fail at every start.
    testing::syncAwait(
        PendingPosPaymentStore(preferences)
            .write({entry("rec", active[0], sale->id), entry("ref", active[0], 987'654),
                    entry("off", active[1], sale->id)}));
    // Asked about any of the three, the terminal replies that the card was charged, with a
    // reference such as TR-rec. That reference, not resNum, is what the final message to the user
    // is searched for.
    for (const char* ref : {"rec", "ref", "off"})
        terminal->answers[QString::fromLatin1(ref)] =
            testing::FakeSmartPosChannel::charged(QStringLiteral("TR-") + QLatin1String(ref));
    const QString first = QStringLiteral("/api/treasury-accounts/%1/transactions").arg(active[0]);
    const QString second = QStringLiteral("/api/treasury-accounts/%1/transactions").arg(active[1]);
    // This falls on the next POST for the first account, a path that "rec" and "ref" share; "rec"
    // stands first in the store.
    failOnce(first, Json{{"drop_answer", true}});

    // Five starts in terminal mode; the server is down for the third payment's account each
    // time. Each start's round is over once the refused payment carries one more attempt.
    PendingPosPaymentStore store(preferences);
    // An entry that is gone gives nullopt, which differs from one still waiting with no attempts;
    // the loop below relies on that to tell a dropped payment from a counted one.
    const auto attemptsOf = [&](const char* ref) -> std::optional<int> {
        for (const PendingPosPayment& payment : store.all())
            if (payment.resNum == QLatin1String(ref))
                return payment.attempts;
        return std::nullopt;
    };
    for (int start = 1; start <= 5; ++start) {
        // The request and the client's two retries of it.
        for (int attempt = 0; attempt < 3; ++attempt)
            failOnce(second, Json{{"status", 503}});
        // The program is already running for the first start, so switching terminal mode on sets
        // the recovery going. Later starts do not switch it on again and depend on the setting
        // having been kept. They receive the same fake terminal, so its answers and
        // acknowledgements carry over.
        if (start == 1)
            testing::syncAwait(
                program().read(posTerminalSettingsProvider.notifier()).setEnabled(true));
        else
            restart({sepSmartPosChannelProvider.overrideWithValue(
                std::shared_ptr<const SepSmartPosChannel>(terminal))});
        // After starts 1 to 4 the refused payment must show 1 to 4 attempts. The fifth refusal
        // removes it, so the last round is recognised by its absence and not by a count of 5.
        ASSERT_TRUE(testing::driveUntil(
            [&] { return start < 5 ? attemptsOf("ref") == start : !attemptsOf("ref").has_value(); },
            20000))
            << "start " << start;
        // The first answer was lost, so the entry may still be waiting after start 1; by start 2
        // it must have been recorded and removed.
        if (start == 2)
            ASSERT_TRUE(testing::driveUntil([&] { return !attemptsOf("rec").has_value(); }))
                << "the lost answer is repeated with the same key";
    }
    // The payment dropped at the fifth refusal says so with its own reference number.
    EXPECT_TRUE(testing::driveUntil(
        [&] {
            // Both the terminal's reference and the Persian word for "by hand" must appear in one
            // visible message, so a notice about another payment does not pass.
            for (QWidget* top : QApplication::topLevelWidgets())
                for (QLabel* label : top->findChildren<QLabel*>(QStringLiteral("snack-bar-text")))
                    if (label->isVisible() && label->text().contains(QStringLiteral("TR-ref")) &&
                        label->text().contains(QStringLiteral("دستی")))
                        return true;
            return false;
        },
        10000));

    // Compared as a whole list, so a leftover "rec" or "ref" fails the check just as a missing
    // "off" would.
    QStringList left;
    for (const PendingPosPayment& payment : store.all())
        left << payment.resNum;
    EXPECT_EQ(left, QStringList{QStringLiteral("off")})
        << "the refused one went, the kept one stayed";
    // Five starts with the server down never bring it to the limit.
    EXPECT_LT(attemptsOf("off").value_or(PosPaymentService::kMaxAttempts),
              PosPaymentService::kMaxAttempts);
    // Only "rec" adds a payment: "ref" names another invoice and "off" never got through. Had the
    // repeat been booked as a new payment, the count would have risen by 2.
    EXPECT_EQ(paymentsOnSale(), paymentsBefore + 1) << "recorded once, its lost answer repeated";
    // The terminal is told that a payment is settled once its entry leaves the store, whether
    // recorded like "rec" or given up like "ref". "off" is still waiting, so it must stay
    // unacknowledged.
    EXPECT_TRUE(terminal->acknowledged.contains(QStringLiteral("rec")));
    EXPECT_TRUE(terminal->acknowledged.contains(QStringLiteral("ref")));
    EXPECT_FALSE(terminal->acknowledged.contains(QStringLiteral("off")));
}

} // namespace
} // namespace orvane

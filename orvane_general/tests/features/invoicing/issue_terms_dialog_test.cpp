// The dialog that asks how a purchase or a return is settled when it is issued, opened over a
// window with a fixed list of treasury accounts: what each choice answers, what keeps it open,
// and its texts in each direction of the money.

#include "features/invoicing/issue_terms_dialog.h"
#include "formatting/formatting_providers.h"
#include "platform/testing/sync_await.h"
#include "platform/ui/detached.h"
#include "treasury/treasury_account_list_controller.h"
#include "treasury/treasury_providers.h"
#include "widgets/catalog_chip.h"
#include "widgets/treasury_account_picker.h"

#include "support/typing.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <memory>
#include <optional>
#include <vector>

namespace orvane::testing {
namespace {

// Drives the dialog with synthetic clicks and keys and compares the terms it answers. A test calls
// open(), which builds a provider scope with a fixed account list and money unit, starts the
// dialog as a detached task and waits until its modal window is visible. The helpers then press
// buttons and type by object name, and closedWith() waits for the task to put the answer into a
// shared slot. open() replaces both the scope and the slot, so a dialog has to be closed before
// the next one is opened.
TreasuryAccount account(qint64 id, TreasuryAccountType type, const char* name, bool active = true)
{
    TreasuryAccount a;
    a.id = id;
    a.type = type;
    a.name = QString::fromUtf8(name);
    // Kept different from id, 109 for account 9, so an answer carrying the wrong one of the two
    // ids would not match the expected terms.
    a.accountId = 100 + id;
    a.isActive = active;
    return a;
}

// The list as the server gave it: unsorted, with an inactive account among them, and a bank
// account as the lowest active id (the dialog takes it, where the invoice form prefers cash).
const std::vector<TreasuryAccount> kAccounts{
    account(9, TreasuryAccountType::cash, "صندوق فروشگاه"),
    account(4, TreasuryAccountType::cash, "صندوق قدیمی", false),
    account(6, TreasuryAccountType::bank, "بانک ملت"),
};

// Stands in for the real list controller: build() ignores its Ref and hands back the stored list,
// so the accounts a test passes are exactly what the dialog reads.
class FixedAccounts : public TreasuryAccountListController
{
public:
    explicit FixedAccounts(TreasuryAccountList list) : m_list(std::move(list)) {}
    TreasuryAccountList build(Ref&) override { return m_list; }

private:
    TreasuryAccountList m_list;
};

// Both parameters are taken by value because the coroutine runs on after its caller has returned:
// its frame then owns the dialog's task and a share of the slot.
QCoro::Task<> answerInto(QCoro::Task<std::optional<IssueTerms>> task,
                         std::shared_ptr<std::optional<std::optional<IssueTerms>>> answer)
{
    // Engages the outer optional even when the dialog answered nothing. An empty outer value means
    // still open; a filled outer with an empty inner means closed without terms.
    answer->emplace(co_await std::move(task));
}

// Only the type and the total vary between tests; the type decides the direction of the money, and
// the total, in rials, is the upper bound for a partial amount.
Invoice invoiceOf(InvoiceType type, qint64 total)
{
    Invoice invoice;
    invoice.id = 71;
    invoice.type = type;
    invoice.status = InvoiceStatus::draft;
    invoice.total = total;
    return invoice;
}

// Owns what a dialog needs while it is open: the window it is shown over, the scope it reads from
// and the slot for its answer. One test may open several dialogs, but one after another.
class IssueTermsDialogTest : public ::testing::Test
{
protected:
    IssueTermsDialogTest()
    {
        // The direction is set on the whole application, not just on this window, so it also holds
        // for the dialogs and pickers opened later.
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        window.resize(900, 700);
        window.show();
    }
    // A failed ASSERT can leave a dialog open. It is closed here, while the window and the scope
    // still exist, since the members are destroyed only after this body.
    ~IssueTermsDialogTest() override
    {
        if (QWidget* open = modal())
            QTest::keyClick(open, Qt::Key_Escape);
        // A few turns of the event loop let the closing dialog's task finish before the scope it
        // refers to goes away.
        processEvents(5);
    }

    // Opens the dialog for the invoice over a scope with these accounts and that unit.
    IssueTermsDialog* open(Invoice invoice, TreasuryAccountList accounts = {kAccounts, {}},
                           CurrencyUnit unit = CurrencyUnit::rial)
    {
        // Assigning destroys the scope of the previous open(), and that dialog held a reference to
        // it, which is why the tests wait for closedWith() before opening again.
        container = std::make_unique<ProviderContainer>(
            std::vector<Override>{moneyFormatterProvider.overrideWithValue(MoneyFormatter(unit)),
                                  treasuryAccountListControllerProvider.overrideWith([accounts] {
                                      // The accounts are captured by copy, because the factory may
                                      // run after open() has returned and its parameter is gone.
                                      return std::make_shared<FixedAccounts>(accounts);
                                  })});
        // A new slot for each dialog: a late answer from an earlier one would go into its own slot
        // and not be taken for this one's.
        answer = std::make_shared<std::optional<std::optional<IssueTerms>>>();
        runDetached(answerInto(
            showDialogOf<IssueTermsDialog>(&window, *container, std::move(invoice)), answer));
        IssueTermsDialog* dialog = nullptr;
        // The outcome of the wait is not returned. If the dialog never shows up the pointer stays
        // null, so callers have to check it before going on.
        driveUntil([&] {
            QWidget* top = modal();
            return top &&
                   (dialog = top->findChild<IssueTermsDialog*>(IssueTermsDialog::kDialogKey)) !=
                       nullptr;
        });
        processEvents();
        return dialog;
    }

    // Returns the first visible modal window, or null when there is none. With the account picker
    // open above the dialog more than one can match, so the tests that open it walk the top-level
    // windows themselves.
    static QWidget* modal()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->objectName() == QStringLiteral("modal-barrier"))
                return top;
        return nullptr;
    }

    // Searches the whole subtree by object name and type. A null dialog gives null, the same as a
    // missing child, so lookups can be chained.
    template<typename W = QWidget> static W* in(QWidget* dialog, const QString& key)
    {
        return dialog ? dialog->findChild<W*>(key) : nullptr;
    }

    // The ASSERT leaves only this helper, not the test that called it: a missing button is
    // reported and the test carries on.
    static void press(QWidget* dialog, const QString& key)
    {
        auto* button = in<QAbstractButton>(dialog, key);
        ASSERT_NE(button, nullptr) << key.toStdString();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        processEvents();
    }

    // Types at the cursor without clearing the field, so it suits an empty one. The field has to
    // be visible, which means the partial choice must be pressed first.
    static void typeAmount(QWidget* dialog, const QString& text)
    {
        auto* field = in<QLineEdit>(dialog, IssueTermsDialog::kAmountKey);
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(field->isVisible());
        field->setFocus();
        typeText(field, text);
        processEvents();
    }

    // The answer once the dialog closed; fails while it is still open.
    std::optional<IssueTerms> closedWith()
    {
        // EXPECT, not ASSERT, because this function returns a value. On a timeout it returns
        // nullopt, which looks like a cancel, but the test has already failed by then.
        EXPECT_TRUE(driveUntil([&] { return answer->has_value(); })) << "the dialog stayed open";
        // The first star reaches the outer optional through the shared pointer, the second takes
        // the dialog's own answer out of it.
        return answer->has_value() ? **answer : std::nullopt;
    }

    // A hidden label reads as no error, whatever text it still holds, so the tests compare what
    // the user would see.
    static QString errorText(QWidget* dialog)
    {
        auto* error = in<QLabel>(dialog, IssueTermsDialog::kErrorKey);
        return error && error->isVisible() ? error->text() : QString();
    }

    // Members are destroyed in reverse order: the scope goes before the window, and the window the
    // dialogs were opened over goes last.
    QWidget window;
    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<std::optional<std::optional<IssueTerms>>> answer;
};

const QString kNoAccount = QStringLiteral("ابتدا یک صندوق یا حساب بانکی بسازید.");
// The bounds are not alike: in the cases below zero is refused with this text, while the full
// total is accepted.
const QString kOutOfRange = QStringLiteral("مبلغ باید بین صفر و مبلغ فاکتور باشد.");

// One row of the table: the scope to open with, the input to give and the one outcome to expect,
// either terms or an error.
struct SubmitCase
{
    const char* name;
    std::vector<TreasuryAccount> accounts;
    CurrencyUnit unit;
    std::optional<QString> chip; // none: press "صدور" without touching anything
    // When empty, the amount field is not touched at all, which is how the empty partial case is
    // made.
    QString typed;
    std::optional<IssueTerms> terms; // none: the dialog stays open with `error`
    // Compared only when `terms` is empty; rows that expect an answer leave it blank.
    QString error;
};

// Each row gets a dialog of its own, so no choice, amount or error carries over from the row
// before.
TEST_F(IssueTermsDialogTest, EachChoiceAnswersItsTermsOrSaysWhyNot)
{
    // In toman this total is 25,000. Typing 1000 there has to answer 10,000 rials, and 25001 means
    // 250,010 rials, which is over the total and refused.
    const qint64 total = 250'000; // rials
    // This is account 4, the lowest id in the full list. The full choice still answers 6 there,
    // which shows that inactive accounts are skipped before the lowest id is taken.
    const std::vector<TreasuryAccount> onlyInactive{kAccounts[1]};
    // IssueTerms{} is a real answer, settling nothing now, and differs from nullopt, which means
    // no answer. The full choice sets paidInCash even though account 6 is a bank account, while
    // typing the whole 250,000 as a partial amount answers paidAmount and leaves paidInCash at its
    // default.
    const std::vector<SubmitCase> cases{
        {"untouched", kAccounts, CurrencyUnit::rial, std::nullopt, {}, IssueTerms{}, {}},
        {"credit needs no account",
         {},
         CurrencyUnit::rial,
         IssueTermsDialog::kCreditKey,
         {},
         IssueTerms{},
         {}},
        {"full takes the first active account by id",
         kAccounts,
         CurrencyUnit::rial,
         IssueTermsDialog::kFullKey,
         {},
         IssueTerms{.paidInCash = true, .treasuryAccountId = 6},
         {}},
        {"full without an active account",
         onlyInactive,
         CurrencyUnit::rial,
         IssueTermsDialog::kFullKey,
         {},
         std::nullopt,
         kNoAccount},
        {"partial without an account",
         {},
         CurrencyUnit::rial,
         IssueTermsDialog::kPartialKey,
         QStringLiteral("1000"),
         std::nullopt,
         kNoAccount},
        {"partial empty",
         kAccounts,
         CurrencyUnit::rial,
         IssueTermsDialog::kPartialKey,
         {},
         std::nullopt,
         kOutOfRange},
        {"partial zero", kAccounts, CurrencyUnit::rial, IssueTermsDialog::kPartialKey,
         QStringLiteral("0"), std::nullopt, kOutOfRange},
        {"partial one rial above the total", kAccounts, CurrencyUnit::rial,
         IssueTermsDialog::kPartialKey, QStringLiteral("250001"), std::nullopt, kOutOfRange},
        {"partial the whole total",
         kAccounts,
         CurrencyUnit::rial,
         IssueTermsDialog::kPartialKey,
         QStringLiteral("250000"),
         IssueTerms{.paidAmount = 250'000, .treasuryAccountId = 6},
         {}},
        {"partial in Persian digits",
         kAccounts,
         CurrencyUnit::rial,
         IssueTermsDialog::kPartialKey,
         QStringLiteral("۱۲۳۴"),
         IssueTerms{.paidAmount = 1'234, .treasuryAccountId = 6},
         {}},
        {"partial typed in toman",
         kAccounts,
         CurrencyUnit::toman,
         IssueTermsDialog::kPartialKey,
         QStringLiteral("1000"),
         IssueTerms{.paidAmount = 10'000, .treasuryAccountId = 6},
         {}},
        {"partial in toman above the total", kAccounts, CurrencyUnit::toman,
         IssueTermsDialog::kPartialKey, QStringLiteral("25001"), std::nullopt, kOutOfRange},
    };
    for (const SubmitCase& c : cases) {
        SCOPED_TRACE(c.name);
        IssueTermsDialog* dialog =
            open(invoiceOf(InvoiceType::purchase, total), {c.accounts, {}}, c.unit);
        ASSERT_NE(dialog, nullptr);
        // The choice comes before the typing because the amount field is hidden until partial is
        // chosen.
        if (c.chip)
            press(dialog, *c.chip);
        if (!c.typed.isEmpty())
            typeAmount(dialog, c.typed);
        press(dialog, IssueTermsDialog::kConfirmKey);
        if (c.terms) {
            EXPECT_EQ(closedWith(), c.terms);
            continue;
        }
        // Nothing signals that a dialog stayed open, so a few event turns give a wrong answer time
        // to arrive before its absence is checked.
        processEvents(5);
        EXPECT_FALSE(answer->has_value()) << "closed instead of refusing";
        EXPECT_EQ(errorText(dialog), c.error);
        // The refused dialog has to be closed before the next row opens one; this also shows that
        // cancelling after an error still answers nothing.
        press(dialog, IssueTermsDialog::kCancelKey);
        EXPECT_EQ(closedWith(), std::nullopt);
    }
}

// Both ways out are tried after a choice has been made.
TEST_F(IssueTermsDialogTest, CancelAndDismissAnswerNothing)
{
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Esc" : "cancel");
        IssueTermsDialog* dialog = open(invoiceOf(InvoiceType::purchase, 5'000));
        ASSERT_NE(dialog, nullptr);
        // Full would be answered with account 6 if it were confirmed, so an empty answer proves
        // that the choice was dropped and not merely never made.
        press(dialog, IssueTermsDialog::kFullKey);
        if (escape)
            QTest::keyClick(modal(), Qt::Key_Escape);
        else
            press(dialog, IssueTermsDialog::kCancelKey);
        EXPECT_EQ(closedWith(), std::nullopt);
        // The modal window must no longer be visible once the answer is there, or the next round's
        // open() could find the old one.
        EXPECT_EQ(modal(), nullptr);
    }
}

// The texts that change with the direction; the heading, the credit choice and the partial choice
// are the same for each type and are checked in the loop.
struct DirectionCase
{
    InvoiceType type;
    QString fullChip, amountLabel, accountLabel, pickerTitle;
};

TEST_F(IssueTermsDialogTest, TheTextsFollowWhichWayTheMoneyGoes)
{
    const QString payFull = QStringLiteral("پرداخت کامل");
    const QString payAmount = QStringLiteral("مبلغ پرداخت فوری");
    const QString payFrom = QStringLiteral("پرداخت از");
    const QString payTitle = QStringLiteral("پرداخت از کدام حساب؟");
    // A purchase and a sales return both pay money out and share their texts; a purchase return
    // brings money in.
    const std::vector<DirectionCase> cases{
        {InvoiceType::purchase, payFull, payAmount, payFrom, payTitle},
        {InvoiceType::salesReturn, payFull, payAmount, payFrom, payTitle},
        {InvoiceType::purchaseReturn, QStringLiteral("دریافت کامل"),
         QStringLiteral("مبلغ دریافت فوری"), QStringLiteral("دریافت در"),
         QStringLiteral("دریافت در کدام حساب؟")},
    };
    for (const DirectionCase& c : cases) {
        SCOPED_TRACE(debugName(c.type).toStdString());
        // 12,340 rials shown in toman is 1,234, the number expected in the total's label.
        IssueTermsDialog* dialog =
            open(invoiceOf(c.type, 12'340), {kAccounts, {}}, CurrencyUnit::toman);
        ASSERT_NE(dialog, nullptr);
        // The heading and the total are looked for among the texts of all labels, so the check
        // does not depend on where they sit in the layout.
        QStringList texts;
        for (QLabel* label : dialog->findChildren<QLabel*>())
            texts << label->text();
        EXPECT_TRUE(texts.contains(QStringLiteral("تسویه هنگام صدور")));
        EXPECT_TRUE(texts.contains(QStringLiteral("مبلغ سند: 1,234 تومان")));
        EXPECT_EQ(in<CatalogChip>(dialog, IssueTermsDialog::kCreditKey)->text(),
                  QStringLiteral("بدون تسویه فوری"));
        EXPECT_EQ(in<CatalogChip>(dialog, IssueTermsDialog::kFullKey)->text(), c.fullChip);
        EXPECT_EQ(in<CatalogChip>(dialog, IssueTermsDialog::kPartialKey)->text(),
                  QStringLiteral("پرداخت بخشی"));
        // Before any choice neither the amount nor the account is asked for; choosing partial
        // reveals both.
        EXPECT_FALSE(in(dialog, IssueTermsDialog::kAmountKey)->isVisible());
        EXPECT_FALSE(in(dialog, IssueTermsDialog::kAccountKey)->isVisible());

        press(dialog, IssueTermsDialog::kPartialKey);
        EXPECT_TRUE(in(dialog, IssueTermsDialog::kAmountKey)->isVisible());
        EXPECT_EQ(in(dialog, IssueTermsDialog::kAmountKey)->accessibleName(), c.amountLabel);
        auto* field = in<TreasuryAccountPickerField>(dialog, IssueTermsDialog::kAccountKey);
        ASSERT_TRUE(field->isVisible());
        EXPECT_EQ(in<QLabel>(field, AccountPickerFieldBase::kLabelObjectName)->text(),
                  c.accountLabel);
        // The first active account by id stands in the field until another is chosen.
        EXPECT_EQ(in<QLabel>(field, AccountPickerFieldBase::kTitleObjectName)->text(),
                  QStringLiteral("بانک ملت"));

        auto* box = in(field, AccountPickerFieldBase::kBoxObjectName);
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
        QLabel* title = nullptr;
        // The dialog and the picker are both visible modal windows here, and modal() could return
        // either, so each one is searched for the picker's title.
        ASSERT_TRUE(driveUntil([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible() && top->objectName() == QStringLiteral("modal-barrier"))
                    if (auto* found =
                            top->findChild<QLabel*>(TreasuryAccountPickerSheet::kTitleObjectName))
                        title = found;
            return title != nullptr;
        }));
        EXPECT_EQ(title->text(), c.pickerTitle);
        // Esc goes to the window that holds the title, the picker's own, so the dialog below stays
        // open for the cancel that follows.
        QTest::keyClick(title->window(), Qt::Key_Escape);
        processEvents(5);
        press(dialog, IssueTermsDialog::kCancelKey);
        // The answer is not compared here; the wait makes sure the task has ended before the next
        // round replaces its scope.
        closedWith();
    }
}

// The choice is account 9, while the preselected one is 6, so the answer shows whether the pick
// reached the terms.
TEST_F(IssueTermsDialogTest, TheAccountChosenInThePickerIsTheOneAnswered)
{
    IssueTermsDialog* dialog = open(invoiceOf(InvoiceType::salesReturn, 90'000));
    ASSERT_NE(dialog, nullptr);
    press(dialog, IssueTermsDialog::kFullKey);
    auto* field = in<TreasuryAccountPickerField>(dialog, IssueTermsDialog::kAccountKey);
    auto* box = in(field, AccountPickerFieldBase::kBoxObjectName);
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    PagedListView* list = nullptr;
    // A plain model index holds only as long as the model does not change, so it is used right
    // after the wait that found it.
    QModelIndex cash;
    std::vector<QString> offered;
    ASSERT_TRUE(driveUntil([&] {
        // The condition may run many times before the sheet has its rows; without clearing, the
        // rows of each attempt would pile up.
        offered.clear();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->objectName() == QStringLiteral("modal-barrier"))
                for (auto* sheet : top->findChildren<TreasuryAccountPickerSheet*>()) {
                    // The sheet's window sits inside the dialog's: count each row once.
                    if (sheet->window() != top)
                        continue;
                    list = sheet->list();
                    for (int row = 0; row < list->model()->rowCount(); ++row) {
                        const QModelIndex index = list->model()->index(row, 0);
                        offered.push_back(index.data().toString());
                        if (offered.back() == QStringLiteral("صندوق فروشگاه"))
                            cash = index;
                    }
                }
        return cash.isValid();
    }));
    // Only the active accounts, by id.
    EXPECT_EQ(offered,
              (std::vector<QString>{QStringLiteral("بانک ملت"), QStringLiteral("صندوق فروشگاه")}));
    // An item view takes mouse events on its viewport, and visualRect() is given in the viewport's
    // coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(cash).center());
    // The picker hands its choice back asynchronously. Confirming before the field shows the new
    // name could still answer account 6.
    ASSERT_TRUE(driveUntil([&] {
        return in<QLabel>(field, AccountPickerFieldBase::kTitleObjectName)->text() ==
               QStringLiteral("صندوق فروشگاه");
    }));
    press(dialog, IssueTermsDialog::kConfirmKey);
    EXPECT_EQ(closedWith(), (IssueTerms{.paidInCash = true, .treasuryAccountId = 9}));
}

// The list holds accounts 9 and 4, but 4 is inactive and does not count, so there is nothing to
// choose between and the account field stays hidden.
TEST_F(IssueTermsDialogTest, WithOneAccountNoneIsAskedForAndThatOneSettles)
{
    IssueTermsDialog* dialog =
        open(invoiceOf(InvoiceType::purchaseReturn, 90'000), {{kAccounts[0], kAccounts[1]}, {}});
    ASSERT_NE(dialog, nullptr);
    press(dialog, IssueTermsDialog::kFullKey);
    EXPECT_FALSE(in(dialog, IssueTermsDialog::kAccountKey)->isVisible());
    press(dialog, IssueTermsDialog::kConfirmKey);
    EXPECT_EQ(closedWith(), (IssueTerms{.paidInCash = true, .treasuryAccountId = 9}));
}

TEST_F(IssueTermsDialogTest, TheTypedAmountAndTheErrorOutliveASwitchOfMode)
{
    IssueTermsDialog* dialog = open(invoiceOf(InvoiceType::purchase, 50'000));
    ASSERT_NE(dialog, nullptr);
    press(dialog, IssueTermsDialog::kPartialKey);
    // 60,000 is above the total of 50,000, so confirming is refused and leaves both an amount and
    // an error to carry across the switch.
    typeAmount(dialog, QStringLiteral("60000"));
    press(dialog, IssueTermsDialog::kConfirmKey);
    EXPECT_EQ(errorText(dialog), kOutOfRange);

    press(dialog, IssueTermsDialog::kCreditKey);
    EXPECT_FALSE(in(dialog, IssueTermsDialog::kAmountKey)->isVisible());
    EXPECT_EQ(errorText(dialog), kOutOfRange);
    press(dialog, IssueTermsDialog::kPartialKey);
    // The field groups the digits as they are typed, so 60000 comes back with a separator.
    EXPECT_EQ(in<QLineEdit>(dialog, IssueTermsDialog::kAmountKey)->text(),
              QStringLiteral("60,000"));

    auto* field = in<QLineEdit>(dialog, IssueTermsDialog::kAmountKey);
    field->setFocus();
    // The kept amount has to be selected first, or the new digits would be added to it instead of
    // replacing it.
    field->selectAll();
    typeText(field, QStringLiteral("20000"));
    // Return in the amount field submits as the confirm button does, and the corrected 20,000 is
    // accepted despite the earlier error.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(closedWith(), (IssueTerms{.paidAmount = 20'000, .treasuryAccountId = 6}));
}

} // namespace
} // namespace orvane::testing

/*
 * Checks the erase and cancel flows of an invoice from the bottom up: first the routes and the
 * number comparison as plain functions, then the dialogs in a real window, then what the
 * repository and the lists hold afterwards. A dialog test starts a coroutine detached, waits for
 * its modal, types and clicks in it, and pumps the event loop until the coroutine has written its
 * answer into a variable the test owns. That order matters, since starting a flow returns before
 * there is a dialog to touch or an answer to read. Flows answer true after a change and false
 * after turning back or a refusal.
 */
#include "features/invoicing/invoice_actions.h"
#include "formatting/latin_digits.h"
#include "invoicing/invoice_labels.h"
#include "platform/ui/detached.h"
#include "widgets/theme_application.h"

#include "features/invoicing/invoicing_fixture.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace orvane::testing {
namespace {

// Sets just the three fields the route cases need and leaves the rest at their defaults. A null
// number makes an unnumbered invoice.
Invoice invoiceOf(InvoiceType type, qint64 id, std::optional<QString> number)
{
    Invoice invoice;
    invoice.id = id;
    invoice.type = type;
    invoice.number = std::move(number);
    return invoice;
}

TEST(InvoiceLabelsTest, RoutesCarryTheTypeOnlyWhenItIsNotSales)
{
    const struct
    {
        InvoiceType type;
        const char* fresh;
        const char* edit;   // of invoice 42
        const char* detail; // of invoice 7
    } cases[] = {
        {InvoiceType::sales, "/invoices/new", "/invoices/42/edit", "/invoices/7"},
        {InvoiceType::purchase, "/invoices/new?type=purchase", "/invoices/42/edit?type=purchase",
         "/invoices/7?type=purchase"},
        {InvoiceType::salesReturn, "/invoices/new?type=sales_return",
         "/invoices/42/edit?type=sales_return", "/invoices/7?type=sales_return"},
        {InvoiceType::purchaseReturn, "/invoices/new?type=purchase_return",
         "/invoices/42/edit?type=purchase_return", "/invoices/7?type=purchase_return"},
    };
    // The edit link is built from an invoice numbered 9 and the detail link from one without a
    // number, yet neither shows in the expected paths: the id alone picks the invoice, so id 42
    // with number 9 gives /invoices/42/edit.
    for (const auto& c : cases) {
        EXPECT_EQ(newInvoiceRoute(c.type), QString::fromUtf8(c.fresh));
        EXPECT_EQ(editInvoiceRoute(invoiceOf(c.type, 42, QStringLiteral("9"))),
                  QString::fromUtf8(c.edit));
        EXPECT_EQ(invoiceDetailRoute(invoiceOf(c.type, 7, std::nullopt)),
                  QString::fromUtf8(c.detail));
    }
}

TEST(InvoiceLabelsTest, TheEraseNumberMatchesWhateverDigitsEitherSideUses)
{
    // Both sides are brought to one form of digits and lose their outer blanks before they are
    // compared, but a blank inside counts, so "10 24" does not match "1024". Equality alone is not
    // enough: two empty texts are equal and still have to be refused.
    const struct
    {
        const char* expected;
        const char* typed;
        bool matches;
    } cases[] = {
        {"1024", "1024", true},    {"1024", "۱۰۲۴", true}, // Persian digits
        {"1024", "١٠٢٤", true},                            // Arabic-Indic digits
        {"1024", "  1024 ", true},                         // stray blanks
        {"۱۰۲۴", "1024", true},                            // a number stored with Persian digits
        {"1024", "1025", false},   {"1024", "10 24", false}, {"1024", "102", false},
        {"1024", "", false},       {"", "", false}, // no number: never erasable from the dialog
        {"", "  ", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(invoiceNumberMatches(QString::fromUtf8(c.expected), QString::fromUtf8(c.typed)),
                  c.matches)
            << c.expected << " / " << c.typed;
    // Checks the cleaned text itself and not just the verdict, because this is the form that is
    // passed on.
    EXPECT_EQ(typedInvoiceNumber(QStringLiteral(" ۱۰۲۴ ")), QStringLiteral("1024"));
}

// The task runs detached, so nobody awaits its result and it hands the answer out through
// pointers. `done` is separate because a null answer is a real result, the one that turning back
// gives. Both targets have to outlive the coroutine, which is why callers wait for `done` before
// they leave the scope.
QCoro::Task<> askErase(QWidget* anchor, Invoice invoice, std::optional<QString>* answer, bool* done)
{
    *answer = co_await confirmEraseInvoice(anchor, std::move(invoice));
    *done = true;
}

// The outcome stays empty while the flow runs and is filled as the last step, so having a value
// means the flow has ended, whichever way it went.
QCoro::Task<> runFlow(QCoro::Task<bool> flow, std::optional<bool>* outcome)
{
    *outcome = co_await std::move(flow);
}

// Holds the one outcome slot that the flow tests share, so flows run one after the other: a second
// start clears the slot and writes to it again.
class InvoiceActionsTest : public InvoicingFixture
{
protected:
    // The window is the anchor given to the dialogs, so it is on screen before a test body runs.
    InvoiceActionsTest() { window->show(); }

    // Starts a flow; its answer lands in `outcome`.
    void start(QCoro::Task<bool> flow)
    {
        // Cleared first, or finished() would be satisfied at once by the answer of the flow
        // before, as in the test that turns back from two dialogs in a row.
        outcome.reset();
        runDetached(runFlow(std::move(flow), &outcome));
    }
    // Has to come back true before `*outcome` is read, since until then the optional may be empty.
    bool finished()
    {
        return driveUntil([&] { return outcome.has_value(); });
    }

    std::optional<bool> outcome;
};

TEST_F(InvoiceActionsTest, TheEraseButtonFollowsWhatIsTyped)
{
    const std::optional<Invoice> invoice =
        firstWhere(InvoiceType::sales, [](const Invoice& i) { return i.number.has_value(); });
    ASSERT_TRUE(invoice);
    const QString number = *invoice->number;
    // For a number 1024 the refused entries are 10241 and 102, one digit too many and one too few,
    // so a comparison by prefix would be caught in either direction.
    const struct
    {
        QString typed;
        bool enabled;
    } cases[] = {
        {number, true},
        {toPersianDigits(number), true},
        {number + QStringLiteral(" "), true},
        {QStringLiteral(" ") + toPersianDigits(number), true},
        {number + QStringLiteral("1"), false},
        {number.left(number.size() - 1), false},
        {QString(), false},
    };
    for (const auto& c : cases) {
        // Fresh for each case, as the detached coroutine writes to them. The waits for `done`
        // below keep them alive until it has.
        std::optional<QString> answer;
        bool done = false;
        runDetached(askErase(window.get(), *invoice, &answer, &done));
        ASSERT_TRUE(awaitModal(EraseInvoiceDialog::kKey));
        auto* field = inModal<QLineEdit>(EraseInvoiceDialog::kNumberKey);
        ASSERT_NE(field, nullptr);
        typeText(field, c.typed);
        processEvents();
        auto* confirm = inModal<QPushButton>(EraseInvoiceDialog::kConfirmKey);
        EXPECT_EQ(confirm->isEnabled(), c.enabled) << c.typed.toStdString();
        if (c.enabled) {
            clickInModal(EraseInvoiceDialog::kConfirmKey);
            ASSERT_TRUE(driveUntil([&] { return done; }));
            ASSERT_TRUE(answer.has_value());
            // What goes to the server is the Latin number, without the blanks.
            EXPECT_EQ(*answer, number);
        } else {
            // A disabled confirm button cannot close the dialog, so the case leaves by the back
            // button, which answers null and clears the screen for the next one.
            clickInModal(EraseInvoiceDialog::kBackKey);
            ASSERT_TRUE(driveUntil([&] { return done; }));
            EXPECT_FALSE(answer.has_value());
        }
    }
}

TEST_F(InvoiceActionsTest, AnInvoiceWithoutANumberCannotBeErasedFromTheDialog)
{
    const std::optional<Invoice> draft =
        firstWhere(InvoiceType::sales, [](const Invoice& i) { return !i.number.has_value(); });
    ASSERT_TRUE(draft);
    std::optional<QString> answer;
    bool done = false;
    runDetached(askErase(window.get(), *draft, &answer, &done));
    ASSERT_TRUE(awaitModal(EraseInvoiceDialog::kKey));
    auto* field = inModal<QLineEdit>(EraseInvoiceDialog::kNumberKey);
    // Even "0" has to be refused, because no text can stand for a number that is absent. The field
    // is emptied before each entry so that every text is judged by itself.
    for (const QString& typed : {QString(), QStringLiteral(" "), QStringLiteral("0")}) {
        field->clear();
        typeText(field, typed);
        EXPECT_FALSE(inModal<QPushButton>(EraseInvoiceDialog::kConfirmKey)->isEnabled());
    }
    clickInModal(EraseInvoiceDialog::kBackKey);
    ASSERT_TRUE(driveUntil([&] { return done; }));
    EXPECT_FALSE(answer.has_value());
}

TEST_F(InvoiceActionsTest, CancellingWithABlankReasonSendsNoReason)
{
    addDrafts(2, InvoiceType::sales, true);
    // A reason of blanks alone is stored as null and not as an empty string. The second case loses
    // the blanks at both ends but keeps those between its words.
    const struct
    {
        QString typed;
        std::optional<QString> stored;
    } cases[] = {
        {QStringLiteral("   "), std::nullopt},
        {QStringLiteral("  مشتری پشیمان شد "), QStringLiteral("مشتری پشیمان شد")},
    };
    for (const auto& c : cases) {
        // The one cancelled before can be cancelled no more: each case takes the next.
        const std::optional<Invoice> target =
            firstWhere(InvoiceType::sales, [](const Invoice& i) { return i.canCancel; });
        ASSERT_TRUE(target);
        start(cancelInvoiceFlow(window.get(), *program, *target));
        ASSERT_TRUE(awaitModal(CancelInvoiceDialog::kKey));
        typeText(inModal<QPlainTextEdit>(CancelInvoiceDialog::kReasonKey), c.typed);
        clickInModal(CancelInvoiceDialog::kConfirmKey);
        ASSERT_TRUE(finished());
        EXPECT_TRUE(*outcome);
        EXPECT_EQ(snackText(), QStringLiteral("فاکتور باطل شد."));
        // Reads the invoice back from the repository, so the test rests on what was stored and not
        // on the message alone.
        const Invoice after = syncAwait(repository().getInvoice(target->id));
        EXPECT_EQ(after.status, InvoiceStatus::cancelled);
        EXPECT_EQ(after.cancelReason, c.stored);
        // Both cases expect the same message, so the first one is taken down, or the second check
        // could pass on it.
        snackBars->hideCurrent();
    }
}

TEST_F(InvoiceActionsTest, TurningBackFromADialogChangesNothing)
{
    // The same invoice goes through both dialogs, so it needs both permissions.
    const std::optional<Invoice> invoice =
        firstWhere(InvoiceType::sales, [](const Invoice& i) { return i.canCancel && i.canErase; });
    ASSERT_TRUE(invoice);
    start(cancelInvoiceFlow(window.get(), *program, *invoice));
    ASSERT_TRUE(awaitModal(CancelInvoiceDialog::kKey));
    clickInModal(CancelInvoiceDialog::kBackKey);
    ASSERT_TRUE(finished());
    EXPECT_FALSE(*outcome);
    start(eraseInvoiceFlow(window.get(), *program, *invoice));
    ASSERT_TRUE(awaitModal(EraseInvoiceDialog::kKey));
    // Escape has to count as turning back just as the button does. The key goes to the modal
    // itself, the widget on top.
    QTest::keyClick(modal(), Qt::Key_Escape);
    ASSERT_TRUE(finished());
    EXPECT_FALSE(*outcome);
    EXPECT_EQ(syncAwait(repository().getInvoice(invoice->id)).status, invoice->status);
    EXPECT_TRUE(snackText().isEmpty());
}

TEST_F(InvoiceActionsTest, ErasingByThePersianNumberRemovesTheInvoiceAndReloadsTheLists)
{
    // Both conditions are needed: without permission the erase is refused, and without a number
    // the dialog never enables its confirm button.
    const std::optional<Invoice> invoice =
        firstWhere(InvoiceType::sales, [](const Invoice& i) { return i.canErase && i.number; });
    ASSERT_TRUE(invoice);
    // The sales list is loaded before; it must not show the erased invoice after.
    syncAwait(program->read(invoiceListControllerProvider.notifier()).load());
    start(eraseInvoiceFlow(window.get(), *program, *invoice));
    ASSERT_TRUE(awaitModal(EraseInvoiceDialog::kKey));
    typeText(inModal<QLineEdit>(EraseInvoiceDialog::kNumberKey), toPersianDigits(*invoice->number));
    clickInModal(EraseInvoiceDialog::kConfirmKey);
    ASSERT_TRUE(finished());
    EXPECT_TRUE(*outcome);
    EXPECT_EQ(snackText(), QStringLiteral("فاکتور برای همیشه حذف شد."));
    EXPECT_THROW(syncAwait(repository().getInvoice(invoice->id)), InvoicingException);
    // The flow may answer before the list has been read again, so the check is repeated until the
    // list is loaded and lacks the id. The state is copied into a local first, because get_if
    // returns a pointer into it.
    ASSERT_TRUE(driveUntil([&] {
        const InvoiceListState state = program->read(invoiceListControllerProvider);
        const auto* loaded = std::get_if<InvoiceListLoaded>(&state);
        return loaded && std::none_of(loaded->invoices.begin(), loaded->invoices.end(),
                                      [&](const Invoice& i) { return i.id == invoice->id; });
    }));
}

TEST_F(InvoiceActionsTest, ARefusalIsShownAndAnswersFalse)
{
    // The server refuses to erase what it marks as not erasable; the dialog asks only the number.
    const std::optional<Invoice> blocked =
        firstWhere(InvoiceType::sales, [](const Invoice& i) { return !i.canErase && i.number; });
    ASSERT_TRUE(blocked);
    start(eraseInvoiceFlow(window.get(), *program, *blocked));
    ASSERT_TRUE(awaitModal(EraseInvoiceDialog::kKey));
    typeText(inModal<QLineEdit>(EraseInvoiceDialog::kNumberKey), *blocked->number);
    clickInModal(EraseInvoiceDialog::kConfirmKey);
    ASSERT_TRUE(finished());
    EXPECT_FALSE(*outcome);
    // The wording of the refusal is left open. What counts is that some message appears and that
    // it is not the one for success.
    EXPECT_FALSE(snackText().isEmpty());
    EXPECT_NE(snackText(), QStringLiteral("فاکتور برای همیشه حذف شد."));
    EXPECT_NO_THROW(syncAwait(repository().getInvoice(blocked->id)));
}

TEST_F(InvoiceActionsTest, ReloadingCreatesTheSalesListButNoUnopenedOther)
{
    // exists() asks without creating, whereas read() would create the provider and spoil the
    // check.
    EXPECT_FALSE(program->exists(invoiceListControllerProvider));
    EXPECT_FALSE(program->exists(purchaseListControllerProvider));
    // A list a screen opened: it exists and is loaded.
    program->read(salesReturnListControllerProvider.notifier());
    // Waiting for the first load gives a real row count to compare with, and makes a later loading
    // state the sure work of the reload.
    ASSERT_TRUE(driveUntil([&] {
        return std::holds_alternative<InvoiceListLoaded>(
            program->read(salesReturnListControllerProvider));
    }));
    const size_t before =
        std::get<InvoiceListLoaded>(program->read(salesReturnListControllerProvider))
            .invoices.size();
    reloadInvoiceListRows(*program);
    EXPECT_TRUE(program->exists(invoiceListControllerProvider));
    EXPECT_FALSE(program->exists(purchaseListControllerProvider));
    EXPECT_FALSE(program->exists(purchaseReturnListControllerProvider));
    // Checked before any events are pumped: the reload has to put an open list back to loading at
    // once, and after a wait it could be loaded again already.
    EXPECT_TRUE(std::holds_alternative<InvoiceListLoading>(
        program->read(salesReturnListControllerProvider)));
    ASSERT_TRUE(driveUntil([&] {
        return std::holds_alternative<InvoiceListLoaded>(
                   program->read(invoiceListControllerProvider)) &&
               std::holds_alternative<InvoiceListLoaded>(
                   program->read(salesReturnListControllerProvider));
    }));
    // The same count as before shows that the rows were replaced and not added to the old ones.
    EXPECT_EQ(std::get<InvoiceListLoaded>(program->read(salesReturnListControllerProvider))
                  .invoices.size(),
              before);
}

} // namespace
} // namespace orvane::testing

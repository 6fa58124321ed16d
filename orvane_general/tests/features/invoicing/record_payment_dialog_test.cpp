// The dialog that records a payment or a receipt against an issued invoice, against a scripted
// server: the checks of a submit and the amount it sends, the direction by invoice type, the
// accounts it offers, the date, a refusal and the key a second submit reuses, and the busy state.

#include "features/invoicing/record_payment_dialog.h"

#include "formatting/formatting_providers.h"
#include "formatting/jalali_format.h"
#include "platform/testing/sync_await.h"
#include "platform/ui/detached.h"
#include "support/list_rows.h"
#include "support/scripted_general_api.h"
#include "support/typing.h"
#include "treasury/treasury_providers.h"
#include "widgets/account_picker_field.h"
#include "widgets/treasury_account_picker.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

#include <mutex>
#include <regex>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::processEvents;
using testing::syncAwait;
using testing::TestRequest;
using testing::TestResponse;

// Shared by a test and the detached coroutine that awaits the dialog. `done` is separate from
// `answer` because a dialog dismissed with Escape also answers nothing, so an empty `answer` alone
// can't tell an open dialog from a dismissed one.
struct DialogOutcome
{
    bool done = false;
    std::optional<bool> answer;
};

// Both parameters are taken by value, so the coroutine keeps the task and the outcome alive
// itself; after open() puts a new outcome in the fixture, an earlier dialog still writes into its
// own. The answer is stored before `done`, so whoever polls `done` finds the answer in place.
QCoro::Task<> collect(QCoro::Task<std::optional<bool>> task, std::shared_ptr<DialogOutcome> into)
{
    into->answer = co_await std::move(task);
    into->done = true;
}

// The account's own id and its `account_id` differ on purpose of the checks: account(3, true)
// carries 1103, so a request path built from the wrong one would not end up under /3/.
Json account(qint64 id, bool active, const char* type = "cash")
{
    return Json{{"id", id},
                {"type", type},
                {"name", "حساب " + std::to_string(id)},
                {"account_id", 1100 + id},
                {"is_active", active}};
}

// The id 41 and the party 7 come back in the posted body that the tests compare. `outstanding` is
// in rials whatever the display unit, and nullopt leaves the invoice without a total.
Invoice invoiceOf(InvoiceType type, std::optional<qint64> outstanding)
{
    Invoice invoice;
    invoice.id = 41;
    invoice.type = type;
    invoice.partyId = 7;
    invoice.status = InvoiceStatus::issued;
    invoice.outstandingTotal = outstanding;
    return invoice;
}

// One posted transaction as the server saw it.
struct Posted
{
    std::string path;
    Json body;
    // The request's Idempotency-Key header.
    std::string key;
};

// The server lists `accounts`, answers the invoicing settings with `unit` and records every
// transaction posted; while `refusal` is set it refuses them with that message.
class RecordPaymentDialogTest : public testing::ScriptedGeneralApi
{
protected:
    // Guards the four fields below, which route() reads and writes while it answers; a change made
    // with the dialog open has to take it.
    std::mutex mutex;
    // A single active account needs no choice, so a test that keeps this default can submit
    // straight away.
    Json accounts = Json::array({account(1, true)});
    std::string unit = "toman";
    std::optional<std::string> refusal;
    std::vector<Posted> posted;

    // The lock is held for the whole answer, so a test changing several fields under it never has
    // half of the change served.
    TestResponse route(const TestRequest& request) override
    {
        std::lock_guard lock(mutex);
        if (request.method == "GET" && request.path == "/api/settings/invoicing")
            return TestResponse(
                200,
                Json{{"data", {{"vat_rate_percent", 10}, {"currency_display_unit", unit}}}}.dump());
        if (request.method == "GET" && request.path == "/api/treasury-accounts")
            return TestResponse(200, Json{{"data", accounts}}.dump());
        // regex_match has to cover the whole path. Any account id is accepted here, and the tests
        // compare the recorded path to see which account was used.
        static const std::regex transactions(R"(/api/treasury-accounts/\d+/transactions)");
        if (request.method == "POST" && std::regex_match(request.path, transactions)) {
            // Recorded before the refusal is looked at, so a refused attempt counts too:
            // submitAndWait() sees the count grow on a 422, and the key of a refused submit can be
            // compared with the next one.
            posted.push_back(
                {request.path, testing::bodyOf(request), request.header("Idempotency-Key")});
            if (refusal)
                return TestResponse(422, Json{{"message", *refusal}}.dump());
            return TestResponse(201, R"({"data":{"id":501}})");
        }
        return TestResponse(404, R"({"message":"not here"})");
    }

    std::unique_ptr<QWidget> window;
    std::shared_ptr<DialogOutcome> outcome;
    // Kept as a member so that the unit's provider still has a listener after open() returns,
    // while the dialog is in use.
    Subscription unitHeld;

    RecordPaymentDialogTest() { QGuiApplication::setLayoutDirection(Qt::RightToLeft); }
    ~RecordPaymentDialogTest() override
    {
        // The window goes while the base class, with its container and server, still exists, and
        // the events after it let deferred work finish before those are destroyed in turn.
        window.reset();
        processEvents(5);
    }

    // The dialog over a window, once the display unit and the accounts have been read.
    void open(const Invoice& invoice)
    {
        unitHeld = container->listen(currencyUnitProvider, [](auto&&...) {});
        // Having a value is not enough: after an invalidate() the read must also have stopped
        // loading, or the dialog could open with the unit of the case before.
        ASSERT_TRUE(driveUntil([&] {
            const AsyncValue<CurrencyUnit> read = container->read(currencyUnitProvider);
            return read.hasValue() && !read.isLoading();
        }));
        // Reads the list again on every call, so the accounts a test has just set are the ones the
        // dialog starts with.
        syncAwait(container->read(treasuryAccountListControllerProvider.notifier()).reload());
        // A second open() in one test reuses the window, while a test that resets it first gets a
        // fresh one and drops any dialog left over it.
        if (!window) {
            window = std::make_unique<QWidget>();
            window->resize(900, 700);
            window->show();
            processEvents();
        }
        outcome = std::make_shared<DialogOutcome>();
        // Detached because the task finishes only when the dialog closes; awaiting it here would
        // leave the test no chance to press anything.
        runDetached(
            collect(showDialogOf<RecordPaymentDialog>(window.get(), *container, invoice), outcome));
        ASSERT_TRUE(driveUntil([&] { return dialog() != nullptr; }));
        processEvents();
    }

    // Looks among the descendants of visible top-level widgets, so a dialog whose window is
    // already hidden is not found. Null means that none is open.
    static RecordPaymentDialog* dialog()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible())
                if (auto* found = top->findChild<RecordPaymentDialog*>())
                    return found;
        return nullptr;
    }
    // Searches again on each call instead of keeping a pointer, so it can't hand out a part of a
    // dialog that has closed. Null when no dialog is open, or when the named widget is not a W.
    template<typename W = QWidget> static W* part(const QString& key)
    {
        RecordPaymentDialog* open = dialog();
        return open ? open->findChild<W*>(key) : nullptr;
    }
    static bool shown(const QString& key)
    {
        QWidget* widget = part(key);
        return widget && widget->isVisible();
    }
    // A hidden label reads as empty just like a missing one, which lets submitAndWait() take a
    // non-empty error text as a message the user can see.
    static QString text(const QString& key)
    {
        auto* label = part<QLabel>(key);
        return label && label->isVisible() ? label->text() : QString();
    }

    static void typeAmount(const QString& typed)
    {
        auto* field = part<QLineEdit>(RecordPaymentDialog::kAmountKey);
        ASSERT_NE(field, nullptr);
        // Focus, selection and Backspace clear the prefilled amount as a user would. QLineEdit
        // reports key presses as edits through textEdited, which setText() does not emit, and the
        // dialog treats an edited amount differently from an untouched one.
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        testing::typeText(field, typed);
        processEvents();
    }
    static void press(const QString& key)
    {
        auto* button = part<QPushButton>(key);
        ASSERT_NE(button, nullptr) << key.toStdString();
        // Without this check a click on a disabled button would pass unnoticed and the test would
        // fail later, somewhere less telling.
        ASSERT_TRUE(button->isEnabled()) << key.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        processEvents();
    }
    void submitAndWait()
    {
        // Counted before the press, so growth can only come from this submit. A dialog that is not
        // busy proves nothing alone, since it is also not busy before its request starts.
        const size_t before = postedCount();
        press(RecordPaymentDialog::kSubmitKey);
        // Closed, or back to editable with the server's answer or a check's message.
        ASSERT_TRUE(driveUntil([&] {
            return outcome->done ||
                   (dialog() && !dialog()->isBusy() &&
                    (postedCount() > before || !text(RecordPaymentDialog::kErrorKey).isEmpty()));
        }));
    }
    size_t postedCount()
    {
        std::lock_guard lock(mutex);
        return posted.size();
    }
    // Returns a copy, so callers can index and compare the entries without holding the lock.
    std::vector<Posted> postedNow()
    {
        std::lock_guard lock(mutex);
        return posted;
    }

    // The picker opened from the account field: its title and its rows' keys in order.
    std::pair<QString, QStringList> openPicker()
    {
        // Leaves the sheet open, because pickRow() clicks a row in it afterwards. When the field,
        // its button or the sheet can't be found, the result is an empty title and no rows, which
        // the callers' comparisons then report.
        auto* field = part(RecordPaymentDialog::kAccountKey);
        auto* box = field ? field->findChild<QPushButton*>(AccountPickerFieldBase::kBoxObjectName)
                          : nullptr;
        if (!box)
            return {};
        QTest::mouseClick(box, Qt::LeftButton);
        TreasuryAccountPickerSheet* sheet = nullptr;
        driveUntil([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible())
                    if (auto* found = top->findChild<TreasuryAccountPickerSheet*>())
                        sheet = found;
            return sheet != nullptr;
        });
        if (!sheet)
            return {};
        auto* title = sheet->findChild<QLabel*>(TreasuryAccountPickerSheet::kTitleObjectName);
        QStringList keys;
        // Keys are read from the model and not from painted rows, so the order is the list's own
        // and rows scrolled out of view are included.
        const QAbstractItemModel* rows = sheet->list()->model();
        for (int row = 0; row < rows->rowCount(); ++row)
            keys << rows->index(row, 0).data(PagedListView::kKeyRole).toString();
        return {title ? title->text() : QString(), keys};
    }
    // Needs the sheet that openPicker() left open.
    static void pickRow(const QString& key)
    {
        if (testing::clickShownRow(key)) {
            processEvents(5);
            return;
        }
        ADD_FAILURE() << "no row " << key.toStdString();
    }
};

// The checks run in the order account, positive amount, amount within the outstanding total. The
// first case shows it: its amount is 0, which would fail the second check, yet the message is
// about the account. The toman cases show the rounding: 12,345 rials are 1,234.5 toman and fill in
// as 1,235. Left alone, this sends the exact 12,345; edited to 1234 it sends 12,340; edited to
// 1236 it means 12,360 and is refused as above the total.
TEST_F(RecordPaymentDialogTest, SubmitChecksInOrderAndSendsTheAmountInRials)
{
    const QString noAccount = RecordPaymentForm::kNoAccount;
    const QString notPositive = RecordPaymentForm::kAmountNotPositive;
    const QString above = RecordPaymentForm::kAmountAboveOutstanding;
    const struct
    {
        const char* name;
        std::string unit;
        std::optional<qint64> outstanding;
        bool withAccount;
        std::optional<QString> typed; // nothing: the amount left as it was filled in
        QString prefilled;
        std::optional<QString> error;
        // Set exactly in the cases without an `error`, so it may be dereferenced once the error
        // branch has moved on to the next case.
        std::optional<qint64> sent;
    } cases[] = {
        {"no account: the amount is not judged", "toman", 0, false, {}, "0", noAccount, {}},
        {"no outstanding total", "toman", std::nullopt, true, {}, "0", notPositive, {}},
        {"zero typed", "toman", 50'000, true, QStringLiteral("0"), "5,000", notPositive, {}},
        {"one rial above", "rial", 12'345, true, QStringLiteral("12346"), "12,345", above, {}},
        {"exactly the outstanding typed",
         "rial",
         12'345,
         true,
         QStringLiteral("12345"),
         "12,345",
         {},
         12'345},
        {"Persian digits", "toman", 50'000, true, QStringLiteral("۱۲۰۰"), "5,000", {}, 12'000},
        {"toman prefilled over a part of a toman", "toman", 12'345, true, {}, "1,235", {}, 12'345},
        {"toman prefilled, then edited",
         "toman",
         12'345,
         true,
         QStringLiteral("1234"),
         "1,235",
         {},
         12'340},
        {"toman edited above the outstanding",
         "toman",
         12'345,
         true,
         QStringLiteral("1236"),
         "1,235",
         above,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The recorded posts are cleared with the rest, so each case can expect either none or
            // exactly one.
            std::lock_guard lock(mutex);
            unit = c.unit;
            accounts = c.withAccount ? Json::array({account(3, true)}) : Json::array();
            posted.clear();
        }
        // The container outlives the cases and would go on serving the earlier unit; open() then
        // waits for the new one.
        container->invalidate(currencyUnitProvider);
        // Cases that end in an error leave their dialog open, and it has to go before dialog() can
        // find the next one.
        window.reset();
        processEvents(3);
        open(invoiceOf(InvoiceType::sales, c.outstanding));
        EXPECT_EQ(part<QLineEdit>(RecordPaymentDialog::kAmountKey)->text(), c.prefilled);
        // The balance reads as the amount starts, with the unit.
        EXPECT_EQ(text(RecordPaymentDialog::kOutstandingKey),
                  QStringLiteral("مانده‌ی فاکتور: ") + c.prefilled +
                      (c.unit == "rial" ? QStringLiteral(" ریال") : QStringLiteral(" تومان")));
        EXPECT_EQ(shown(RecordPaymentDialog::kNoAccountKey), !c.withAccount);
        if (c.typed)
            typeAmount(*c.typed);

        if (c.error) {
            // Pressed directly instead of through submitAndWait(), as nothing should be sent and
            // the dialog should stay open with its message.
            press(RecordPaymentDialog::kSubmitKey);
            processEvents(5);
            EXPECT_EQ(text(RecordPaymentDialog::kErrorKey), *c.error);
            EXPECT_TRUE(postedNow().empty());
            EXPECT_FALSE(outcome->done);
            continue;
        }
        submitAndWait();
        EXPECT_TRUE(outcome->done);
        EXPECT_EQ(outcome->answer, std::optional<bool>(true));
        const std::vector<Posted> sent = postedNow();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].path, "/api/treasury-accounts/3/transactions");
        EXPECT_EQ(sent[0].body["amount"], *c.sent);
        EXPECT_EQ(sent[0].body["reason"], "party_settlement");
        EXPECT_EQ(sent[0].body["party_id"], 7);
        EXPECT_EQ(sent[0].body["invoice_id"], 41);
        EXPECT_FALSE(sent[0].key.empty());
    }
}

TEST_F(RecordPaymentDialogTest, TheDirectionFollowsTheInvoiceType)
{
    // Two active accounts, because with only one the dialog hides the field whose label and picker
    // are checked here.
    accounts = Json::array({account(1, true), account(2, true, "bank")});
    const struct
    {
        InvoiceType type;
        QString title, label, pickerTitle;
        // The value expected as `type` in the posted body.
        const char* wire;
    } cases[] = {
        {InvoiceType::sales, QStringLiteral("ثبت دریافت"), QStringLiteral("دریافت در"),
         QStringLiteral("دریافت در کدام حساب؟"), "receipt"},
        {InvoiceType::purchaseReturn, QStringLiteral("ثبت دریافت"), QStringLiteral("دریافت در"),
         QStringLiteral("دریافت در کدام حساب؟"), "receipt"},
        {InvoiceType::purchase, QStringLiteral("ثبت پرداخت"), QStringLiteral("پرداخت از"),
         QStringLiteral("پرداخت از کدام حساب؟"), "payment"},
        {InvoiceType::salesReturn, QStringLiteral("ثبت پرداخت"), QStringLiteral("پرداخت از"),
         QStringLiteral("پرداخت از کدام حساب؟"), "payment"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wire + std::string(" ") + c.title.toStdString());
        window.reset();
        processEvents(3);
        open(invoiceOf(c.type, 20'000));
        EXPECT_EQ(text(RecordPaymentDialog::kTitleKey), c.title);
        auto* field = part(RecordPaymentDialog::kAccountKey);
        ASSERT_TRUE(field && field->isVisible());
        EXPECT_EQ(field->findChild<QLabel*>(AccountPickerFieldBase::kLabelObjectName)->text(),
                  c.label);
        const auto [pickerTitle, rows] = openPicker();
        EXPECT_EQ(pickerTitle, c.pickerTitle);
        // Account 2 is not the one selected at the start, which is the lowest active id, here 1.
        // The path checked below therefore proves that the pick was used.
        pickRow(RecordPaymentDialog::accountOptionKey(2));
        submitAndWait();
        ASSERT_FALSE(postedNow().empty());
        // Posts pile up over the four cases, so the last one is the current case's.
        EXPECT_EQ(postedNow().back().body["type"], c.wire);
        EXPECT_EQ(postedNow().back().path, "/api/treasury-accounts/2/transactions");
    }
}

TEST_F(RecordPaymentDialogTest, OneActiveAccountShowsNoFieldAndRecordsOnIt)
{
    // The active account is neither the first, the last nor the lowest id, so a choice that
    // ignored `is_active` would post to another path than /5/.
    accounts = Json::array({account(1, false), account(5, true, "bank"), account(3, false)});
    open(invoiceOf(InvoiceType::purchase, 9'000));
    EXPECT_FALSE(shown(RecordPaymentDialog::kAccountKey));
    EXPECT_FALSE(shown(RecordPaymentDialog::kNoAccountKey));
    submitAndWait();
    ASSERT_EQ(postedNow().size(), 1u);
    EXPECT_EQ(postedNow()[0].path, "/api/treasury-accounts/5/transactions");
    EXPECT_EQ(outcome->answer, std::optional<bool>(true));
}

TEST_F(RecordPaymentDialogTest, InactiveAccountsAreNeverOfferedAndTheLowestIdComesFirst)
{
    // Sent out of order: 9 is first and 2 is the lowest, but 2 is inactive, so the field must
    // start on 4 and the picker must list 4, then 9.
    accounts = Json::array(
        {account(9, true), account(2, false), account(4, true, "bank"), account(6, false)});
    open(invoiceOf(InvoiceType::sales, 9'000));
    auto* field = part<TreasuryAccountPickerField>(RecordPaymentDialog::kAccountKey);
    ASSERT_TRUE(field && field->isVisible());
    ASSERT_TRUE(field->value().has_value());
    EXPECT_EQ(field->value()->id, 4);
    const auto [title, rows] = openPicker();
    EXPECT_EQ(rows, QStringList({RecordPaymentDialog::accountOptionKey(4),
                                 RecordPaymentDialog::accountOptionKey(9)}));
    pickRow(RecordPaymentDialog::accountOptionKey(9));
    EXPECT_EQ(field->value()->id, 9);

    // The list changes under the open dialog: only inactive accounts are left.
    {
        std::lock_guard lock(mutex);
        accounts = Json::array({account(9, false), account(2, false)});
    }
    // Reloading the shared list is enough for the open dialog to follow; it is not opened again.
    syncAwait(container->read(treasuryAccountListControllerProvider.notifier()).reload());
    processEvents(3);
    EXPECT_FALSE(shown(RecordPaymentDialog::kAccountKey));
    EXPECT_EQ(text(RecordPaymentDialog::kNoAccountKey), RecordPaymentForm::kNoAccount);
    // Submit stays enabled without an account, which press() asserts, and it is the check on
    // submit that answers with the message.
    press(RecordPaymentDialog::kSubmitKey);
    EXPECT_EQ(text(RecordPaymentDialog::kErrorKey), RecordPaymentForm::kNoAccount);
    EXPECT_TRUE(postedNow().empty());
}

TEST_F(RecordPaymentDialogTest, ARefusalShowsItsMessageAndTheNextSubmitReusesTheKey)
{
    // Set before the dialog opens, so the first submit is already refused with 422 and this text
    // is what the dialog has to show.
    refusal = "بابت این فاکتور باید دریافت ثبت شود.";
    open(invoiceOf(InvoiceType::sales, 30'000));
    submitAndWait();
    EXPECT_EQ(text(RecordPaymentDialog::kErrorKey),
              QStringLiteral("بابت این فاکتور باید دریافت ثبت شود."));
    EXPECT_FALSE(outcome->done);
    EXPECT_TRUE(part<QPushButton>(RecordPaymentDialog::kCancelKey)->isEnabled());

    {
        std::lock_guard lock(mutex);
        refusal.reset();
    }
    // Changes the amount between the attempts, from the prefilled 3,000 toman to 1,000, which is
    // sent as 10,000 rials. The key still has to match: it belongs to the dialog and not to the
    // amount.
    typeAmount(QStringLiteral("1000"));
    submitAndWait();
    EXPECT_EQ(outcome->answer, std::optional<bool>(true));
    const std::vector<Posted> sent = postedNow();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_FALSE(sent[0].key.empty());
    EXPECT_EQ(sent[1].key, sent[0].key);
    EXPECT_EQ(sent[1].body["amount"], 10'000);

    // Another dialog is another payment: its own key.
    open(invoiceOf(InvoiceType::sales, 30'000));
    submitAndWait();
    ASSERT_EQ(postedNow().size(), 3u);
    EXPECT_NE(postedNow()[2].key, sent[0].key);
}

TEST_F(RecordPaymentDialogTest, WhileBusyNeitherActionCanBePressed)
{
    // Holds only POSTs, so the settings and accounts that open() waits for still come through.
    gate->holds = [](const HttpRequest& request) { return request.method == u"POST"; };
    open(invoiceOf(InvoiceType::sales, 30'000));
    press(RecordPaymentDialog::kSubmitKey);
    // Waits until the request is really held; before that the busy state might not have been
    // reached.
    awaitHeld(1);
    EXPECT_TRUE(dialog()->isBusy());
    EXPECT_FALSE(part<QPushButton>(RecordPaymentDialog::kSubmitKey)->isEnabled());
    EXPECT_FALSE(part<QPushButton>(RecordPaymentDialog::kCancelKey)->isEnabled());
    // Enter in the amount field does not send a second time.
    QTest::keyClick(part<QLineEdit>(RecordPaymentDialog::kAmountKey), Qt::Key_Return);
    processEvents(3);
    // The first submit is already recorded while it is held, so a count of 1 means that Enter
    // added nothing.
    EXPECT_EQ(postedCount(), 1u);

    gate->openAll();
    ASSERT_TRUE(driveUntil([&] { return outcome->done; }));
    EXPECT_EQ(outcome->answer, std::optional<bool>(true));
}

// Together with the true of a recorded payment this gives three distinct results: true, false for
// Cancel and nothing for Escape.
TEST_F(RecordPaymentDialogTest, CancelAnswersFalseAndEscapeNothing)
{
    open(invoiceOf(InvoiceType::sales, 30'000));
    press(RecordPaymentDialog::kCancelKey);
    ASSERT_TRUE(driveUntil([&] { return outcome->done; }));
    EXPECT_EQ(outcome->answer, std::optional<bool>(false));

    open(invoiceOf(InvoiceType::sales, 30'000));
    // Keys go to the focused widget as they would from a keyboard; the dialog itself takes the key
    // when nothing has focus.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog(),
                    Qt::Key_Escape);
    // Waiting on `done` matters here, since the expected empty answer is also the value the
    // outcome starts with.
    ASSERT_TRUE(driveUntil([&] { return outcome->done; }));
    EXPECT_EQ(outcome->answer, std::nullopt);
    EXPECT_TRUE(postedNow().empty());
}

TEST_F(RecordPaymentDialogTest, TheDateOpensOnTodayWithinItsBoundsAndAPickedDaySendsItsMidnight)
{
    // Set before open(), because the dialog takes its starting day from the clock. The time of
    // 15:20 must not show up in the date sent at the end.
    clock.setNow(QDateTime(QDate(2025, 1, 1), QTime(15, 20))); // 1403/10/12
    open(invoiceOf(InvoiceType::sales, 30'000));
    auto* date = part<QPushButton>(RecordPaymentDialog::kDateKey);
    EXPECT_EQ(date->text(), QStringLiteral("تاریخ: 1403/10/12"));

    press(RecordPaymentDialog::kDateKey);
    QCalendarWidget* calendar = nullptr;
    ASSERT_TRUE(driveUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible())
                if (auto* found = top->findChild<QCalendarWidget*>("orvane-date-picker"))
                    calendar = found;
        return calendar != nullptr;
    }));
    EXPECT_EQ(calendar->selectedDate(), QDate(2025, 1, 1));
    EXPECT_EQ(calendar->minimumDate(), fromJalali(1398, 1, 1));
    EXPECT_EQ(calendar->maximumDate(), fromJalali(1404, 1, 1));
    const QDate day = fromJalali(1403, 9, 5);
    // The calendar widget counts pages in its own calendar system, so the year and month are taken
    // in Jalali, 1403 and 9, not in Gregorian.
    calendar->setCurrentPage(day.year(jalaliCalendar()), day.month(jalaliCalendar()));
    // Selecting the day only makes its cell the table's current index; the click below is what
    // picks it and changes the button's text.
    calendar->setSelectedDate(day);
    processEvents();
    auto* cells = calendar->findChild<QTableView*>();
    // Item views take mouse events on their viewport, and visualRect() is in the viewport's
    // coordinates, so the click lands in the middle of the selected day's cell.
    QTest::mouseClick(cells->viewport(), Qt::LeftButton, {},
                      cells->visualRect(cells->currentIndex()).center());
    ASSERT_TRUE(driveUntil([&] { return date->text() == QStringLiteral("تاریخ: 1403/09/05"); }))
        << date->text().toStdString();

    submitAndWait();
    ASSERT_EQ(postedNow().size(), 1u);
    // QDate writes ISO dates in the Gregorian calendar, so 1403/09/05 is expected as
    // 2024-11-25T00:00:00.000.
    EXPECT_EQ(postedNow()[0].body["date"],
              day.toString(Qt::ISODate).toStdString() + "T00:00:00.000");
}

} // namespace
} // namespace orvane

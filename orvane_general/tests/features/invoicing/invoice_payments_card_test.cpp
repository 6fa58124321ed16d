// The payments card of an invoice: when it shows and which actions it offers, how each kind of
// entry reads and where a credit leads, and, against the stand-in server, a cheque attached and a
// payment removed, their refusals and their repeats after a lost answer, and a card payment.

#include "features/invoicing/invoice_payments_card.h"
#include "features/invoicing/invoicing_fixture.h"
#include "features/invoicing/record_payment_dialog.h"

#include "api/idempotency.h"
#include "api/retry_on_unavailable_interceptor.h"
#include "formatting/currency_unit.h"
#include "formatting/formatting_providers.h"
#include "formatting/money_format.h"
#include "foundation/dashboard_refresher.h"
#include "foundation/foundation_providers.h"
#include "platform/router/router.h"
#include "pos_remote/pos_remote_providers.h"
#include "treasury/cheque_repository.h"
#include "treasury/treasury_providers.h"
#include "widgets/picker_option_row.h"
#include "widgets/pos_payment_entry.h"
#include "widgets/router_entry.h"
#include "widgets/soft_card.h"

#include <QToolButton>

#include <map>
#include <string>

namespace orvane::testing {
namespace {

// Builds of the stand-in for the treasury account list: one more after each money movement.
int& refreshProbeBuilds()
{
    // A function-local static outlives each test's container, so the count carries over from one
    // test to the next within a run; the fixture's constructor puts it back to zero.
    static int builds = 0;
    return builds;
}
// The builder's side effect is what the tests measure: building again raises the count, while
// reading a value that is already built leaves it alone.
const Provider<int> refreshProbe{[](Ref&) { return ++refreshProbeBuilds(); }};

// Two bare pages that print their own location, enough for the navigation checks to compare
// router->location() without building a real invoice screen.
RouterConfig cardRoutes()
{
    RouterConfig config;
    config.initialLocation = QStringLiteral("/home");
    for (const char* pattern : {"/home", "/invoices/:id"})
        config.routes.push_back(Route::page(QString::fromLatin1(pattern), [](const RouteState& s) {
            return new QLabel(s.location);
        }));
    return config;
}

// What the card payment entry was asked, and what it answers.
struct CardPayments
{
    // Ids in the order the entry was called, so a test can check both which invoice was passed and
    // how often.
    std::vector<qint64> invoices;
    // Read at the moment the entry runs, so a test may change it between two taps on the same
    // fixture.
    bool answer = false;
};

// Sets just these three fields and leaves the rest at their defaults; a test adds what its row
// needs, such as canRemove, a date or a counterpart, and the absence of the others is part of what
// it checks.
InvoicePaymentEntry paymentEntry(qint64 id, InvoicePaymentKind kind, qint64 amount)
{
    InvoicePaymentEntry entry;
    entry.id = id;
    entry.kind = kind;
    entry.amount = amount;
    return entry;
}

// The status is passed as the raw string an entry carries, not as the ChequeStatus used in
// listings; the rows test expects "deposited" to read as awaiting collection and "bounced" as
// returned.
InvoiceChequeRef chequeRef(const char* number, const char* status)
{
    InvoiceChequeRef cheque;
    cheque.id = 3;
    cheque.chequeNumber = QString::fromUtf8(number);
    cheque.bankName = QStringLiteral("بانک ملت");
    // 21 March 2025 is the first day of the Persian year 1404, hence the "1404/01/01" in the
    // expected subtitles.
    cheque.dueDate = QDateTime(QDate(2025, 3, 21), QTime(0, 0));
    cheque.status = QString::fromUtf8(status);
    return cheque;
}

// Fixture for the card alone. A test sets paired or the card payment answer, shows a card, clicks
// in it, and then reads the effects through changes, refreshes(), the router or the recorded
// invoices.
class InvoicePaymentsCardTest : public InvoicingFixture
{
protected:
    // Makes the record first and passes it on, so the overridden payment entry and the
    // cardPayments member share one object.
    InvoicePaymentsCardTest() : InvoicePaymentsCardTest(std::make_shared<CardPayments>()) {}
    explicit InvoicePaymentsCardTest(std::shared_ptr<CardPayments> payments)
        : InvoicingFixture(overrides(payments)), cardPayments(std::move(payments))
    {
        // The reset has to come before the first read, because refreshes() takes exactly one build
        // off the count.
        refreshProbeBuilds() = 0;
        // Builds the probe once up front, leaving the count at 1, which refreshes() reports as 0.
        program->read(refreshProbe);
        // The business's display unit, as a running program has it before any card shows.
        m_unit = program->listen(currencyUnitProvider, [](auto&&...) {});
        // The unit arrives asynchronously, so the event loop is driven until it is there. It is an
        // EXPECT because the ASSERT macros return from the function, which a constructor does not
        // allow.
        EXPECT_TRUE(driveUntil([&] { return program->read(currencyUnitProvider).hasValue(); }));
    }

    std::vector<Override> overrides(const std::shared_ptr<CardPayments>& payments)
    {
        // The lambda looks at paired when the provider builds, not when the override is made. A
        // test that flips the flag must therefore invalidate posRemoteAvailableProvider as well,
        // or the card keeps the earlier value.
        return {posRemoteAvailableProvider.overrideWith([this](Ref&) { return paired; }),
                posPaymentStarterProvider.overrideWithValue(PosPaymentStarter(
                    [payments](QWidget*, ProviderContainer&, Invoice invoice) -> QCoro::Task<bool> {
                        // Records the call before answering, so an abandoned payment is listed
                        // too. Nothing is awaited here: the answer is whatever the test last set.
                        payments->invoices.push_back(invoice.id);
                        co_return payments->answer;
                    })),
                dashboardRefresherProvider.overrideWith([](Ref& ref) {
                    // Of all the refresh targets just the treasury list is filled in, so the count
                    // tells that the refresher ran, not which other lists it would touch.
                    DashboardRefreshTargets targets;
                    targets.treasuryAccountList = &refreshProbe;
                    return std::make_shared<DashboardRefresher>(ref, targets);
                }),
                routerProvider.overrideWith([](Ref&) {
                    // Started inside the provider, so the card and the test get the same running
                    // router, whichever of them reads it first.
                    auto router = std::make_shared<Router>(cardRoutes());
                    router->start();
                    return router;
                })};
    }

    // Builds of the treasury stand-in after the refreshes so far.
    int refreshes()
    {
        // Lets queued work finish, then reads the probe so that a pending invalidation turns into
        // a build. After the constructor the count is 1 and this gives 0; one refresh makes it 2
        // and this gives 1. The figure is a running total, so tests take it before an action and
        // compare the difference.
        processEvents(3);
        program->read(refreshProbe);
        return refreshProbeBuilds() - 1;
    }

    // Shows a new card in a new window, with both rights granted unless told otherwise. The card
    // gets the invoice as it is now, so after a change on the server a test fetches the sale and
    // calls this again. Pointers to widgets of the previous card are dead afterwards.
    InvoicePaymentsCard* showCard(const Invoice& invoice, bool treasury = true, bool cheques = true)
    {
        // The old window goes first, and its remaining events are run, so nothing of the previous
        // card is left to answer a lookup or raise changes during the next step.
        window.reset();
        processEvents(3);
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The snack bar host is made anew with each window and runs on the fixture's clock, so
        // messages are looked for in the window now showing.
        snackBars = new SnackBarHost(window.get(), clock);
        auto* card =
            new InvoicePaymentsCard(*program, invoice, treasury, cheques, [this] { ++changes; });
        // Adding the card to the layout makes the window its parent, so resetting the window also
        // deletes the card.
        layout->addWidget(card);
        // The stretch takes up the spare height, so the card keeps the height it asks for instead
        // of filling the window.
        layout->addStretch();
        window->resize(720, 800);
        // Qt counts a widget as visible only when its window is shown too, and every lookup in the
        // card depends on that.
        window->show();
        processEvents(5);
        return card;
    }

    // Returns the first visible widget of the given type and object name, at any depth. A hidden
    // match is passed over, so nullptr means the user does not see it, whether it is missing or
    // merely hidden.
    template<typename W = QWidget> W* inCard(const QString& key)
    {
        if (!window)
            return nullptr;
        for (W* widget : window->findChildren<W*>(key))
            if (widget->isVisible())
                return widget;
        return nullptr;
    }
    // A label that is missing, hidden or blank gives the same empty string, which lets the tables
    // write "not shown" as an empty QString.
    QString textOf(const QString& key)
    {
        auto* label = inCard<QLabel>(key);
        return label ? label->text() : QString();
    }
    // The ASSERT ends this helper but not the test that called it; the test stops at its own next
    // ASSERT, usually the wait for what the click should have caused.
    void clickInCard(const QString& key)
    {
        auto* button = inCard<QAbstractButton>(key);
        ASSERT_NE(button, nullptr) << "no visible " << key.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        processEvents(3);
    }
    // The counterpart of textOf for the open sheet or dialog. It is empty while the label is
    // hidden, so a test can wait for an error message to appear by waiting for text.
    QString modalText(const QString& key)
    {
        auto* label = inModal<QLabel>(key);
        return label && label->isVisible() ? label->text() : QString();
    }

    // Read afresh on each call, so expected amounts are written with the same formatter and unit
    // as the running program; it needs the unit the constructor waited for.
    MoneyFormatter money() { return program->read(moneyFormatterProvider); }

    std::shared_ptr<CardPayments> cardPayments;
    // Kept as a member so that the listener on the unit lasts as long as the fixture rather than
    // ending with the constructor.
    Subscription m_unit;
    bool paired = false;
    // How often the card called back. It adds up over all cards shown in a test unless the test
    // resets it.
    int changes = 0;
};

// Each row of the table describes an invoice with the user's rights and the expected card.
// Settling needs a debt and the treasury right; the cheque also needs its own right and a sale or
// purchase; the terminal needs pairing and an invoice that brings money in. Without a payment to
// list or a debt to settle, the card hides.
TEST_F(InvoicePaymentsCardTest, TheCardAndItsActionsFollowTheInvoiceAndTheRights)
{
    const QString none;
    const struct
    {
        const char* name;
        InvoiceType type;
        InvoiceStatus status;
        // A missing total and a total of 0 are separate cases, and both must offer no action.
        std::optional<qint64> outstanding;
        bool withPayment;
        bool treasury;
        bool cheques;
        bool paired;
        bool shown;
        // Follows the direction of the money, not the word sale or purchase: receipts for a sale
        // and a purchase return, payments for a purchase and a sales return.
        QString title;
        bool pos;
        bool attach;
        QString record; // empty: no record button
    } cases[] = {
        {"an issued sale owing, no payments", InvoiceType::sales, InvoiceStatus::issued, 50'000,
         false, true, true, false, true, QStringLiteral("دریافت‌ها"), false, true,
         QStringLiteral("ثبت دریافت")},
        {"the same without the treasury right", InvoiceType::sales, InvoiceStatus::issued, 50'000,
         false, false, true, true, false, none, false, false, none},
        {"nothing owed and no payments", InvoiceType::sales, InvoiceStatus::issued, 0, false, true,
         true, true, false, none, false, false, none},
        {"no outstanding given and no payments", InvoiceType::sales, InvoiceStatus::issued,
         std::nullopt, false, true, true, true, false, none, false, false, none},
        {"a paid sale with payments", InvoiceType::sales, InvoiceStatus::paid, 0, true, true, true,
         true, true, QStringLiteral("دریافت‌ها"), false, false, none},
        {"a sale owing with a terminal paired", InvoiceType::sales, InvoiceStatus::partiallyPaid,
         50'000, true, true, true, true, true, QStringLiteral("دریافت‌ها"), true, true,
         QStringLiteral("ثبت دریافت")},
        {"a sale owing without the cheques right", InvoiceType::sales, InvoiceStatus::partiallyPaid,
         50'000, true, true, false, false, true, QStringLiteral("دریافت‌ها"), false,
         false, QStringLiteral("ثبت دریافت")},
        {"a sales return: no cheque, no terminal", InvoiceType::salesReturn, InvoiceStatus::issued,
         50'000, false, true, true, true, true, QStringLiteral("پرداخت‌ها"), false, false,
         QStringLiteral("ثبت پرداخت")},
        {"a purchase: a cheque but never the terminal", InvoiceType::purchase,
         InvoiceStatus::issued, 50'000, false, true, true, true, true,
         QStringLiteral("پرداخت‌ها"), false, true, QStringLiteral("ثبت پرداخت")},
        {"a purchase return takes the terminal", InvoiceType::purchaseReturn, InvoiceStatus::issued,
         50'000, false, true, true, true, true, QStringLiteral("دریافت‌ها"), true, false,
         QStringLiteral("ثبت دریافت")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        paired = c.paired;
        // One container serves the whole table, so the value built for the previous row has to be
        // dropped before the next card reads it.
        program->invalidate(posRemoteAvailableProvider);
        Invoice invoice;
        invoice.id = 900;
        invoice.type = c.type;
        invoice.status = c.status;
        invoice.outstandingTotal = c.outstanding;
        if (c.withPayment)
            invoice.payments.push_back(paymentEntry(1, InvoicePaymentKind::payment, 10'000));
        InvoicePaymentsCard* card = showCard(invoice, c.treasury, c.cheques);
        EXPECT_EQ(card->isVisible(), c.shown);
        EXPECT_EQ(inCard(InvoicePaymentsCard::kCardKey) != nullptr, c.shown);
        // Both rights are checked on hidden cards as well, so a card that does not show must not
        // claim it could settle or take a cheque.
        EXPECT_EQ(card->canSettle(), !c.record.isEmpty());
        EXPECT_EQ(card->canAttachCheque(), c.attach);
        if (!c.shown)
            continue;
        EXPECT_EQ(textOf(InvoicePaymentsCard::kTitleKey), c.title);
        EXPECT_EQ(inCard(InvoicePaymentsCard::kPosKey) != nullptr, c.pos);
        EXPECT_EQ(inCard(InvoicePaymentsCard::kAttachChequeKey) != nullptr, c.attach);
        // A missing button becomes an empty text, so this one comparison covers both its presence
        // and its wording.
        auto* record = inCard<QAbstractButton>(InvoicePaymentsCard::kRecordKey);
        EXPECT_EQ(record ? record->text() : QString(), c.record);
        EXPECT_EQ(textOf(InvoicePaymentsCard::kEmptyKey),
                  c.withPayment ? QString() : InvoicePaymentsCard::kEmptyText);
        EXPECT_EQ(inCard(InvoicePaymentsCard::rowKey(1)) != nullptr, c.withPayment);
        if (c.pos) {
            auto* pos = inCard<QAbstractButton>(InvoicePaymentsCard::kPosKey);
            EXPECT_EQ(pos->text(), InvoicePaymentsCard::kPosText);
            EXPECT_GE(pos->height(), 48);
            EXPECT_GE(pos->width(), 48);
        }
    }

    // Pairing a terminal while the card is up brings the button.
    paired = false;
    program->invalidate(posRemoteAvailableProvider);
    Invoice sale;
    sale.id = 901;
    sale.type = InvoiceType::sales;
    sale.status = InvoiceStatus::issued;
    sale.outstandingTotal = 10'000;
    showCard(sale);
    EXPECT_EQ(inCard(InvoicePaymentsCard::kPosKey), nullptr);
    // There is no second showCard here: the card already on screen has to notice the change by
    // itself, which happens through the event loop and so is waited for.
    paired = true;
    program->invalidate(posRemoteAvailableProvider);
    EXPECT_TRUE(driveUntil([&] { return inCard(InvoicePaymentsCard::kPosKey) != nullptr; }));
}

// The pending chip needs an amount above zero, so a missing total and 0 both leave it out; the
// bounced chip depends on its flag alone, and both chips can show together.
TEST_F(InvoicePaymentsCardTest, ChipsTellOfPendingAndBouncedCheques)
{
    const struct
    {
        std::optional<qint64> pending;
        bool bounced;
    } cases[] = {{std::nullopt, false}, {0, true}, {2'500'000, false}, {2'500'000, true}};
    for (const auto& c : cases) {
        // The -1 stands in the trace for a missing total, to keep that case apart from a pending
        // total of 0.
        SCOPED_TRACE(std::to_string(c.pending.value_or(-1)) + (c.bounced ? " bounced" : ""));
        Invoice invoice;
        invoice.type = InvoiceType::sales;
        invoice.status = InvoiceStatus::paid;
        invoice.chequePendingTotal = c.pending;
        invoice.hasBouncedCheque = c.bounced;
        // The invoice is paid and gives no outstanding total, so without a payment to list the
        // card would hide and no chip could be seen.
        invoice.payments.push_back(paymentEntry(1, InvoicePaymentKind::payment, 10'000));
        showCard(invoice);
        EXPECT_EQ(textOf(InvoicePaymentsCard::kPendingBadgeKey + QStringLiteral("-text")),
                  c.pending.value_or(0) > 0
                      ? money().formatWithUnit(*c.pending) + QStringLiteral(" در انتظار وصول چک")
                      : QString());
        EXPECT_EQ(textOf(InvoicePaymentsCard::kBouncedBadgeKey + QStringLiteral("-text")),
                  c.bounced ? InvoicePaymentsCard::kBouncedText : QString());
    }
}

// One invoice holds an entry of every shape the card words differently, with each entry leaving
// out something the next has. The rows below give the text expected for each id.
TEST_F(InvoicePaymentsCardTest, EachEntryReadsByItsKindAndOnlyACreditLeadsAnywhere)
{
    Invoice invoice;
    invoice.id = 40;
    invoice.type = InvoiceType::sales;
    invoice.status = InvoiceStatus::partiallyPaid;
    invoice.outstandingTotal = 1'000;
    const QDateTime paidOn(QDate(2025, 3, 21), QTime(10, 30));

    InvoicePaymentEntry credit = paymentEntry(1, InvoicePaymentKind::credit, 5'000);
    // The counterpart's id is what makes the row lead somewhere, and its number goes into the
    // title; the bare credit below has neither, so it gets the shorter title and cannot be tapped.
    credit.counterpartInvoiceId = 77;
    credit.counterpartNumber = QStringLiteral("R-12");
    credit.canRemove = true;
    InvoicePaymentEntry bareCredit = paymentEntry(2, InvoicePaymentKind::credit, 1'000);
    InvoicePaymentEntry pending = paymentEntry(3, InvoicePaymentKind::cheque, 2'000);
    pending.cheque = chequeRef("4411", "deposited");
    pending.canRemove = true;
    InvoicePaymentEntry bounced = paymentEntry(4, InvoicePaymentKind::cheque, 2'000);
    bounced.cheque = chequeRef("4412", "bounced");
    InvoicePaymentEntry pos = paymentEntry(5, InvoicePaymentKind::payment, 3'000);
    // The account becomes the title, and the subtitle joins date, instrument and reference in that
    // order; the next two entries show what is left when some of these are missing.
    pos.date = paidOn;
    pos.instrument = QStringLiteral("pos");
    pos.posRefNum = QStringLiteral("REF-9");
    pos.treasuryAccount = QStringLiteral("بانک ملت");
    pos.canRemove = true;
    // With no treasury account to name, the title falls back to the plain word for a receipt, and
    // the subtitle is the date alone.
    InvoicePaymentEntry cash = paymentEntry(6, InvoicePaymentKind::payment, 4'000);
    cash.date = paidOn;
    InvoicePaymentEntry undated = paymentEntry(7, InvoicePaymentKind::payment, 4'000);
    undated.treasuryAccount = QStringLiteral("صندوق");
    invoice.payments = {credit, bareCredit, pending, bounced, pos, cash, undated};

    const struct
    {
        qint64 id;
        QString title;
        QString subtitle;
        QString removeTip; // empty: no remove button
    } rows[] = {
        {1, QStringLiteral("کسر از طریق برگشت شماره R-12"), QString(),
         QStringLiteral("حذف پرداخت")},
        {2, QStringLiteral("کسر از طریق برگشت"), QString(), QString()},
        {3, QStringLiteral("چک 4411 · بانک ملت"),
         QStringLiteral("سررسید 1404/01/01 · در انتظار وصول"), QStringLiteral("جدا کردن چک")},
        {4, QStringLiteral("چک 4412 · بانک ملت"), QStringLiteral("سررسید 1404/01/01 · برگشتی"),
         QString()},
        {5, QStringLiteral("بانک ملت"),
         QStringLiteral("1404/01/01 · کارت‌خوان · پیگیری REF-9"),
         QStringLiteral("حذف پرداخت")},
        {6, QStringLiteral("دریافت"), QStringLiteral("1404/01/01"), QString()},
        {7, QStringLiteral("صندوق"), QString(), QString()},
    };
    // The wording and the link must be the same with and without the treasury right; the remove
    // buttons alone depend on it, and they need the entry's canRemove as well.
    for (const bool treasury : {true, false}) {
        showCard(invoice, treasury);
        for (const auto& row : rows) {
            SCOPED_TRACE(std::to_string(row.id) + (treasury ? " with" : " without") +
                         " the treasury right");
            EXPECT_EQ(textOf(InvoicePaymentsCard::rowKey(row.id) + QStringLiteral("-title")),
                      row.title);
            EXPECT_EQ(textOf(InvoicePaymentsCard::rowKey(row.id) + QStringLiteral("-subtitle")),
                      row.subtitle);
            auto* remove = inCard<QToolButton>(InvoicePaymentsCard::removeKey(row.id));
            if (treasury && !row.removeTip.isEmpty()) {
                ASSERT_NE(remove, nullptr);
                EXPECT_EQ(remove->toolTip(), row.removeTip);
            } else {
                EXPECT_EQ(remove, nullptr);
            }
            EXPECT_EQ(inCard<SoftCard>(InvoicePaymentsCard::rowKey(row.id))->isTappable(),
                      row.id == 1);
        }
    }

    // The credit leads to its return; a payment row leads nowhere.
    const std::shared_ptr<Router> router = program->read(routerProvider);
    // The card on screen is the one from the last pass, without the treasury right, so the clicks
    // below also show that following a credit does not need that right.
    QTest::mouseClick(inCard(InvoicePaymentsCard::rowKey(6)), Qt::LeftButton);
    // Nothing should happen here, so there is no condition to wait for; a few rounds of events
    // give a wrong navigation the chance to show.
    processEvents(5);
    EXPECT_EQ(router->location(), QStringLiteral("/home"));
    // The click lands on the title label inside the row, so it must reach the row from there too.
    QTest::mouseClick(inCard(InvoicePaymentsCard::rowKey(1) + QStringLiteral("-title")),
                      Qt::LeftButton);
    EXPECT_TRUE(driveUntil([&] {
        return router->location() == QStringLiteral("/invoices/77?type=sales_return");
    })) << router->location().toStdString();

    // From a return, the credit leads back to the sale.
    router->go(QStringLiteral("/home"));
    // The same credit entry now sits on a return, so its counterpart is a sale and the expected
    // location carries no type.
    invoice.type = InvoiceType::salesReturn;
    invoice.payments = {credit};
    showCard(invoice);
    QTest::mouseClick(inCard(InvoicePaymentsCard::rowKey(1) + QStringLiteral("-title")),
                      Qt::LeftButton);
    EXPECT_TRUE(driveUntil([&] { return router->location() == QStringLiteral("/invoices/77"); }))
        << router->location().toStdString();
}

TEST_F(InvoicePaymentsCardTest, ACardPaymentRefreshesAndCallsBackWhateverItAnswers)
{
    paired = true;
    program->invalidate(posRemoteAvailableProvider);
    Invoice sale;
    sale.id = 902;
    sale.type = InvoiceType::sales;
    sale.status = InvoiceStatus::issued;
    sale.outstandingTotal = 10'000;
    // False comes first and still expects a refresh and a callback: the card must not take the
    // entry's answer as proof that nothing changed.
    for (const bool paid : {false, true}) {
        SCOPED_TRACE(paid ? "paid" : "abandoned");
        cardPayments->answer = paid;
        // Taken anew in each pass because the refresh total keeps growing, whereas changes is
        // simply set back to zero.
        const int before = refreshes();
        changes = 0;
        showCard(sale);
        clickInCard(InvoicePaymentsCard::kPosKey);
        ASSERT_TRUE(driveUntil([&] { return changes == 1; }));
        EXPECT_EQ(refreshes() - before, 1);
    }
    EXPECT_EQ(cardPayments->invoices, (std::vector<qint64>{902, 902}));
}

// Against the stand-in: a sale of the market owing money and cheques of its customer.
class InvoicePaymentsServerTest : public InvoicePaymentsCardTest
{
protected:
    // Runs before each test's body, and a failed ASSERT here keeps that body from running, so the
    // tests can rely on saleId.
    void SetUp() override
    {
        // A customer with no cheque in hand that could still pay something.
        const std::optional<Invoice> found = firstWhere(InvoiceType::sales, [&](const Invoice& i) {
            // More than 50'000 must be owed so that cheques of 30'000 and 20'000 still leave a
            // debt. The cheque check stands last because it asks the server, page by page, for
            // each candidate's customer.
            return i.status == InvoiceStatus::issued && i.outstandingTotal.value_or(0) > 50'000 &&
                   !hasOpenCheque(i.partyId);
        });
        ASSERT_TRUE(found.has_value());
        saleId = found->id;
    }

    // Tells whether the customer has a receivable cheque in hand with something left to apply. The
    // empty sheet in the first server test depends on there being none. A cheque without an
    // unapplied amount counts as used up.
    bool hasOpenCheque(qint64 partyId)
    {
        ChequeListRequest request;
        request.direction = ChequeDirection::receivable;
        request.status = ChequeStatus::inHand;
        request.partyId = partyId;
        // Pages are counted from 1, and the loop has no bound of its own: it ends at the first
        // open cheque or at the page that says there are no more.
        for (request.page = 1;; ++request.page) {
            const ChequePage page = syncAwait(cheques().listCheques(request));
            for (const Cheque& cheque : page.data)
                if (cheque.unappliedAmount.value_or(0) > 0)
                    return true;
            if (!page.hasMore)
                return false;
        }
    }

    // Fetches from the server on each call, so it shows what the server holds, not the copy the
    // card was given.
    Invoice sale() { return syncAwait(repository().getInvoice(saleId)); }
    ChequeRepository& cheques() { return *program->read(chequeRepositoryProvider); }

    // Records a cheque straight through the repository, from the customer of the sale, so the
    // card's sheet will offer it. Each call has a fresh idempotency key and so makes a cheque of
    // its own.
    Cheque receivedCheque(const QString& number, qint64 amount)
    {
        NewCheque cheque;
        cheque.accountId = 1103;
        cheque.amount = amount;
        cheque.bankName = QStringLiteral("بانک ملت");
        cheque.chequeNumber = number;
        cheque.direction = ChequeDirection::receivable;
        // 1 June 2026 is 1405/03/11 in the Persian calendar, the due date the sheet row is
        // expected to show.
        cheque.dueDate = QDate(2026, 6, 1);
        cheque.idempotencyKey = newIdempotencyKey();
        cheque.partyId = sale().partyId;
        return syncAwait(cheques().createCheque(cheque));
    }

    // Attaching is addressed through the cheque and removing through the invoice. Both paths must
    // match the client's requests exactly, or the failures set on them are never met.
    std::string attachPath(qint64 chequeId)
    {
        return "/api/cheques/" + std::to_string(chequeId) + "/invoices";
    }
    std::string removePath(qint64 paymentId)
    {
        return "/api/invoices/" + std::to_string(saleId) + "/payments/" + std::to_string(paymentId);
    }

    // Every attempt is carried out and its answer lost, so the user sees the failure although
    // the server acted: the client tries three times, and the network layer may send each try
    // up to three times when its connection closes before an answer. What no try met is
    // forgotten once the failure shows (forgetLostAnswers).
    void loseAnswers(const char* method, const std::string& path)
    {
        // Covers the worst case, three sends for every client attempt: with three attempts that
        // makes nine dropped answers.
        for (int i = 0; i < 3 * (RetryOnUnavailableInterceptor::kMaxRetries + 1); ++i)
            server->dropAnswerOnce(method, path);
    }
    // Has to run before the same path is used again, as a drop left over would also lose the
    // answer of the repeat that is meant to succeed.
    void forgetLostAnswers() { server->clearInjectedFailures(); }
    // Drives the loop with the clock running, so the client's own waits between attempts end.
    bool driveWithClock(const std::function<bool()>& done)
    {
        // Each poll moves the clock six seconds on before it checks, so the waits between attempts
        // pass without the test really waiting.
        return driveUntil([&] {
            clock.advance(std::chrono::seconds(6));
            return done();
        });
    }

    qint64 saleId = 0;
};

// The cheque exceeds the debt by 70'000. If 100'000 is owed, the cheque is for 170'000, the sheet
// offers all of it, 100'000 is attached and 70'000 stays free for other invoices.
TEST_F(InvoicePaymentsServerTest, AChequeLargerThanTheDebtIsAttachedForTheDebt)
{
    // None of the customer's cheques can pay yet: the sheet says so.
    showCard(sale());
    clickInCard(InvoicePaymentsCard::kAttachChequeKey);
    ASSERT_TRUE(awaitModal(InvoicePaymentsCard::kSheetEmptyKey));
    EXPECT_EQ(modalText(InvoicePaymentsCard::kSheetEmptyKey), InvoicePaymentsCard::kSheetEmptyText);
    QTest::keyClick(modal(), Qt::Key_Escape);
    ASSERT_TRUE(driveUntil([&] { return modal() == nullptr; }));

    const qint64 owed = sale().outstandingTotal.value_or(0);
    const Cheque cheque = receivedCheque(QStringLiteral("880011"), owed + 70'000);
    showCard(sale());
    const int before = refreshes();
    clickInCard(InvoicePaymentsCard::kAttachChequeKey);
    ASSERT_TRUE(awaitModal(InvoicePaymentsCard::sheetRowKey(cheque.id)));
    auto* row = inModal<PickerOptionRow>(InvoicePaymentsCard::sheetRowKey(cheque.id));
    EXPECT_EQ(row->title(), QStringLiteral("چک 880011 · بانک ملت"));
    // The row states what is left on the cheque, not the smaller amount this invoice will take.
    EXPECT_EQ(row->subtitle(), QStringLiteral("سررسید 1405/03/11 · قابل وصل: ") +
                                   money().format(owed + 70'000) + QStringLiteral(" ") +
                                   currencyUnitLabel(money().unit()));
    clickInModal(InvoicePaymentsCard::sheetRowKey(cheque.id));
    ASSERT_TRUE(driveUntil([&] { return changes == 1; }));
    // The message, unlike the row, names the amount really attached, which is the debt.
    EXPECT_EQ(snackText(), QStringLiteral("چک 880011 به مبلغ ") + money().formatWithUnit(owed) +
                               QStringLiteral(" به فاکتور وصل شد."));
    EXPECT_EQ(refreshes() - before, 1);
    const Invoice after = sale();
    // The fallback of -1 makes a missing total fail here instead of passing for a debt of zero.
    EXPECT_EQ(after.outstandingTotal.value_or(-1), 0);
    EXPECT_EQ(after.chequePendingTotal.value_or(0), owed);
    EXPECT_EQ(syncAwait(cheques().getCheque(cheque.id)).unappliedAmount, 70'000);
}

// Takes one cheque through attach, removal and a second attach, with each of the first two
// refused, then carried out with its answer lost, then repeated. The counts of changes and
// refreshes run on through the whole test: 0 after the failures, then 1, then 2.
TEST_F(InvoicePaymentsServerTest, RefusalsShowTheirMessageAndARepeatAfterALostAnswerActsOnce)
{
    const qint64 owed = sale().outstandingTotal.value_or(0);
    const Cheque cheque = receivedCheque(QStringLiteral("880012"), 30'000);
    const int before = refreshes();

    // The listing refused: its message, no sheet.
    server->failOnce("GET", "/api/cheques", 422);
    showCard(sale());
    clickInCard(InvoicePaymentsCard::kAttachChequeKey);
    ASSERT_TRUE(driveUntil([&] { return !snackText().isEmpty(); }));
    EXPECT_EQ(modal(), nullptr);
    snackBars->hideCurrent();

    // The attach refused, then its answer lost: each shows in the sheet, which stays open.
    clickInCard(InvoicePaymentsCard::kAttachChequeKey);
    // The listing was set to fail once, so this second opening gets its cheques and shows the
    // sheet.
    ASSERT_TRUE(awaitModal(InvoicePaymentsCard::sheetRowKey(cheque.id)));
    server->failOnce("POST", attachPath(cheque.id), 422);
    clickInModal(InvoicePaymentsCard::sheetRowKey(cheque.id));
    ASSERT_TRUE(
        driveUntil([&] { return !modalText(InvoicePaymentsCard::kSheetErrorKey).isEmpty(); }));
    loseAnswers("POST", attachPath(cheque.id));
    clickInModal(InvoicePaymentsCard::sheetRowKey(cheque.id));
    // The text alone could still be that of the refusal before, so the wait also asks for the row
    // to be enabled again, a sign that the attempt is over.
    ASSERT_TRUE(driveWithClock([&] {
        return !modalText(InvoicePaymentsCard::kSheetErrorKey).isEmpty() &&
               inModal<QAbstractButton>(InvoicePaymentsCard::sheetRowKey(cheque.id))->isEnabled();
    }));
    forgetLostAnswers();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(refreshes() - before, 0);
    // The two sides disagree at this point: the user sees an error and no callback has come, yet
    // the server has already taken 30'000 off the debt.
    EXPECT_EQ(sale().outstandingTotal.value_or(0), owed - 30'000) << "the lost answer's attach";

    // Tapped again from the same sheet: the server knows the attempt and attaches nothing more.
    clickInModal(InvoicePaymentsCard::sheetRowKey(cheque.id));
    ASSERT_TRUE(driveUntil([&] { return changes == 1; }));
    EXPECT_EQ(refreshes() - before, 1);
    Invoice attached = sale();
    EXPECT_EQ(attached.outstandingTotal.value_or(0), owed - 30'000);
    // The debt alone would not tell how the cheque was applied; a single application shows that
    // the repeat did not add a second one.
    ASSERT_EQ(syncAwait(cheques().getCheque(cheque.id)).invoiceApplications.size(), 1u);

    // Removal: refused, then its answer lost, then repeated from the same dialog.
    const qint64 paymentId = attached.payments.back().id;
    // The card on screen was built from the sale before the cheque, so a new one is needed for the
    // payment's row and its remove button.
    showCard(attached);
    clickInCard(InvoicePaymentsCard::removeKey(paymentId));
    ASSERT_TRUE(awaitModal(InvoicePaymentsCard::kRemoveDialogKey));
    // For a cheque the dialog speaks of detaching: the invoice owes the 30'000 again, while the
    // cheque itself stays among the cheques.
    EXPECT_EQ(
        modalText(InvoicePaymentsCard::kRemoveDialogKey + QStringLiteral("-message")),
        QStringLiteral(
            "چک از این فاکتور جدا می‌شود و فاکتور دوباره به مبلغ ") +
            money().formatWithUnit(30'000) +
            QStringLiteral(
                " بدهکار می‌شود. خود چک سر جایش در بخش چک‌ها می‌ماند."));
    EXPECT_EQ(inModal<QAbstractButton>(InvoicePaymentsCard::kRemoveConfirmKey)->text(),
              QStringLiteral("جدا کن"));
    server->failOnce("DELETE", removePath(paymentId), 422);
    clickInModal(InvoicePaymentsCard::kRemoveConfirmKey);
    ASSERT_TRUE(
        driveUntil([&] { return !modalText(InvoicePaymentsCard::kRemoveErrorKey).isEmpty(); }));
    loseAnswers("DELETE", removePath(paymentId));
    clickInModal(InvoicePaymentsCard::kRemoveConfirmKey);
    ASSERT_TRUE(driveWithClock([&] {
        return !modalText(InvoicePaymentsCard::kRemoveErrorKey).isEmpty() &&
               inModal<QAbstractButton>(InvoicePaymentsCard::kRemoveConfirmKey)->isEnabled();
    }));
    forgetLostAnswers();
    EXPECT_FALSE(modalText(InvoicePaymentsCard::kRemoveErrorKey).isEmpty());
    // Still the one callback from the attach: a removal whose answer was lost is not reported as
    // done.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(sale().outstandingTotal.value_or(0), owed) << "the lost answer's removal";
    // The payment is already gone on the server, so this repeat must end as a success, with one
    // callback and the debt unchanged, rather than as an error about a missing payment.
    clickInModal(InvoicePaymentsCard::kRemoveConfirmKey);
    ASSERT_TRUE(driveUntil([&] { return changes == 2; }));
    EXPECT_EQ(refreshes() - before, 2);
    EXPECT_EQ(sale().outstandingTotal.value_or(0), owed);

    // A new opening makes a new attempt: the cheque goes on again, under a key of its own.
    showCard(sale());
    clickInCard(InvoicePaymentsCard::kAttachChequeKey);
    ASSERT_TRUE(awaitModal(InvoicePaymentsCard::sheetRowKey(cheque.id)));
    clickInModal(InvoicePaymentsCard::sheetRowKey(cheque.id));
    ASSERT_TRUE(driveUntil([&] { return changes == 3; }));
    // Had the new sheet reused the earlier key, the server would have taken this for the old
    // attempt and attached nothing, leaving the whole debt owed.
    EXPECT_EQ(sale().outstandingTotal.value_or(0), owed - 30'000);
}

// Leaves the payment dialog by its cancel button and by Escape, neither of which may count as a
// change, and then submits it once.
TEST_F(InvoicePaymentsServerTest, OnlyARecordedReceiptRefreshesAndCallsBack)
{
    const qint64 owed = sale().outstandingTotal.value_or(0);
    showCard(sale());
    const int before = refreshes();
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "dismissed");
        clickInCard(InvoicePaymentsCard::kRecordKey);
        ASSERT_TRUE(awaitModal(RecordPaymentDialog::kSubmitKey));
        if (cancel)
            clickInModal(RecordPaymentDialog::kCancelKey);
        else
            QTest::keyClick(modal(), Qt::Key_Escape);
        ASSERT_TRUE(driveUntil([&] { return modal() == nullptr; }));
        // The dialog closing is not the end of the matter: a callback could still be queued, so
        // more events are run before the zeros are checked.
        processEvents(5);
        EXPECT_EQ(changes, 0);
        EXPECT_EQ(refreshes() - before, 0);
    }

    clickInCard(InvoicePaymentsCard::kRecordKey);
    ASSERT_TRUE(awaitModal(RecordPaymentDialog::kSubmitKey));
    // Submitted without touching a field, so the debt falling to zero below also shows that the
    // dialog starts out with the full amount owed.
    clickInModal(RecordPaymentDialog::kSubmitKey);
    ASSERT_TRUE(driveUntil([&] { return changes == 1; }));
    EXPECT_EQ(refreshes() - before, 1);
    EXPECT_EQ(sale().outstandingTotal.value_or(-1), 0) << owed << " owed before";
}

TEST_F(InvoicePaymentsServerTest, CancellingTheRemovalKeepsThePayment)
{
    const Cheque cheque = receivedCheque(QStringLiteral("880013"), 20'000);
    // Attached through the repository and not through the card, so changes is still 0 when the
    // dialog opens and any callback would come from the removal.
    syncAwait(cheques().attachToInvoice(cheque.id, 20'000, saleId));
    const Invoice attached = sale();
    showCard(attached, true);
    // A reference into attached, which therefore has to stay alive and unchanged until the end of
    // the test.
    const InvoicePaymentEntry& entry = attached.payments.back();
    clickInCard(InvoicePaymentsCard::removeKey(entry.id));
    ASSERT_TRUE(awaitModal(InvoicePaymentsCard::kRemoveDialogKey));
    clickInModal(InvoicePaymentsCard::kRemoveCancelKey);
    ASSERT_TRUE(driveUntil([&] { return modal() == nullptr; }));
    EXPECT_EQ(changes, 0);
    // Compares with a fresh fetch, so the payment is known to remain on the server and not just on
    // the card.
    EXPECT_EQ(sale().payments.size(), attached.payments.size());
}

} // namespace
} // namespace orvane::testing

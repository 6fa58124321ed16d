/*
 * Checks the wording and figures a printed invoice derives from its own data: the title, the item
 * count and quantity, the paid and remaining sums, the itemised settlements and whether a receipt
 * shows its due date. Two helpers build invoice lines and payment entries, and the tests put them
 * into an Invoice in memory and pass it to the function under test, with no server or event loop
 * involved. Most tests are tables, where a row holds the input and the exact result. An empty
 * optional or list in a result means that part has nothing to print.
 */
#include "invoicing/invoice_print_summary.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// Unit may be empty or a blank string; the item summary is expected to treat both as no unit.
InvoiceLine line(ProductType type, double quantity, std::optional<QString> unit,
                 bool sideCost = false)
{
    InvoiceLine l;
    l.itemType = type;
    l.quantity = quantity;
    l.unit = std::move(unit);
    l.isSideCost = sideCost;
    return l;
}

// A cheque entry also gets fixed cheque details. Its due date, 1 October 2024, is the 1403/07/10
// of the Persian calendar that the settlement test expects in the text.
InvoicePaymentEntry entry(InvoicePaymentKind kind, qint64 amount,
                          std::optional<QString> account = {})
{
    InvoicePaymentEntry e;
    e.kind = kind;
    e.amount = amount;
    e.treasuryAccount = std::move(account);
    if (kind == InvoicePaymentKind::cheque) {
        InvoiceChequeRef cheque;
        cheque.chequeNumber = QStringLiteral("778");
        cheque.bankName = QStringLiteral("ملت");
        cheque.dueDate = QDateTime(QDate(2024, 10, 1), QTime(0, 0));
        e.cheque = cheque;
    }
    return e;
}

// The title joins the invoice type with the kinds found in its lines, goods before services when
// both occur. Without lines, or with a line of unknown kind, the type stands alone, and an unknown
// invoice type is worded as a sale.
TEST(InvoicePrintSummaryTest, TitleFollowsTypeAndWhatTheLinesHold)
{
    struct Case
    {
        InvoiceType type;
        std::vector<ProductType> kinds;
        const char16_t* title;
    };
    const Case cases[] = {
        {InvoiceType::sales, {ProductType::goods}, u"فاکتور فروش کالا"},
        {InvoiceType::purchase, {ProductType::service}, u"فاکتور خرید خدمات"},
        {InvoiceType::salesReturn,
         {ProductType::goods, ProductType::service},
         u"برگشت از فروش کالا و خدمات"},
        {InvoiceType::purchaseReturn, {}, u"برگشت از خرید"},
        {InvoiceType::unknown, {ProductType::unknown}, u"فاکتور فروش"},
    };
    for (const Case& c : cases) {
        Invoice invoice;
        invoice.type = c.type;
        for (ProductType kind : c.kinds)
            invoice.lines.push_back(line(kind, 1, {}));
        EXPECT_EQ(invoicePrintTitle(invoice), QString::fromUtf16(c.title));
    }
}

// A quantity is given when the lines share one unit or have none and include some goods. Units are
// compared without surrounding blanks, so 2 and 1.5 kilos add up to 3.5. With no units, 2 goods
// and 3 services give 5 without a unit. Mixed units or services alone leave just the row count.
TEST(InvoicePrintSummaryTest, ItemSummaryCountsRowsAndACommonUnit)
{
    struct Case
    {
        const char* name;
        std::vector<InvoiceLine> lines;
        // Holds the number of rows, the total quantity and the common unit, in that order. Side
        // costs are left out of all three, so the line with quantity 9 changes nothing.
        InvoiceItemSummary summary;
    };
    const QString kilo = QStringLiteral("کیلو");
    const std::vector<Case> cases = {
        {"units differing by blanks are one",
         {line(ProductType::goods, 2, kilo),
          line(ProductType::goods, 1.5, QStringLiteral(" کیلو "))},
         {2, 3.5, kilo}},
        {"only services: no quantity",
         {line(ProductType::service, 2, kilo), line(ProductType::service, 1, kilo)},
         {2, std::nullopt, std::nullopt}},
        {"no units and some goods: quantity without a unit",
         {line(ProductType::goods, 2, {}), line(ProductType::service, 3, QStringLiteral(" "))},
         {2, 5.0, std::nullopt}},
        {"side costs count nowhere",
         {line(ProductType::goods, 2, kilo), line(ProductType::goods, 9, {}, true)},
         {1, 2.0, kilo}},
        {"two units: no quantity",
         {line(ProductType::goods, 2, kilo), line(ProductType::goods, 1, QStringLiteral("عدد"))},
         {2, std::nullopt, std::nullopt}},
        {"no lines", {}, {0, std::nullopt, std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Invoice invoice;
        invoice.lines = c.lines;
        EXPECT_EQ(invoiceItemSummary(invoice), c.summary);
    }
}

// Whichever figure is missing is worked out from the total of 1000: 300 paid leaves 700, and 400
// outstanding means 600 paid. There is no summary when nothing has been paid, nor for a draft or
// cancelled invoice, even with 500 paid.
TEST(InvoicePrintSummaryTest, PaymentSummaryFromPaidOrOutstanding)
{
    struct Case
    {
        const char* name;
        InvoiceStatus status;
        // Empty means the figure was not given, which is different from 0: an empty value is
        // derived from the other figure, while 0 means nothing was paid.
        std::optional<qint64> paid;
        std::optional<qint64> outstanding;
        std::optional<InvoicePaymentSummary> summary;
    };
    const Case cases[] = {
        {"outstanding equals total", InvoiceStatus::issued, std::nullopt, 1000, std::nullopt},
        {"paid zero", InvoiceStatus::issued, 0, 1000, std::nullopt},
        {"paid without outstanding", InvoiceStatus::partiallyPaid, 300, std::nullopt,
         InvoicePaymentSummary{300, 700}},
        {"outstanding only", InvoiceStatus::partiallyPaid, std::nullopt, 400,
         InvoicePaymentSummary{600, 400}},
        {"both given", InvoiceStatus::paid, 1000, 0, InvoicePaymentSummary{1000, 0}},
        {"draft", InvoiceStatus::draft, 500, 500, std::nullopt},
        {"cancelled", InvoiceStatus::cancelled, 500, 500, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Invoice invoice;
        invoice.status = c.status;
        invoice.total = 1000;
        invoice.paidTotal = c.paid;
        invoice.outstandingTotal = c.outstanding;
        EXPECT_EQ(invoicePaymentSummary(invoice), c.summary);
    }
}

// A lone cash payment needs no breakdown, but a lone cheque does, because its number, bank and due
// date are worth printing. A credit does not count as a second payment, so 500 in cash with a
// credit of 100 still gives no lines. Two payments give a line each, with the word for cash where
// no account is named.
TEST(InvoicePrintSummaryTest, SettlementLinesItemiseChequesAndSeveralPayments)
{
    using K = InvoicePaymentKind;
    struct Case
    {
        const char* name;
        std::vector<InvoicePaymentEntry> payments;
        std::vector<InvoiceSettlementLine> lines;
    };
    const std::vector<Case> cases = {
        {"one cash payment", {entry(K::payment, 500)}, {}},
        {"one cheque",
         {entry(K::cheque, 500)},
         {{500, QStringLiteral("چک 778 ملت · سررسید 1403/07/10")}}},
        {"cash and a credit", {entry(K::payment, 500), entry(K::credit, 100)}, {}},
        {"two payments",
         {entry(K::payment, 500, QStringLiteral("صندوق")), entry(K::payment, 200)},
         {{500, QStringLiteral("صندوق")}, {200, QStringLiteral("نقد")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Invoice invoice;
        invoice.status = InvoiceStatus::partiallyPaid;
        invoice.payments = c.payments;
        EXPECT_EQ(invoiceSettlementLines(invoice), c.lines);
        // The payments stay the same, so the status alone must empty the list.
        invoice.status = InvoiceStatus::draft;
        EXPECT_TRUE(invoiceSettlementLines(invoice).empty());
    }
}

// One invoice is changed step by step, so each check depends on the values set before it.
TEST(InvoicePrintSummaryTest, ReceiptHidesTheDueDateOnlyWhenPaidInFull)
{
    Invoice invoice;
    invoice.total = 1000;
    invoice.status = InvoiceStatus::paid;
    invoice.paidTotal = 1000;
    invoice.outstandingTotal = 0;
    EXPECT_FALSE(receiptShowsDueDate(invoice)); // no due date
    // Everything else stays as it was, so the date is now present and the full payment is what
    // hides it.
    invoice.dueDate = QDateTime(QDate(2024, 10, 1), QTime(0, 0));
    EXPECT_FALSE(receiptShowsDueDate(invoice));
    invoice.status = InvoiceStatus::partiallyPaid;
    // One unit still owed is enough to show the date, although paidTotal still equals the total.
    invoice.outstandingTotal = 1;
    EXPECT_TRUE(receiptShowsDueDate(invoice));
    invoice.status = InvoiceStatus::draft;
    EXPECT_TRUE(receiptShowsDueDate(invoice));
}

} // namespace
} // namespace orvane

// The figures a form shows against the ones the stand-in server stores for the same invoice,
// field by field: line and invoice discounts, exempt lines, odd prices and fractions, VAT on and
// off.

#include "e2e/invoicing_flow_fixture.h"
#include "foundation/invoicing_exception.h"
#include "invoicing/invoice_totals.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

namespace orvane {
namespace {

using testing::expectSameFigures;
using testing::syncAwait;

// Builds invoices from small tables of lines, sends them to the server and compares the figures
// worked out on the client with the stored ones. The first test goes through the form controllers:
// it sets the business's VAT, opens a form, fills it, saves it, reads the invoice back and closes
// the form before the next case. The second skips the form and hands the same lines to the totals
// calculation and to the repository. The third goes past the range of the amounts and expects the
// save to fail. SetUp makes the customer and the catalog anew for each test.
struct TotalsFlowLine
{
    const char* product; // a key of the fixture's products
    double quantity = 1;
    // Left empty, the form fills in the product's own price: the sale price on a sale, the
    // purchase price on a purchase. A 0 is a price in its own right and makes the line free.
    std::optional<std::int64_t> unitPrice = std::nullopt;
    std::int64_t discount = 0;
    DiscountType discountType = DiscountType::amount;
    double discountPercent = 0;
};

// The defaults describe a sale with 10 percent VAT and no discount, so a case names just what sets
// it apart. Designated initialisers have to follow the order of declaration, so moving a field
// here can stop the tables from compiling.
struct TotalsFlowCase
{
    const char* name;
    InvoiceType type = InvoiceType::sales;
    bool vatEnabled = true;
    double vatRate = 10;
    // Empty leaves the form's own choice alone; a purchase is then stored with VAT applied.
    std::optional<bool> applyVat = std::nullopt;
    std::vector<TotalsFlowLine> lines;
    DiscountType invoiceDiscountType = DiscountType::amount;
    std::int64_t invoiceDiscountAmount = 0;
    double invoiceDiscountPercent = 0;
};

class InvoiceTotalsFlowTest : public testing::InvoicingFlowFixture
{
protected:
    void SetUp() override
    {
        // Both kinds at once, because the same party buys in the sales cases and supplies in the
        // purchase cases.
        customer = newParty(QStringLiteral("مشتری جمع‌ها"), PartyType::both);
        catalog["phone"] = productCoded(QStringLiteral("D-1001"));
        catalog["cover"] = productCoded(QStringLiteral("D-1201"));
        catalog["repair"] = productCoded(QStringLiteral("SV-03"));
        ProductCreate exempt;
        exempt.type = ProductType::goods;
        exempt.name = QStringLiteral("کتاب راهنمای گوشی");
        exempt.salePrice = 1'234'567;
        exempt.purchasePrice = 987'653;
        exempt.isTaxExempt = true;
        exempt.trackStock = false;
        catalog["exempt"] = newProduct(exempt);
        // A failure here ends the test before its body runs. Without the flag the exempt lines
        // would be taxed and the cases would no longer cover what their names say.
        ASSERT_TRUE(catalog["exempt"].isTaxExempt);
    }

    Party customer;
    std::map<std::string, Product> catalog;
};

TEST_F(InvoiceTotalsFlowTest, TheFormsFiguresAreTheServers)
{
    // The third case forces rounding: 1.5 × 333'333 is 499'999.5 and 0.25 × 10'001 is 2'500.25, so
    // both sides must bring the fractions to the same whole amounts. The fourth leaves exactly
    // nothing: 1'000'000 less 1, plus 2 × 1, is 1'000'001, the same as the invoice discount.
    const std::vector<TotalsFlowCase> cases{
        {.name = "an amount off a line and a percent off the invoice",
         .lines = {{.product = "phone", .discount = 5'000'000},
                   {.product = "cover", .quantity = 3}},
         .invoiceDiscountType = DiscountType::percent,
         .invoiceDiscountPercent = 3.5},
        {.name = "a percent off a line, an exempt line and an amount off the invoice",
         .vatRate = 7.5,
         .lines = {{.product = "cover",
                    .quantity = 2,
                    .discountType = DiscountType::percent,
                    .discountPercent = 12.5},
                   {.product = "exempt", .quantity = 3},
                   {.product = "repair"}},
         .invoiceDiscountAmount = 1'000'001},
        {.name = "fractions and odd prices, VAT off",
         .vatEnabled = false,
         .lines = {{.product = "cover", .quantity = 1.5, .unitPrice = 333'333},
                   {.product = "exempt", .quantity = 0.25, .unitPrice = 10'001},
                   {.product = "repair", .unitPrice = 0}},
         .invoiceDiscountType = DiscountType::percent,
         .invoiceDiscountPercent = 33.333},
        {.name = "the invoice discount takes the whole net",
         .lines = {{.product = "cover", .unitPrice = 1'000'000, .discount = 1},
                   {.product = "exempt", .quantity = 2, .unitPrice = 1}},
         .invoiceDiscountAmount = 1'000'001},
        {.name = "a purchase without VAT",
         .type = InvoiceType::purchase,
         .applyVat = false,
         .lines = {{.product = "phone", .quantity = 2}, {.product = "cover", .quantity = 7}},
         .invoiceDiscountAmount = 777},
        {.name = "a purchase with VAT, odd percents and an exempt line",
         .type = InvoiceType::purchase,
         .vatRate = 9.75,
         .lines = {{.product = "exempt", .quantity = 7, .unitPrice = 142'857},
                   {.product = "cover",
                    .quantity = 3,
                    .unitPrice = 1'799'999,
                    .discountType = DiscountType::percent,
                    .discountPercent = 33.333}},
         .invoiceDiscountType = DiscountType::percent,
         .invoiceDiscountPercent = 12.345},
    };
    for (const TotalsFlowCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Written before the form opens, because the form loads the settings once it is open.
        switchVat(c.vatEnabled, c.vatRate);
        InvoiceFormController& form = openFormFor(c.type);
        // With VAT off the form charges 0 whatever rate was saved. The wait comes before
        // setApplyVat, so it sees the business's rate and not the choice of the case.
        awaitFormSettings(form, c.vatEnabled ? c.vatRate : 0);
        form.setParty(customer);
        if (c.applyVat)
            form.setApplyVat(*c.applyVat);
        for (const TotalsFlowLine& line : c.lines)
            form.addLine(catalog.at(line.product), {.quantity = line.quantity,
                                                    .unitPrice = line.unitPrice,
                                                    .discount = line.discount,
                                                    .discountType = line.discountType,
                                                    .discountPercent = line.discountPercent});
        form.setInvoiceDiscount(c.invoiceDiscountAmount, c.invoiceDiscountType,
                                c.invoiceDiscountPercent);
        ASSERT_EQ(form.validate(), std::nullopt);

        // The invoice is read back by its id, so the comparison is with what the server kept.
        const Invoice stored = invoiceNumbered(syncAwait(form.saveDraft()));
        expectSameFigures(form.totals(), stored);
        // The choice is stored for purchases and left empty on a sale: the fifth case keeps its
        // false, the sixth names none and is stored as true.
        EXPECT_EQ(stored.applyVat, c.type == InvoiceType::sales
                                       ? std::nullopt
                                       : std::optional<bool>(c.applyVat.value_or(true)));
        // All cases open their form under the same empty id, so without this the next one would
        // get the controller already filled by this one.
        closeForms();
    }
}

// What the form would refuse still totals alike on both sides, as the form shows it while the
// user types: a line discount above its line, free lines, negative nothing.
TEST_F(InvoiceTotalsFlowTest, FiguresTheFormRefusesStillAgreeWithTheServer)
{
    const Product& cover = catalog.at("cover");
    const Product& exempt = catalog.at("exempt");
    struct RawLine
    {
        const Product* product;
        double quantity;
        std::int64_t unitPrice;
        std::int64_t discount;
    };
    // The first line grosses 2 × 1'000 = 2'000 against a discount of 5'000, and the second grosses
    // 0. Just the third has a net left, 2'500'000, for the invoice discount of 3.
    const std::vector<RawLine> lines{
        {&cover, 2, 1'000, 5'000}, // the discount is more than the line
        {&exempt, 3, 0, 0},
        {&cover, 1, 2'500'001, 1},
    };
    const AccountingSettings business = syncAwait(settings().getSettings());
    // The same lines in two shapes: the calculation takes the whole product, the server its id.
    // Both lists must keep the same order, since the figures are compared by position.
    std::vector<InvoiceTotalsLineInput> figures;
    std::vector<InvoiceLineInput> sent;
    for (const RawLine& line : lines) {
        figures.push_back({.product = *line.product,
                           .quantity = line.quantity,
                           .unitPrice = line.unitPrice,
                           .discount = line.discount});
        InvoiceLineInput input;
        input.productId = line.product->id;
        input.quantity = line.quantity;
        input.unitPrice = line.unitPrice;
        input.discount = line.discount;
        sent.push_back(input);
    }
    InvoiceExtras extras;
    extras.invoiceDiscountType = DiscountType::amount;
    extras.invoiceDiscountAmount = 3;
    const Invoice stored = syncAwait(invoices().createInvoice(
        customer.id, clock.now().date(), std::nullopt, sent, extras, std::nullopt));
    const InvoiceTotals shown = calculateInvoiceTotals(figures, business.vatRatePercent,
                                                       {.type = DiscountType::amount, .amount = 3});
    // Agreement alone would not show where the discount stops, so this pins it: 2'000 is taken off
    // the first line, not 5'000.
    EXPECT_EQ(shown.lines[0].lineDiscount, shown.lines[0].gross);
    expectSameFigures(shown, stored);
}

// Figures past the largest amount an invoice can hold: the form stops at the end of the range
// while the user types, and the server, which cannot store them, refuses the save.
TEST_F(InvoiceTotalsFlowTest, AnInvoiceBeyondTheLargestAmountIsRefusedAndMakesNothing)
{
    constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
    struct HugeCase
    {
        const char* name;
        std::vector<TotalsFlowLine> lines;
    };
    // The limit is about 9.22e18. The first line is 1e19 by itself; the next two are 6e18 each and
    // 1.2e19 together; the last is 9e18 and reaches 9.9e18 with 10 percent VAT. The first two
    // cases use the exempt product so that VAT plays no part in them.
    const std::vector<HugeCase> cases{
        {"one line past the range",
         {{.product = "exempt", .quantity = 1'000'000'000, .unitPrice = 10'000'000'000}}},
        {"two lines that only together pass it",
         {{.product = "exempt", .quantity = 1'000'000'000, .unitPrice = 6'000'000'000},
          {.product = "exempt", .quantity = 1'000'000'000, .unitPrice = 6'000'000'000}}},
        {"lines within it whose VAT passes it",
         {{.product = "cover", .quantity = 1'000'000'000, .unitPrice = 9'000'000'000}}},
    };
    for (const HugeCase& c : cases) {
        SCOPED_TRACE(c.name);
        InvoiceFormController& form = openFormFor(InvoiceType::sales);
        awaitFormSettings(form, 10);
        form.setParty(customer);
        for (const TotalsFlowLine& line : c.lines)
            form.addLine(catalog.at(line.product),
                         {.quantity = line.quantity, .unitPrice = line.unitPrice});
        EXPECT_EQ(form.totals().total, kLargest) << "the form stops at the end of the range";
        EXPECT_THROW(syncAwait(form.saveDraft()), InvoicingException);
        // A missing message counts as an empty one, so the form has to tell the user something.
        EXPECT_FALSE(form.state().errorMessage.value_or(QString()).isEmpty());
        closeForms();
    }
    // One look after the loop covers all the refused saves, as the customer is new to this test
    // and has no other invoices.
    InvoiceListQuery ofCustomer;
    ofCustomer.anyType = true;
    ofCustomer.partyId = customer.id;
    EXPECT_TRUE(allInvoices(ofCustomer).empty());
}

} // namespace
} // namespace orvane

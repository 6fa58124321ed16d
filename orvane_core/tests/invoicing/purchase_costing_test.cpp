/*
 * Pins down how previewSideCosts spreads a purchase's side costs over its goods. Small builders
 * make the form lines of a case, costingTotalsOf runs them through calculateInvoiceTotals, and the
 * parameterised test hands both to previewSideCosts and compares the whole preview. Landed unit
 * costs are keyed by the line's position in the full list, counting lines that get no cost.
 */
#include "invoicing/purchase_costing.h"

#include <gtest/gtest.h>

#include <ostream>

namespace orvane {

// GoogleTest finds PrintTo by argument-dependent lookup, so it stands in orvane itself; inside the
// unnamed namespace below it would not be found and failures would print less readably.
void PrintTo(const SideCostPreview& preview, std::ostream* out)
{
    *out << "{side costs " << preview.sideCostTotal
         << (preview.allocated ? ", allocated" : ", not allocated") << ", landed";
    for (const auto& [index, cost] : preview.landedUnitCosts)
        *out << ' ' << index << ':' << cost;
    *out << '}';
}

namespace {

// The discount is an amount off the whole line, not off each unit: 2 units at 1,100 less 200 come
// to a net of 2,000.
InvoiceFormLine costingLine(ProductType type, double quantity, std::int64_t unitPrice,
                            bool isSideCost, std::int64_t discount = 0)
{
    // The counter gives each line a product of its own, so lines alike in price and quantity still
    // differ. The ids depend on the order of calls; no expected value may rely on them.
    static qint64 nextProductId = 1;
    InvoiceFormLine line;
    line.product.id = nextProductId++;
    line.product.type = type;
    line.quantity = quantity;
    line.unitPrice = unitPrice;
    line.isSideCost = isSideCost;
    line.discount = discount;
    return line;
}

InvoiceFormLine goodsLine(double quantity, std::int64_t unitPrice, std::int64_t discount = 0)
{
    return costingLine(ProductType::goods, quantity, unitPrice, false, discount);
}

InvoiceFormLine serviceLine(double quantity, std::int64_t unitPrice)
{
    return costingLine(ProductType::service, quantity, unitPrice, false);
}

// A side cost is a service with the flag set. The case of goods flagged as a side cost calls
// costingLine directly instead.
InvoiceFormLine sideCostLine(double quantity, std::int64_t unitPrice, std::int64_t discount = 0)
{
    return costingLine(ProductType::service, quantity, unitPrice, true, discount);
}

// The totals the purchase form computes from its own lines, VAT included, which the landed
// costs must ignore.
InvoiceTotals costingTotalsOf(const std::vector<InvoiceFormLine>& lines,
                              const InvoiceDiscountInput& discount)
{
    std::vector<InvoiceTotalsLineInput> inputs;
    // Side costs and plain services go in too, in form order, because the invoice discount is
    // shared over them as well as over the goods.
    for (const InvoiceFormLine& line : lines)
        inputs.push_back({line.product, line.quantity, line.unitPrice, line.discount,
                          line.discountType, line.discountPercent});
    return calculateInvoiceTotals(inputs, 9, discount);
}

struct CostingCase
{
    // Also becomes the test's name suffix, so it must be unique within the suite and hold only
    // letters, digits and underscores.
    const char* name;
    std::vector<InvoiceFormLine> lines;
    bool allocate;
    InvoiceDiscountInput discount;
    SideCostPreview expected;
};

void PrintTo(const CostingCase& c, std::ostream* out)
{
    *out << c.name;
}

class PreviewSideCosts : public ::testing::TestWithParam<CostingCase>
{
};

TEST_P(PreviewSideCosts, SpreadsTheSideCostsOverTheGoods)
{
    const CostingCase& c = GetParam();
    EXPECT_EQ(previewSideCosts(c.allocate, c.lines, costingTotalsOf(c.lines, c.discount)),
              c.expected);
}

// Two goods nets of 2^61 and freight of 2^62 make 2^63 together, one more than the largest
// std::int64_t. Each landed cost is 2^61 plus half the freight, 2^62, which still fits.
constexpr std::int64_t kTwoTo61 = std::int64_t{1} << 61;
constexpr std::int64_t kTwoTo62 = std::int64_t{1} << 62;

// A landed unit cost is the line's net plus its share of the side costs by net, divided by
// quantity. In the worked example 3,000 and 1,000 share 1,000 as 750 and 250, giving 3,750 / 3 =
// 1,250 and 1,250 / 2 = 625. With the discounts, (1,800 + 900) / 2 = 1,350. Rounding comes last:
// 250 / 1.5 gives 167 and 42 / 4 = 10.5 gives 11.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewSideCosts,
    ::testing::Values(
        // Freight of 1,000 over goods worth 3,000 and 1,000.
        CostingCase{"workedExampleAllocated",
                    {goodsLine(3, 1000), goodsLine(2, 500), sideCostLine(1, 1000)},
                    true,
                    {},
                    {1000, true, {{0, 1250}, {1, 625}}}},
        CostingCase{"workedExampleNotAllocated",
                    {goodsLine(3, 1000), goodsLine(2, 500), sideCostLine(1, 1000)},
                    false,
                    {},
                    {1000, false, {{0, 1000}, {1, 500}}}},
        CostingCase{"onlyGoodsGiveTheEmptyPreview",
                    {goodsLine(3, 1000), goodsLine(2, 500)},
                    true,
                    {},
                    SideCostPreview::empty()},
        CostingCase{"sideCostsNettingToZeroGiveTheEmptyPreview",
                    {goodsLine(3, 1000), sideCostLine(1, 400, 400)},
                    true,
                    {},
                    SideCostPreview::empty()},
        CostingCase{"noGoodsLinesLeaveTheSideCostsUnspread",
                    {serviceLine(1, 2000), sideCostLine(2, 150)},
                    true,
                    {},
                    {300, false, {}}},
        // Services that are not side costs neither carry freight nor get a landed cost.
        CostingCase{"plainServicesTakeNoPart",
                    {goodsLine(1, 1000), serviceLine(1, 5000), sideCostLine(1, 300)},
                    true,
                    {},
                    {300, true, {{0, 1300}}}},
        // A goods product marked as a side cost counts as a side cost only.
        CostingCase{"sideCostFlagWinsOverGoods",
                    {goodsLine(2, 100), costingLine(ProductType::goods, 1, 50, true)},
                    true,
                    {},
                    {50, true, {{0, 125}}}},
        CostingCase{
            "goodsOfQuantityZeroOrLessHaveNoLandedCost",
            {goodsLine(0, 1000), goodsLine(-1, 1000), goodsLine(2, 100), sideCostLine(1, 50)},
            true,
            {},
            {50, true, {{2, 125}}}},
        // Line discounts and the invoice discount's shares lower both the freight and the
        // weights: nets of 2,000 and 1,000 share 300 as 200 and 100.
        CostingCase{"discountsComeOffBeforeSpreading",
                    {goodsLine(2, 1100, 200), sideCostLine(1, 1100, 100)},
                    true,
                    {DiscountType::amount, 300, 0},
                    {900, true, {{0, 1350}}}},
        // One rial over two equal lines lands on the first.
        CostingCase{"remainderLandsOnTheFirstOfEqualLines",
                    {goodsLine(1, 100), goodsLine(1, 100), sideCostLine(1, 1)},
                    true,
                    {},
                    {1, true, {{0, 101}, {1, 100}}}},
        CostingCase{"fractionalQuantityRoundsTheUnitCost",
                    {goodsLine(1.5, 100), sideCostLine(1, 100)},
                    true,
                    {},
                    {100, true, {{0, 167}}}},
        CostingCase{"landedUnitCostRoundsHalfAwayFromZero",
                    {goodsLine(4, 10), sideCostLine(1, 2)},
                    true,
                    {},
                    {2, true, {{0, 11}}}},
        // The goods' nets add up past the 64-bit range.
        CostingCase{"nearTheRange",
                    {goodsLine(1, kTwoTo61), goodsLine(1, kTwoTo61), sideCostLine(1, kTwoTo62)},
                    true,
                    {},
                    {kTwoTo62, true, {{0, kTwoTo62}, {1, kTwoTo62}}}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace orvane

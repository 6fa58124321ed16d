// The server's arithmetic and calendar without HTTP: totals, proportional shares, side costs,
// Jalali dates, search folding and list pages.
#include "tools/stand_in_server/invoicing_rules.h"
#include "tools/stand_in_server/store.h"

#include <gtest/gtest.h>

#include <cctype>
#include <limits>
#include <tuple>

namespace orvane::standin {
namespace {

// The inputs of one invoice line. The tables below fill it by position, so adding or moving a
// field changes what their numbers mean.
struct LineSeed
{
    double quantity;
    std::int64_t unitPrice;
    std::int64_t discount = 0;
    double percent = -1; // at or above zero: a percent discount
    bool exempt = false;
    std::string itemType = "goods";
    bool sideCost = false;
};

// Only copies the inputs; every derived figure stays unset until computeTotals runs on the result.
InvoiceRecord invoiceOf(const std::vector<LineSeed>& seeds, const std::string& type = "sales")
{
    InvoiceRecord invoice;
    invoice.type = type;
    for (const LineSeed& seed : seeds) {
        InvoiceLineRecord line;
        line.quantity = seed.quantity;
        line.unitPrice = seed.unitPrice;
        line.discountAsked = seed.discount;
        // The sign of the percentage picks the kind of discount: the default of -1 means the fixed
        // amount counts, while 0 is a percent discount of nothing.
        line.percentDiscount = seed.percent >= 0;
        line.discountPercent = seed.percent;
        line.taxExempt = seed.exempt;
        line.itemType = seed.itemType;
        line.isSideCost = seed.sideCost;
        invoice.lines.push_back(line);
    }
    return invoice;
}

// The inputs of one invoice, then the figures worked out by hand. Cases are filled by position:
// after the discount type come its percentage and its amount, then the four sums, then each line's
// share of the invoice discount and its tax.
struct TotalsCase
{
    std::string name;
    double vat;
    std::vector<LineSeed> lines;
    std::optional<std::string> discountType;
    double discountPercent = 0;
    std::int64_t discountAmount = 0;
    std::int64_t subtotal, discountTotal, taxTotal, total;
    std::vector<std::int64_t> shares, taxes;
};

class ServerTotals : public ::testing::TestWithParam<TotalsCase>
{
};

TEST_P(ServerTotals, MatchTheWorkedFigures)
{
    const TotalsCase& c = GetParam();
    Business business;
    // VAT is on in every case, so those without tax get there through a rate of 0. Switching it
    // off is tested by ServerTotalsVat.
    business.setup.vatEnabled = true;
    business.setup.vatRatePercent = c.vat;
    InvoiceRecord invoice = invoiceOf(c.lines);
    invoice.invoiceDiscountType = c.discountType;
    invoice.invoiceDiscountPercent = c.discountPercent;
    invoice.invoiceDiscountAmount = c.discountAmount;
    computeTotals(business, invoice);
    EXPECT_EQ(invoice.subtotal, c.subtotal);
    // Holds the line discounts and the invoice discount together, each cut to what there is to
    // discount. An invoice discount of 5,000 on nets of 1,000 and 500 counts as 1,500, which
    // leaves a total of 0.
    EXPECT_EQ(invoice.discountTotal, c.discountTotal);
    EXPECT_EQ(invoice.taxTotal, c.taxTotal);
    EXPECT_EQ(invoice.total, c.total);
    std::vector<std::int64_t> shares, taxes;
    std::int64_t lineTotals = 0;
    for (const InvoiceLineRecord& line : invoice.lines) {
        // Shares follow the net after the line's own discount. With 800 asked on a gross of 500
        // the discount counts as 500, the net is 0, and the whole invoice discount of 100 falls on
        // the other line.
        shares.push_back(line.invoiceDiscountShare);
        // Tax is taken on each line after both discounts and rounded there: 1,000 less a share of
        // 100 at 10 percent gives 90. An exempt line has no tax but still carries its share of the
        // discount.
        taxes.push_back(line.tax);
        lineTotals += line.lineTotal;
    }
    EXPECT_EQ(shares, c.shares);
    EXPECT_EQ(taxes, c.taxes);
    // The line totals must add up to the invoice total exactly, so no rial may be lost or gained
    // by rounding the shares.
    EXPECT_EQ(lineTotals, c.total);
}

// The worked example in full: grosses of 300,000, 99,999 and 60,000 make 459,999. Line discounts
// are 10,000 and 12,499.875, rounded to 12,500, which leaves nets of 290,000, 87,499 and 60,000.
// Five percent of their sum 437,499 is 21,875 after rounding, split into 14,500, 4,375 and 3,000.
// All discounts make 44,375. Nine percent of what remains on each line is 24,795, 7,481 and 5,130,
// together 37,406, and 459,999 - 44,375 + 37,406 = 453,030.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServerTotals,
    ::testing::Values(
        TotalsCase{"worked example",
                   9,
                   {{2, 150'000, 10'000}, {1, 99'999, 0, 12.5}, {3, 20'000}},
                   "percent",
                   5,
                   0,
                   459'999,
                   44'375,
                   37'406,
                   453'030,
                   {14'500, 4'375, 3'000},
                   {24'795, 7'481, 5'130}},
        TotalsCase{"no lines", 9, {}, std::nullopt, 0, 0, 0, 0, 0, 0, {}, {}},
        TotalsCase{"half a rial rounds away from zero",
                   0,
                   {{1.5, 3}},
                   std::nullopt,
                   0,
                   0,
                   5,
                   0,
                   0,
                   5,
                   {0},
                   {0}},
        TotalsCase{"12.5 percent of 999",
                   0,
                   {{1, 999, 0, 12.5}},
                   std::nullopt,
                   0,
                   0,
                   999,
                   125,
                   0,
                   874,
                   {0},
                   {0}},
        TotalsCase{"line discount above the gross takes no share",
                   10,
                   {{1, 500, 800}, {1, 1'000}},
                   "amount",
                   0,
                   100,
                   1'500,
                   600,
                   90,
                   990,
                   {0, 100},
                   {0, 90}},
        TotalsCase{"invoice discount above the nets",
                   10,
                   {{1, 1'000}, {2, 250}},
                   "amount",
                   0,
                   5'000,
                   1'500,
                   1'500,
                   0,
                   0,
                   {1'000, 500},
                   {0, 0}},
        TotalsCase{"percent above 100 counts as 100",
                   10,
                   {{1, 1'000}},
                   "percent",
                   150,
                   0,
                   1'000,
                   1'000,
                   0,
                   0,
                   {1'000},
                   {0}},
        TotalsCase{"negative percent counts as 0",
                   10,
                   {{1, 1'000}},
                   "percent",
                   -5,
                   0,
                   1'000,
                   0,
                   100,
                   1'100,
                   {0},
                   {100}},
        TotalsCase{"exempt line keeps its share",
                   10,
                   {{1, 1'000, 0, -1, true}, {1, 1'000}},
                   "amount",
                   0,
                   200,
                   2'000,
                   200,
                   90,
                   1'890,
                   {100, 100},
                   {0, 90}},
        TotalsCase{"VAT 94.5 rounds to 95",
                   9,
                   {{1, 1'050}},
                   std::nullopt,
                   0,
                   0,
                   1'050,
                   0,
                   95,
                   1'145,
                   {0},
                   {95}},
        TotalsCase{
            "zero-priced lines", 9, {{3, 0}, {1, 0}}, "amount", 0, 50, 0, 0, 0, 0, {0, 0}, {0, 0}}),
    [](const auto& info) {
        // googletest takes only letters, digits and underscores in a name, so "12.5 percent of
        // 999" becomes 12_5_percent_of_999. Two cases must not differ in punctuation alone, or
        // their names would clash.
        std::string name;
        for (const char c : info.param.name)
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// One line of 1,000 at 10 percent gives a tax of either 100 or 0. A purchase without a stated
// choice is taxed, and only an explicit false takes the tax away; the general switch comes before
// all of this.
TEST(ServerTotalsVat, IsZeroWhenOffOrNotAppliedToAPurchase)
{
    Business business;
    business.setup.vatRatePercent = 10;
    const std::vector<std::tuple<bool, std::string, std::optional<bool>, std::int64_t>> cases{
        {true, "sales", false, 100}, // a sales invoice charges VAT whatever apply_vat holds
        {true, "purchase", std::nullopt, 100}, {true, "purchase", false, 0},
        {true, "sales_return", true, 100},     {false, "sales", std::nullopt, 0},
    };
    for (const auto& [enabled, type, applyVat, tax] : cases) {
        SCOPED_TRACE(type);
        business.setup.vatEnabled = enabled;
        InvoiceRecord invoice = invoiceOf({{1, 1'000}}, type);
        invoice.applyVat = applyVat;
        computeTotals(business, invoice);
        EXPECT_EQ(invoice.taxTotal, tax);
    }
}

// The goods are worth 3,000 and 1,000 and the side cost is 1,000, so they take 750 and 250 of it.
// That makes 3,750 / 3 = 1,250 and 1,250 / 2 = 625 for a unit. With allocation off, the landed
// cost is the plain unit price. VAT is off to keep tax out of these figures.
TEST(ServerSideCosts, SpreadOverGoodsIntoLandedUnitCosts)
{
    Business business;
    business.setup.vatEnabled = false;
    const std::vector<LineSeed> lines{
        {3, 1'000}, {2, 500}, {1, 1'000, 0, -1, false, "service", true}, {0, 700}};
    for (const bool allocate : {true, false}) {
        SCOPED_TRACE(allocate);
        business.invoicing.settings.allocateSideCosts = allocate;
        InvoiceRecord invoice = invoiceOf(lines, "purchase");
        computeTotals(business, invoice);
        EXPECT_EQ(invoice.lines[0].landedUnitCost, allocate ? 1'250 : 1'000);
        EXPECT_EQ(invoice.lines[1].landedUnitCost, allocate ? 625 : 500);
        EXPECT_FALSE(invoice.lines[2].landedUnitCost); // the side cost itself
        EXPECT_FALSE(invoice.lines[3].landedUnitCost); // no quantity
    }
    // Sales keep no landed cost.
    InvoiceRecord sales = invoiceOf(lines);
    // The setting is still off from the last round, in which a purchase did get a landed cost, so
    // the missing value here comes from the invoice type.
    computeTotals(business, sales);
    EXPECT_FALSE(sales.lines[0].landedUnitCost);
}

// settleInvoice gives back something only when it refuses, which is why a filled result means
// failure and the steps below negate it.
TEST(ServerSettlement, RecordsMoneyUpToWhatIsOpen)
{
    Business business;
    business.setup.vatEnabled = false;
    TreasuryAccount cash;
    cash.id = 7;
    cash.type = "cash";
    business.setup.treasuryAccounts.push_back(cash);
    // A reference to the invoice inside the business, not a copy, so the changes settleInvoice
    // makes show up in the checks. The key and the id are both 1.
    InvoiceRecord& invoice = business.invoicing.invoices[1] = invoiceOf({{1, 1'000}});
    invoice.id = 1;
    // Must run before any settlement, because what is open is measured against the total of 1,000.
    computeTotals(business, invoice);
    const Day day{};
    EXPECT_TRUE(settleInvoice(business, 1, 400, 7, day)); // a draft
    invoice.status = "issued";
    // The steps build on each other and cannot be reordered: after 400 is recorded 600 is open, so
    // 700 is refused and 600 then closes the invoice. A refused step must leave the status as it
    // was.
    const std::vector<std::tuple<std::int64_t, std::int64_t, std::int64_t, bool, std::string>>
        steps{
            {2, 100, 7, false, "issued"},         // no such invoice
            {1, 0, 7, false, "issued"},           // nothing to record
            {1, 400, 8, false, "issued"},         // no such account
            {1, 400, 7, true, "partially_paid"},  //
            {1, 700, 7, false, "partially_paid"}, // more than the 600 still open
            {1, 600, 7, true, "paid"},            //
        };
    for (const auto& [id, amount, account, recorded, status] : steps) {
        SCOPED_TRACE(amount);
        EXPECT_EQ(!settleInvoice(business, id, amount, account, day), recorded);
        EXPECT_EQ(invoice.status, status);
    }
    EXPECT_EQ(outstandingAmount(invoice), 0);
    // Only the two accepted steps may leave a payment behind.
    EXPECT_EQ(invoice.payments.size(), 2u);
}

// Figures that no 64-bit amount can hold are refused, whichever step would pass the range; up
// to its very end they are kept exactly.
TEST(ServerTotalsRange, RefusesFiguresPastTheLargestAmount)
{
    // An invoice near the limit of a 64-bit amount, with the total it must reach or nothing when
    // computeTotals has to refuse it.
    struct RangeCase
    {
        const char* name;
        double vat;
        std::vector<LineSeed> lines;
        std::optional<std::int64_t> total; // nothing: refused
    };
    // This is 2^62, so two of them make 2^63, one more than the largest signed 64-bit value. In
    // the discount case the second line nets to 0 and the total would fit, but the subtotal does
    // not. The last case stays 1,024 lower on each line, which a double still holds exactly, and
    // reaches 2^63 - 2,048; its lines are exempt, so the 10 percent adds nothing.
    constexpr std::int64_t kQuarter = std::int64_t{1} << 62;
    const std::vector<RangeCase> cases{
        {"a line's gross past the range", 0, {{1e9, 10'000'000'000}}, std::nullopt},
        {"two lines that only together pass it",
         0,
         {{1e9, 6'000'000'000}, {1e9, 6'000'000'000}},
         std::nullopt},
        {"VAT that takes the total past it", 10, {{1e9, 9'000'000'000}}, std::nullopt},
        {"a subtotal past it, though a discount brings the total back",
         0,
         {{1, kQuarter}, {1, kQuarter, kQuarter}},
         std::nullopt},
        {"exempt lines close to its end",
         10,
         {{1, kQuarter - 1'024, 0, -1, true}, {1, kQuarter - 1'024, 0, -1, true}},
         2 * (kQuarter - 1'024)},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Business business;
        business.setup.vatEnabled = true;
        business.setup.vatRatePercent = c.vat;
        InvoiceRecord invoice = invoiceOf(c.lines);
        // The result tells whether all figures fitted. The totals are compared only if they did,
        // so nothing is assumed about what a refused invoice holds.
        const bool kept = computeTotals(business, invoice);
        EXPECT_EQ(kept, c.total.has_value());
        if (c.total) {
            EXPECT_EQ(invoice.total, *c.total);
            EXPECT_EQ(invoice.subtotal, *c.total);
        }
    }
}

// The expected shares agree with rounding the running sum and taking differences: 100 over three
// equal weights runs 33, 67, 100, which gives 33, 34, 33. An amount of zero or below, or weights
// that add up to zero, gives only zeros.
TEST(ServerAllocation, SharesAddUpExactlyOrAreAllZero)
{
    // A third of the largest value, so the weights and the amount of twice this still fit, while
    // multiplying the amount by a weight goes far past 64 bits.
    constexpr std::int64_t kBig = std::numeric_limits<std::int64_t>::max() / 3;
    const std::vector<
        std::tuple<std::int64_t, std::vector<std::int64_t>, std::vector<std::int64_t>>>
        cases{
            {100, {1, 1, 1}, {33, 34, 33}}, {7, {2, 2, 2, 1}, {2, 2, 2, 1}},
            {10, {0, 5, 5}, {0, 5, 5}},     {0, {1, 2}, {0, 0}},
            {-5, {1, 4}, {0, 0}},           {5, {0, 0}, {0, 0}},
            {5, {3, -3}, {0, 0}},           {kBig * 2, {kBig, kBig}, {kBig, kBig}},
        };
    for (const auto& [amount, weights, shares] : cases) {
        SCOPED_TRACE(amount);
        EXPECT_EQ(allocateProportionally(amount, weights), shares);
    }
}

// Five percent of 437,499 is 21,874.95 and becomes 21,875. Percentages are held between 0 and 100,
// so 150 gives the whole amount and -3 gives nothing. The largest amount at 100 percent must come
// back unchanged, which a plain detour through double would not manage, as it cannot hold that
// value.
TEST(ServerAllocation, PercentOfAmountRoundsHalfUpAndClamps)
{
    const std::vector<std::tuple<std::int64_t, double, std::int64_t>> cases{
        {437'499, 5, 21'875},
        {999, 12.5, 125},
        {1'000, 150, 1'000},
        {1'000, -3, 0},
        {0, 50, 0},
        {std::numeric_limits<std::int64_t>::max(), 100, std::numeric_limits<std::int64_t>::max()}};
    for (const auto& [amount, percent, share] : cases) {
        SCOPED_TRACE(percent);
        EXPECT_EQ(percentOfAmount(amount, percent), share);
    }
}

// Checks each pair in both directions. The days sit at the edges where a conversion slips: the
// sixth month ends on its 31st day and the seventh starts the next day, and the twelfth has 30
// days in a leap year such as 1403 but 29 in 1404.
TEST(ServerCalendar, GregorianAndJalaliDaysMatch)
{
    using namespace std::chrono;
    const std::vector<std::tuple<Day, JalaliDate>> cases{
        {sys_days{2025y / March / 21}, {1404, 1, 1}},
        {sys_days{2025y / March / 20}, {1403, 12, 30}}, // 1403 is a leap year
        {sys_days{2024y / March / 20}, {1403, 1, 1}},
        {sys_days{2026y / March / 20}, {1404, 12, 29}},
        {sys_days{2025y / September / 22}, {1404, 6, 31}},
        {sys_days{2025y / September / 23}, {1404, 7, 1}},
        {sys_days{2026y / December / 14}, {1405, 9, 23}},
        {sys_days{2021y / March / 20}, {1399, 12, 30}},
    };
    for (const auto& [day, jalali] : cases) {
        // Names the Gregorian day in a failure, since the loop would not show which pair was
        // wrong.
        SCOPED_TRACE(dayText(day));
        const JalaliDate converted = toJalali(day);
        EXPECT_EQ(converted.year, jalali.year);
        EXPECT_EQ(converted.month, jalali.month);
        EXPECT_EQ(converted.day, jalali.day);
        EXPECT_EQ(fromJalali(jalali.year, jalali.month, jalali.day), day);
    }
}

// The text must be a full year, two-digit month and two-digit day with nothing after them, and the
// day must exist: February 29 passes in 2024 and not in 2025. A valid day is written back and must
// give the same text.
TEST(ServerCalendar, OnlyRealDatesParse)
{
    const std::vector<std::pair<std::string, bool>> cases{
        {"2024-02-29", true}, {"2025-02-29", false},
        {"2025-1-05", false}, {"2025-01-05T00:00:00Z", false},
        {"", false},          {"2025-12-31", true}};
    for (const auto& [text, valid] : cases) {
        SCOPED_TRACE(text);
        const auto day = parseDay(text);
        EXPECT_EQ(day.has_value(), valid);
        if (day) {
            EXPECT_EQ(dayText(*day), text);
        }
    }
}

// The zero-width joiner mark disappears, Arabic forms of kaf and yeh become the Persian ones, and
// Latin letters become small. The number holds Persian digits before the space and Arabic ones
// after it, and both turn into ASCII, while the space and the hyphen stay.
TEST(ServerSearch, FoldsDigitsLetterFormsJoinersAndCase)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {"شب‌های", "شبهای"},
        {"كافه علي", "کافه علی"},
        {"۰۹۱۲ ٣٤", "0912 34"},
        {"ZM-Abc", "zm-abc"},
    };
    for (const auto& [text, folded] : cases) {
        SCOPED_TRACE(folded);
        EXPECT_EQ(foldForSearch(text), folded);
    }
}

// A list of thousands of invoices writes out only the page asked for: each one written carries
// its lines, and writing them all took seconds a page.
TEST(ServerPages, WriteOutOnlyTheItemsOfThePageAskedFor)
{
    // One list and the page asked for, with four items to a page. Pages count from 1, but the
    // positions in written count from 0.
    struct Case
    {
        const char* what;
        std::int64_t total, page;
        std::vector<std::size_t> written;
        std::int64_t lastPage;
    };
    const Case cases[] = {
        {"the first page", 10'000, 1, {0, 1, 2, 3}, 2'500},
        {"a page in the middle", 10'000, 2'000, {7'996, 7'997, 7'998, 7'999}, 2'500},
        {"a last page not full", 6, 2, {4, 5}, 2},
        {"past the last page", 6, 3, {}, 2},
        {"nothing at all", 0, 1, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::size_t> written;
        // The callback notes every position it is asked for, so items that were built and then
        // thrown away would show up. Page 2,000 begins after 1,999 × 4 items, at position 7,996.
        const Reply reply = pageReply(c.total, c.page, 4, [&](std::size_t i) {
            written.push_back(i);
            return Json{{"id", i}};
        });
        EXPECT_EQ(written, c.written);
        // Ends the test on a wrong count, because the loop below reads the data by position.
        ASSERT_EQ(reply.body["data"].size(), c.written.size());
        for (std::size_t i = 0; i < c.written.size(); ++i)
            EXPECT_EQ(reply.body["data"][i]["id"], c.written[i]);
        EXPECT_EQ(reply.body["meta"]["total"], c.total);
        // Rounded up, so 6 items make 2 pages, and an empty list still has 1.
        EXPECT_EQ(reply.body["meta"]["last_page"], c.lastPage);
        // The page number is given back as asked: page 3 of 2 stays 3 and simply has no data.
        EXPECT_EQ(reply.body["meta"]["current_page"], c.page);
    }
}

} // namespace
} // namespace orvane::standin

/*
 * Pins down the texts and figures shown on the dashboard's cards and in invoice titles. The
 * functions are called directly with values built in place, so no container or server takes part.
 * Percentages are expected in Persian digits, while counts, quantities and invoice numbers keep
 * Latin ones.
 */
#include "dashboard/dashboard_display.h"
#include "invoicing/invoice_labels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvane::home_test {
namespace {

// The true minus sign U+2212, not the ASCII hyphen. The two look alike in a failure message but do
// not compare equal.
const QString kMinus = QString(QChar(0x2212));

TEST(DashboardDisplayTest, changePercentSignRoundingAndDigits)
{
    struct Case
    {
        std::optional<double> value;
        std::optional<QString> text;
    };
    // A value that is not a number gives no text, just like a missing one, so the caller has a
    // single case to handle.
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {12.4, QStringLiteral("+۱۲٪")},
        {-2.5, kMinus + QStringLiteral("۳٪")}, // halves away from zero
        {2.5, QStringLiteral("+۳٪")},
        {0.0, QStringLiteral("۰٪")},  // no sign for zero
        {0.3, QStringLiteral("+۰٪")}, // sign follows the unrounded value
        {-0.5, kMinus + QStringLiteral("۱٪")},
        {-0.4, kMinus + QStringLiteral("۰٪")},
        {1234.0, QStringLiteral("+۱۲۳۴٪")}, // no grouping separator
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatChangePercent(c.value), c.text)
            << (c.value ? std::to_string(*c.value) : std::string("none"));
}

TEST(DashboardDisplayTest, emptinessOfTheThreeFigureCards)
{
    // Each step changes one figure. The trend's own total stays 0 throughout, and the point is set
    // back to 0 before previousTotal is tried alone.
    SalesTrend trend;
    EXPECT_TRUE(isEmptyTrend(trend)) << "no points count as all zero";
    trend.series = {{QStringLiteral("a"), {}, {}, 0}, {QStringLiteral("b"), {}, {}, 0}};
    EXPECT_TRUE(isEmptyTrend(trend));
    trend.series[1].total = 5;
    EXPECT_FALSE(isEmptyTrend(trend)) << "total 0 with one non-zero point shows the chart";
    trend.series[1].total = 0;
    trend.previousTotal = 1;
    EXPECT_FALSE(isEmptyTrend(trend));

    EXPECT_TRUE(isEmptySalesVsPurchases({}));
    EXPECT_TRUE(isEmptySalesVsPurchases({{QStringLiteral("x"), {}, {}, 0, 0}}));
    EXPECT_FALSE(isEmptySalesVsPurchases(
        {{QStringLiteral("x"), {}, {}, 0, 0}, {QStringLiteral("y"), {}, {}, 0, 3}}));

    ReceivablesPayablesSummary summary;
    EXPECT_TRUE(isEmptySummary(summary));
    // The debtor's balance is 0, so it is the entry itself that counts and not its amount.
    summary.topDebtors.push_back({QStringLiteral("7"), QStringLiteral("x"), 0});
    EXPECT_FALSE(isEmptySummary(summary)) << "one debtor alone makes the card not empty";
    summary.topDebtors.clear();
    // A negative figure counts as something to show: the test is for non-zero, not for above zero.
    summary.payableTotal = -1;
    EXPECT_FALSE(isEmptySummary(summary));
}

TEST(DashboardDisplayTest, agingBucketsKeepOrderAndDropEmptyOnes)
{
    EXPECT_TRUE(agingBuckets({}).empty());
    // A negative bucket can pull the sum to zero: then nothing is shown at all.
    EXPECT_TRUE(agingBuckets({10, -10, 0, 0}).empty());
    // The sum is 295, so buckets are shown, but 0 and -5 are dropped. The last value is not a
    // share of the total: 200 of 295 would be about 0.68, not 0.55.
    const std::vector<AgingBucket> shown = agingBuckets({0, 200, -5, 100});
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], (AgingBucket{QStringLiteral("۳۱ تا ۶۰ روز"), 200, 0.55}));
    EXPECT_EQ(shown[1], (AgingBucket{QStringLiteral("بیش از ۹۰ روز"), 100, 1.0}));
    // Four buckets near the 64-bit limit still add up to more than zero.
    const qint64 big = std::numeric_limits<qint64>::max() / 2;
    // Three of these already pass the qint64 limit, so adding them up as plain qint64 would
    // overflow.
    EXPECT_EQ(agingBuckets({big, big, big, big}).size(), 4u);
}

TEST(DashboardDisplayTest, countingLines)
{
    EXPECT_EQ(chequesDueSoonText(3, false), QStringLiteral("3 چک نزدیک به سررسید"));
    // The flag adds a plus sign after the count and leaves the rest of the line unchanged.
    EXPECT_EQ(chequesDueSoonText(20, true), QStringLiteral("20+ چک نزدیک به سررسید"));

    EXPECT_EQ(notListedCount(12, 5), 7);
    // 3 less 5 would be -2, and the result stops at 0 so that a card never reports a negative
    // remainder.
    EXPECT_EQ(notListedCount(3, 5), 0);
    EXPECT_EQ(notListedCount(0, 0), 0);

    ReceivablesPayablesSummary summary;
    for (int i = 0; i < 8; ++i)
        summary.topDebtors.push_back({QString::number(i), QStringLiteral("d"), i});
    // The amounts rise from 0 to 7, yet the first five are returned. The list is cut at five in
    // the order given and not sorted by amount.
    const std::vector<DebtorBalance> debtors = shownDebtors(summary);
    ASSERT_EQ(debtors.size(), 5u);
    EXPECT_EQ(debtors.front().partyId, QStringLiteral("0"));
    EXPECT_EQ(debtors.back().partyId, QStringLiteral("4"));
}

TEST(DashboardDisplayTest, lowStockQuantity)
{
    struct Case
    {
        double stock;
        QString text;
    };
    // Zero and below both read as out of stock, without the unit. A whole number such as 3 is
    // written without decimals.
    const Case cases[] = {
        {2.5, QStringLiteral("2.5 کارتن")},
        {3, QStringLiteral("3 کارتن")},
        {0, QStringLiteral("ناموجود")},
        {-1, QStringLiteral("ناموجود")},
    };
    for (const Case& c : cases) {
        LowStockItem item;
        item.unit = QStringLiteral("کارتن");
        item.stockQuantity = c.stock;
        EXPECT_EQ(lowStockQuantityText(item), c.text) << c.stock;
    }
}

TEST(InvoiceLabelsTest, titlesAndDetailRoutes)
{
    // Without a number the title is the draft wording with the invoice type. The purchase return
    // also adds its type to the route, which the sales invoice below does not.
    Invoice invoice;
    invoice.id = 7;
    invoice.type = InvoiceType::purchaseReturn;
    EXPECT_EQ(invoiceTitle(invoice), QStringLiteral("پیش‌نویس برگشت از خرید"));
    EXPECT_EQ(invoiceDetailRoute(invoice), QStringLiteral("/invoices/7?type=purchase_return"));
    invoice.type = InvoiceType::sales;
    invoice.number = QStringLiteral("1024");
    EXPECT_EQ(invoiceTitle(invoice), QStringLiteral("فاکتور 1024"));
    EXPECT_EQ(invoiceDetailRoute(invoice), QStringLiteral("/invoices/7"));
    // Once there is a number the title no longer depends on the type, so an unknown type needs no
    // wording of its own here.
    invoice.type = InvoiceType::unknown;
    EXPECT_EQ(invoiceTitle(invoice), QStringLiteral("فاکتور 1024"));
    EXPECT_EQ(invoiceStatusLabel(InvoiceStatus::partiallyPaid),
              QStringLiteral("تسویه‌شده جزئی"));
    EXPECT_EQ(invoiceStatusLabel(InvoiceStatus::unknown), QStringLiteral("نامشخص"));
}

} // namespace
} // namespace orvane::home_test

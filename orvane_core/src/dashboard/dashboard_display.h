#pragma once

// What the home cards derive from the dashboard figures before drawing them: emptiness, the
// change text, the overdue age buckets and the counting lines. The server computes the figures;
// these only compare, sum and word them.

#include "dashboard/models/dashboard_models.h"

#include <QString>

#include <optional>
#include <vector>

namespace orvane {

// Sign, whole magnitude (halves away from zero) and "٪", in Persian digits; nothing without a
// value. The sign follows the unrounded value, so 0.3 reads "+۰٪" and 0 reads "۰٪".
std::optional<QString> formatChangePercent(std::optional<double> value);

// Totals both zero and every point zero (no points counts as all zero).
bool isEmptyTrend(const SalesTrend& trend);
// Every month without sales and purchases (no months counts as empty).
bool isEmptySalesVsPurchases(const std::vector<SalesPurchasesMonth>& months);
// Both totals zero and no debtors.
bool isEmptySummary(const ReceivablesPayablesSummary& summary);

// One overdue age bucket that has something in it.
struct AgingBucket
{
    QString label;
    qint64 amount = 0;
    double opacity = 1; // of the error colour
    friend bool operator==(const AgingBucket&, const AgingBucket&) = default;
};
// The buckets above zero, youngest first; none when the four add up to zero or less.
std::vector<AgingBucket> agingBuckets(const OverdueAging& aging);

// The first five debtors, in the server's order.
std::vector<DebtorBalance> shownDebtors(const ReceivablesPayablesSummary& summary);

// The banner's text: the count in Latin digits, "+" when more pages exist, then the words.
QString chequesDueSoonText(int count, bool hasMore);

// "ناموجود" for stock at or below zero, else the quantity, a blank and the unit.
QString lowStockQuantityText(const LowStockItem& item);
// How many the server counted beyond the rows it sent; 0 when none.
qint64 notListedCount(qint64 count, std::size_t listed);

} // namespace orvane

/*
 * Turns dashboard figures into what the home cards show: emptiness checks, short texts and trimmed
 * lists. The functions share no state, so they can be called in any order. Odd numbers are
 * absorbed instead of raising an error: a change that is not finite gives no text, and a negative
 * remainder becomes 0.
 */
#include "dashboard/dashboard_display.h"

#include "formatting/latin_digits.h"
#include "formatting/quantity_format.h"

#include <algorithm>
#include <cmath>

namespace orvane {

std::optional<QString> formatChangePercent(std::optional<double> value)
{
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    // std::round rounds halves away from zero, as the badge wants.
    const double magnitude = std::round(std::fabs(*value));
    // The sign comes from the raw value and the digits from its absolute value, so the number
    // never brings its own hyphen: -12.5 gives "−۱۳٪" and -0.4 gives "−۰٪".
    QString sign;
    if (*value > 0)
        sign = QStringLiteral("+");
    else if (*value < 0)
        sign = QString(QChar(0x2212));
    return sign + toPersianDigits(QString::number(magnitude, 'f', 0)) + QChar(0x066A);
}

bool isEmptyTrend(const SalesTrend& trend)
{
    return trend.total == 0 && trend.previousTotal == 0 &&
           std::all_of(trend.series.begin(), trend.series.end(),
                       [](const SalesTrendPoint& point) { return point.total == 0; });
}

bool isEmptySalesVsPurchases(const std::vector<SalesPurchasesMonth>& months)
{
    return std::all_of(months.begin(), months.end(), [](const SalesPurchasesMonth& month) {
        return month.sales == 0 && month.purchases == 0;
    });
}

bool isEmptySummary(const ReceivablesPayablesSummary& summary)
{
    // The overdue figures are not consulted, so a summary with only those set still counts as
    // empty.
    return summary.receivableTotal == 0 && summary.payableTotal == 0 && summary.topDebtors.empty();
}

std::vector<AgingBucket> agingBuckets(const OverdueAging& aging)
{
    const std::vector<AgingBucket> all = {
        {QStringLiteral("۱ تا ۳۰ روز"), aging.days1To30, 0.35},
        {QStringLiteral("۳۱ تا ۶۰ روز"), aging.days31To60, 0.55},
        {QStringLiteral("۶۱ تا ۹۰ روز"), aging.days61To90, 0.78},
        {QStringLiteral("بیش از ۹۰ روز"), aging.over90, 1.0},
    };
    // Summed wide: four large buckets must not wrap around into a negative total.
    long double sum = 0;
    for (const AgingBucket& bucket : all)
        sum += bucket.amount;
    std::vector<AgingBucket> shown;
    // Tested before the filter, so amounts of 10, -10, 0 and 0 show nothing although one bucket is
    // above zero.
    if (sum <= 0)
        return shown;
    std::copy_if(all.begin(), all.end(), std::back_inserter(shown),
                 [](const AgingBucket& bucket) { return bucket.amount > 0; });
    return shown;
}

std::vector<DebtorBalance> shownDebtors(const ReceivablesPayablesSummary& summary)
{
    constexpr std::size_t kShown = 5;
    // The cap keeps the end iterator inside the list: 3 debtors give 3, and 8 give 5.
    const std::size_t n = std::min(kShown, summary.topDebtors.size());
    return {summary.topDebtors.begin(), summary.topDebtors.begin() + std::ptrdiff_t(n)};
}

QString chequesDueSoonText(int count, bool hasMore)
{
    return QString::number(count) + (hasMore ? QStringLiteral("+") : QString()) +
           QStringLiteral(" چک نزدیک به سررسید");
}

QString lowStockQuantityText(const LowStockItem& item)
{
    // The negated comparison also catches NaN, which a plain "at or below zero" test would let
    // through.
    if (!(item.stockQuantity > 0))
        return QStringLiteral("ناموجود");
    return formatQuantity(item.stockQuantity) + u' ' + item.unit;
}

qint64 notListedCount(qint64 count, std::size_t listed)
{
    // The cast makes the subtraction signed: 3 counted with 5 listed gives -2 and then 0, where
    // unsigned arithmetic would wrap to a huge number.
    const qint64 rest = count - qint64(listed);
    return rest > 0 ? rest : 0;
}

} // namespace orvane

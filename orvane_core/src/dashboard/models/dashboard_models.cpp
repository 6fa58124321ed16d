/*
 * Builds the dashboard models from parsed JSON. Each fromJson first checks that it was given an
 * object, then fills a local value key by key, going down into nested objects and lists. A reader
 * that throws ends the whole parse, so a caller gets a complete model or an exception, not a
 * half-filled one. How strict a key is depends on the helper chosen for it, so swapping one helper
 * for another changes which answers are accepted.
 */
#include "dashboard/models/dashboard_models.h"

#include "api/error_body.h"
#include "dashboard/models/dashboard_reading.h"

namespace orvane {

using namespace dashboard_read;
using json_read::requiredDateTime;
using json_read::requiredText;
using json_read::requireObject;

namespace {

// The label and the span of a point of the sales trend or a month of the comparison.
template<typename Span> void readTrendSpan(const Json& json, const char* record, Span& span)
{
    // Works for two structs without a common base; a type passed here only needs label, from and
    // to members that accept these values.
    span.label = requiredText(json, record, "label");
    span.from = requiredDateTime(json, record, "from");
    span.to = requiredDateTime(json, record, "to");
}

} // namespace

LowStockItem LowStockItem::fromJson(const Json& json)
{
    constexpr const char* record = "low-stock item";
    requireObject(json, record);
    LowStockItem item;
    // The id is read without the truncating mode that whole uses for counts and money.
    item.id = json_read::requiredInteger(json, record, "id");
    item.name = requiredText(json, record, "name");
    item.unit = requiredText(json, record, "unit");
    // An unreadable stock becomes 0, which lowStockQuantityText words as out of stock, while an
    // unreadable minimum below stays empty and so can be told apart from a minimum of 0.
    item.stockQuantity = quantity(json, "stock_quantity").value_or(0);
    item.minStock = quantity(json, "min_stock");
    return item;
}

LowStockSummary LowStockSummary::fromJson(const Json& json)
{
    constexpr const char* record = "low stock";
    requireObject(json, record);
    LowStockSummary summary;
    // Kept as sent and not checked against the number of items. The two may differ, as when 12 are
    // counted and 5 listed; notListedCount then gives 7.
    summary.count = whole(json, record, "count");
    summary.items = json_read::requiredListOf<LowStockItem>(json, record, "items");
    return summary;
}

SalesTrendPoint SalesTrendPoint::fromJson(const Json& json)
{
    constexpr const char* record = "sales trend point";
    requireObject(json, record);
    SalesTrendPoint point;
    readTrendSpan(json, record, point);
    point.total = whole(json, record, "total");
    return point;
}

SalesTrend SalesTrend::fromJson(const Json& json)
{
    constexpr const char* record = "sales trend";
    requireObject(json, record);
    SalesTrend trend;
    trend.total = whole(json, record, "total");
    trend.previousTotal = whole(json, record, "previous_total");
    // Null stays empty instead of turning into 0, because formatChangePercent gives no text for an
    // empty value but "۰٪" for 0.
    trend.changePercent = optionalDecimal(json, record, "change_percent");
    trend.series = json_read::requiredListOf<SalesTrendPoint>(json, record, "series");
    return trend;
}

SalesPurchasesMonth SalesPurchasesMonth::fromJson(const Json& json)
{
    constexpr const char* record = "sales and purchases month";
    requireObject(json, record);
    SalesPurchasesMonth month;
    readTrendSpan(json, record, month);
    // Fractions are cut off, not rounded: 1999.9 is stored as 1999.
    month.sales = whole(json, record, "sales");
    month.purchases = whole(json, record, "purchases");
    return month;
}

DashboardTrends DashboardTrends::fromJson(const Json& json)
{
    constexpr const char* record = "dashboard trends";
    requireObject(json, record);
    DashboardTrends trends;
    // A period that is not a text, or names none of the four, reads as month.
    const Json* period = json_read::present(json, "period");
    // A missing key gives no value to pass to fromWire, so the month fallback has to be spelled
    // out here as well.
    trends.period = period ? fromWire<DashboardPeriod>(*period) : DashboardPeriod::month;
    trends.from = requiredDateTime(json, record, "from");
    trends.to = requiredDateTime(json, record, "to");
    // The sales object must be present, even when there is nothing to report; a trend of zeros and
    // an empty series is what isEmptyTrend recognises.
    trends.sales = SalesTrend::fromJson(json_read::requiredObject(json, record, "sales"));
    trends.salesVsPurchases =
        json_read::requiredListOf<SalesPurchasesMonth>(json, record, "sales_vs_purchases");
    return trends;
}

DebtorBalance DebtorBalance::fromJson(const Json& json)
{
    constexpr const char* record = "debtor";
    requireObject(json, record);
    DebtorBalance debtor;
    const Json* party = json_read::present(json, "party_id");
    // A missing key gives an empty id, not a failure. The id is a text here but an integer in
    // AtRiskCustomer, so the two cannot be compared without a conversion.
    debtor.partyId = party ? errorTextOf(*party) : QString();
    debtor.name = requiredText(json, record, "name");
    debtor.balance = whole(json, record, "balance");
    return debtor;
}

OverdueAging OverdueAging::fromJson(const Json& json)
{
    constexpr const char* record = "overdue aging";
    requireObject(json, record);
    OverdueAging aging;
    // Each bucket may be absent on its own: an object holding only 1_30 with 500 reads as 500, 0,
    // 0, 0. A value that is present but not a number still fails.
    aging.days1To30 = optionalWhole(json, record, "1_30");
    aging.days31To60 = optionalWhole(json, record, "31_60");
    aging.days61To90 = optionalWhole(json, record, "61_90");
    aging.over90 = optionalWhole(json, record, "over_90");
    return aging;
}

ReceivablesPayablesSummary ReceivablesPayablesSummary::fromJson(const Json& json)
{
    constexpr const char* record = "receivables and payables";
    requireObject(json, record);
    ReceivablesPayablesSummary summary;
    summary.receivableTotal = whole(json, record, "receivable_total");
    summary.payableTotal = whole(json, record, "payable_total");
    summary.overdueTotal = whole(json, record, "overdue_total");
    summary.topDebtors = json_read::requiredListOf<DebtorBalance>(json, record, "top_debtors");
    // Unlike the three totals above, this one may be missing and then reads 0, so an answer
    // without it is still accepted.
    summary.overduePayableTotal = optionalWhole(json, record, "overdue_payable_total");
    const Json* aging = json_read::present(json, "aging");
    // Without the key the default member of four zeros stands, and agingBuckets then returns no
    // buckets.
    if (aging)
        summary.aging = OverdueAging::fromJson(*aging);
    return summary;
}

AtRiskCustomer AtRiskCustomer::fromJson(const Json& json)
{
    constexpr const char* record = "at-risk customer";
    requireObject(json, record);
    AtRiskCustomer customer;
    // The numbers of this record are read leniently: the text "42" gives 42 and an unreadable
    // value gives 0. The name and the last date remain strict, so either of them can still reject
    // the customer.
    customer.partyId = tolerantWhole(json, "party_id");
    customer.name = requiredText(json, record, "name");
    customer.daysSinceLast = tolerantWhole(json, "days_since_last");
    customer.typicalGapDays = tolerantWhole(json, "typical_gap_days");
    // Read for their form only; the model keeps neither.
    requiredDateTime(json, record, "last_date");
    tolerantWhole(json, "lifetime_revenue");
    return customer;
}

AtRiskCustomers AtRiskCustomers::fromJson(const Json& json)
{
    constexpr const char* record = "at-risk customers";
    requireObject(json, record);
    AtRiskCustomers customers;
    customers.count = tolerantWhole(json, "count");
    const Json* items = json_read::present(json, "items");
    // The check comes first because requiredListOf demands the key; skipping it leaves the list
    // empty while the count keeps its own value.
    if (items)
        customers.items = json_read::requiredListOf<AtRiskCustomer>(json, record, "items");
    return customers;
}

} // namespace orvane

#pragma once

#include "dashboard/models/dashboard_period.h"
#include "platform/http/json_fwd.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace orvane {

// The home dashboard's figures, read from the `data` of each answer. The reading of each key:
//   number           a JSON number (truncated for whole fields); anything else fails
//   optional number  a number, or null / missing for the default
//   tolerant number  a number, or a text holding one (blanks around it allowed); else 0
//   quantity         a number, or a text holding one; nothing for anything else
//   date             an ISO text (a date alone is local midnight); a text that does not parse
//                    fails with MalformedAnswer::Fault::unreadableText
// A failure of any other key throws MalformedAnswer (Fault::shape). Money is whole rials.

struct LowStockItem
{
    qint64 id = 0;
    QString name;
    QString unit;
    double stockQuantity = 0; // quantity; nothing reads 0
    std::optional<double> minStock;

    static LowStockItem fromJson(const Json& json);
    friend bool operator==(const LowStockItem&, const LowStockItem&) = default;
};

struct LowStockSummary
{
    qint64 count = 0;
    std::vector<LowStockItem> items;

    static LowStockSummary fromJson(const Json& json);
    friend bool operator==(const LowStockSummary&, const LowStockSummary&) = default;
};

struct SalesTrendPoint
{
    QString label;
    QDateTime from;
    QDateTime to;
    qint64 total = 0;

    static SalesTrendPoint fromJson(const Json& json);
    friend bool operator==(const SalesTrendPoint&, const SalesTrendPoint&) = default;
};

struct SalesTrend
{
    qint64 total = 0;
    qint64 previousTotal = 0;
    std::optional<double> changePercent; // none: no comparison possible
    std::vector<SalesTrendPoint> series;

    static SalesTrend fromJson(const Json& json);
    friend bool operator==(const SalesTrend&, const SalesTrend&) = default;
};

struct SalesPurchasesMonth
{
    QString label;
    QDateTime from;
    QDateTime to;
    qint64 sales = 0;
    qint64 purchases = 0;

    static SalesPurchasesMonth fromJson(const Json& json);
    friend bool operator==(const SalesPurchasesMonth&, const SalesPurchasesMonth&) = default;
};

struct DashboardTrends
{
    DashboardPeriod period = DashboardPeriod::month; // an unknown text reads as month
    QDateTime from;
    QDateTime to;
    SalesTrend sales;
    std::vector<SalesPurchasesMonth> salesVsPurchases;

    static DashboardTrends fromJson(const Json& json);
    friend bool operator==(const DashboardTrends&, const DashboardTrends&) = default;
};

struct DebtorBalance
{
    QString partyId; // any value in its text form: the number 42 is "42"
    QString name;
    qint64 balance = 0;

    static DebtorBalance fromJson(const Json& json);
    friend bool operator==(const DebtorBalance&, const DebtorBalance&) = default;
};

// Overdue receivables by age; each bucket 0 when missing or null.
struct OverdueAging
{
    qint64 days1To30 = 0;
    qint64 days31To60 = 0;
    qint64 days61To90 = 0;
    qint64 over90 = 0;

    static OverdueAging fromJson(const Json& json);
    friend bool operator==(const OverdueAging&, const OverdueAging&) = default;
};

struct ReceivablesPayablesSummary
{
    qint64 receivableTotal = 0;
    qint64 payableTotal = 0;
    qint64 overdueTotal = 0;
    std::vector<DebtorBalance> topDebtors; // the server's order
    qint64 overduePayableTotal = 0;
    OverdueAging aging;

    static ReceivablesPayablesSummary fromJson(const Json& json);
    friend bool operator==(const ReceivablesPayablesSummary&,
                           const ReceivablesPayablesSummary&) = default;
};

struct AtRiskCustomer
{
    qint64 partyId = 0;
    QString name;
    qint64 daysSinceLast = 0;  // since the last purchase
    qint64 typicalGapDays = 0; // the usual days between purchases

    static AtRiskCustomer fromJson(const Json& json);
    // Only because the container compares values; no screen compares customers.
    friend bool operator==(const AtRiskCustomer&, const AtRiskCustomer&) = default;
};

struct AtRiskCustomers
{
    qint64 count = 0;
    std::vector<AtRiskCustomer> items; // null or missing: none

    static AtRiskCustomers fromJson(const Json& json);
    friend bool operator==(const AtRiskCustomers&, const AtRiskCustomers&) = default;
};

} // namespace orvane

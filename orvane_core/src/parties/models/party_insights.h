#pragma once

#include "api/json_read.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace orvane {

// Every number of an insights answer is read leniently: a JSON number as is, a text holding a
// number parsed, anything else (a missing key included) 0; integers drop any fraction. A field
// that may be absent stays absent when its key is missing or null. Money is whole rials.
// A value of the wrong kind where one is required throws MalformedAnswer; a date text that
// does not read throws it with the unreadable-text fault.

enum class PartyInsightsPeriod { all, sevenDays, month, fiscalYear };

// "all", "7d", "month" or "fiscal_year": the `period` query value.
QString toWire(PartyInsightsPeriod period);
// The period chip's text.
QString partyInsightsPeriodLabel(PartyInsightsPeriod period);

enum class PaymentGrade { good, fair, slow };
enum class RhythmStatus { active, atRisk };

// Only "good", "fair" and "slow" name a grade.
std::optional<PaymentGrade> paymentGradeFromValue(const Json* value);
// Only "active" and "at_risk" name a status.
std::optional<RhythmStatus> rhythmStatusFromValue(const Json* value);

struct PartyCredit
{
    // Nothing: the party has no credit limit.
    std::optional<qint64> limit;
    qint64 used = 0;
    // Negative when the party owes more than the limit.
    std::optional<qint64> remaining;
    // The used share of the limit.
    std::optional<double> percent;

    static PartyCredit fromJson(const Json& json);
    friend bool operator==(const PartyCredit&, const PartyCredit&) = default;
};

struct PartyOverdue
{
    qint64 count = 0;
    qint64 amount = 0;
    std::optional<qint64> oldestDays;

    static PartyOverdue fromJson(const Json& json);
    friend bool operator==(const PartyOverdue&, const PartyOverdue&) = default;
};

struct PartyPaymentBehavior
{
    qint64 paymentsCount = 0;
    std::optional<qint64> avgDaysToPay;
    std::optional<double> onTimePercent;
    // `overdue` must be an object.
    PartyOverdue overdue;
    std::optional<PaymentGrade> grade;

    static PartyPaymentBehavior fromJson(const Json& json);
    friend bool operator==(const PartyPaymentBehavior&, const PartyPaymentBehavior&) = default;
};

struct PartyTopProduct
{
    qint64 productId = 0;
    // `name` must be a text.
    QString name;
    QString unit;
    double quantity = 0;
    std::optional<qint64> lastUnitPrice;
    // `revenue`, or `amount` when `revenue` is missing or null.
    std::optional<qint64> revenue;

    static PartyTopProduct fromJson(const Json& json);
    friend bool operator==(const PartyTopProduct&, const PartyTopProduct&) = default;
};

struct PartyRelationship
{
    std::optional<RhythmStatus> status;
    // Sales invoices.
    qint64 invoicesCount = 0;
    std::optional<QDate> firstDate;
    std::optional<qint64> daysSinceLast;
    std::optional<qint64> typicalGapDays;

    // `last_date`, when present, must be a date text; it is checked, not kept.
    static PartyRelationship fromJson(const Json& json);
    friend bool operator==(const PartyRelationship&, const PartyRelationship&) = default;
};

struct PartySalesSummary
{
    qint64 revenue = 0;
    qint64 profit = 0;
    qint64 invoicesCount = 0;
    qint64 averageInvoice = 0;
    // The party's share of all sales.
    std::optional<double> sharePercent;
    // Products sold to the party without a purchase price: their profit is not counted.
    qint64 withoutCostCount = 0;

    static PartySalesSummary fromJson(const Json& json);
    friend bool operator==(const PartySalesSummary&, const PartySalesSummary&) = default;
};

// One month of the sales trend.
struct PartyTrendPoint
{
    // `label` must be a text.
    QString label;
    qint64 net = 0;

    // `from` and `to` must be date texts; they are checked, not kept.
    static PartyTrendPoint fromJson(const Json& json);
    friend bool operator==(const PartyTrendPoint&, const PartyTrendPoint&) = default;
};

// The business buying from the party.
struct PartyPurchases
{
    qint64 total = 0;
    qint64 invoicesCount = 0;
    std::vector<PartyTopProduct> topProducts;
    // The business's payments to the party; `payment_behavior` must be an object.
    PartyPaymentBehavior paymentBehavior;

    static PartyPurchases fromJson(const Json& json);
    friend bool operator==(const PartyPurchases&, const PartyPurchases&) = default;
};

// The server's analytics of one party over a period.
struct PartyInsights
{
    // The user may not see sales and profit figures.
    bool limitedAccess = false;
    bool isCustomer = false;
    PartyCredit credit;
    std::optional<PartyPaymentBehavior> paymentBehavior;
    std::vector<PartyTopProduct> topProducts;
    std::optional<PartyRelationship> relationship;
    std::optional<PartySalesSummary> summary;
    std::optional<std::vector<PartyTrendPoint>> trend;
    std::optional<PartyPurchases> purchases;

    // Nothing to show: no sales invoices, no purchase invoices and no credit limit.
    bool isEmpty() const;

    // The `data` object of the insights answer.
    static PartyInsights fromJson(const Json& json);
    friend bool operator==(const PartyInsights&, const PartyInsights&) = default;
};

} // namespace orvane

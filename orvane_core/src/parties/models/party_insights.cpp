/*
 * Reads the analytics of one party into nested records and maps its period, grade and rhythm enums
 * to their wire texts. PartyInsights::fromJson() drives the reading and hands each section to that
 * section's own fromJson(), which first insists on an object. Figures are read leniently, so a
 * garbled number becomes 0, whereas a wrong shape, a missing required text or a bad date throws
 * and no insights are returned. The period goes the other way: it is only written.
 */
#include "parties/models/party_insights.h"

#include "api/wire_enum.h"
#include "parties/models/party_json.h"

namespace orvane {

namespace {

// A missing key or null reaches the reader as a null pointer and gives 0, the same as a value that
// is not a number. Use the optional variant where "not sent" must be told apart from 0.
qint64 insightInteger(const Json& json, const char* key)
{
    return party_json::lenientInteger(party_json::present(json, key));
}

// Only a missing key or null stays absent. A value that is there but unreadable, such as "abc",
// gives 0 and not nothing.
std::optional<qint64> optionalInsightInteger(const Json& json, const char* key)
{
    const Json* value = party_json::present(json, key);
    return value ? std::optional(party_json::lenientInteger(value)) : std::nullopt;
}

std::optional<double> optionalInsightReal(const Json& json, const char* key)
{
    const Json* value = party_json::present(json, key);
    return value ? std::optional(party_json::lenientReal(value)) : std::nullopt;
}

// Present only when the value is an object.
const Json* insightObject(const Json& json, const char* key)
{
    // A null pointer passes through, so the caller gets the same null for a missing key, a null
    // and a value of another kind.
    return json_read::objectIfObject(party_json::present(json, key));
}

std::vector<PartyTopProduct> topProductsOf(const Json& json)
{
    party_json::present(json, "top_products"); // throws unless an object
    return json_read::optionalListOf<PartyTopProduct>(json, "party", "top_products");
}

// Run for its exceptions alone; the parsed date is dropped. A missing key and a null fail alike,
// before the text is looked at.
void checkInsightDate(const Json& json, const char* key)
{
    const Json* value = party_json::present(json, key);
    if (!value)
        party_json::typeFailure(std::string(key) + " is missing", json);
    party_json::isoDateTime(*value, key);
}

void checkInsightObject(const Json& json, const char* what)
{
    party_json::requireObject(json, what);
}

} // namespace

// These tables name no fallback member, unlike the one for PartyType. A text that is not listed
// finds nothing, so an unfamiliar grade or status stays absent and is not taken for a listed one.
constexpr auto kInsightsPeriodWire =
    wireTable<PartyInsightsPeriod>({{PartyInsightsPeriod::all, "all"},
                                    {PartyInsightsPeriod::sevenDays, "7d"},
                                    {PartyInsightsPeriod::month, "month"},
                                    {PartyInsightsPeriod::fiscalYear, "fiscal_year"}});
constexpr auto kPaymentGradeWire = wireTable<PaymentGrade>(
    {{PaymentGrade::good, "good"}, {PaymentGrade::fair, "fair"}, {PaymentGrade::slow, "slow"}});
constexpr auto kRhythmStatusWire =
    wireTable<RhythmStatus>({{RhythmStatus::active, "active"}, {RhythmStatus::atRisk, "at_risk"}});

QString toWire(PartyInsightsPeriod period)
{
    return kInsightsPeriodWire.write(period);
}

QString partyInsightsPeriodLabel(PartyInsightsPeriod period)
{
    switch (period) {
    case PartyInsightsPeriod::all:
        break;
    case PartyInsightsPeriod::sevenDays:
        return QStringLiteral("۷ روز اخیر");
    case PartyInsightsPeriod::month:
        return QStringLiteral("این ماه");
    case PartyInsightsPeriod::fiscalYear:
        return QStringLiteral("امسال مالی");
    }
    return QStringLiteral("کل دوران");
}

// Accepts a null pointer so that the result of present() can be passed straight in; a missing
// grade and an unlisted one both come out as nothing.
std::optional<PaymentGrade> paymentGradeFromValue(const Json* value)
{
    return value ? kPaymentGradeWire.find(*value) : std::nullopt;
}

std::optional<RhythmStatus> rhythmStatusFromValue(const Json* value)
{
    return value ? kRhythmStatusWire.find(*value) : std::nullopt;
}

PartyCredit PartyCredit::fromJson(const Json& json)
{
    checkInsightObject(json, "credit");
    // Filled by position, so the order must match the struct: limit, used, remaining, percent.
    // Limit and remaining have the same type, and swapping them would still compile.
    return {optionalInsightInteger(json, "limit"), insightInteger(json, "used"),
            optionalInsightInteger(json, "remaining"), optionalInsightReal(json, "percent")};
}

PartyOverdue PartyOverdue::fromJson(const Json& json)
{
    checkInsightObject(json, "overdue");
    return {insightInteger(json, "count"), insightInteger(json, "amount"),
            optionalInsightInteger(json, "oldest_days")};
}

PartyPaymentBehavior PartyPaymentBehavior::fromJson(const Json& json)
{
    checkInsightObject(json, "payment_behavior");
    const Json* overdue = party_json::present(json, "overdue");
    // Catches a missing or null `overdue` before the pointer is dereferenced below. A value of
    // another kind gets past this and is refused by PartyOverdue::fromJson().
    if (!overdue)
        party_json::typeFailure("overdue is missing", json);
    return {insightInteger(json, "payments_count"), optionalInsightInteger(json, "avg_days_to_pay"),
            optionalInsightReal(json, "on_time_percent"), PartyOverdue::fromJson(*overdue),
            paymentGradeFromValue(party_json::present(json, "grade"))};
}

PartyTopProduct PartyTopProduct::fromJson(const Json& json)
{
    checkInsightObject(json, "a top product");
    PartyTopProduct product;
    product.productId = insightInteger(json, "product_id");
    product.name = party_json::requiredText(json, "name");
    product.unit = party_json::optionalText(json, "unit").value_or(QString());
    product.quantity = party_json::lenientReal(party_json::present(json, "quantity"));
    product.lastUnitPrice = optionalInsightInteger(json, "last_unit_price");
    product.revenue = optionalInsightInteger(json, "revenue");
    // The fallback depends on absence, not on the value. With `revenue` null and `amount` 500 the
    // result is 500; with `revenue` 0 or an unreadable text it is 0, and `amount` is not
    // consulted.
    if (!product.revenue)
        product.revenue = optionalInsightInteger(json, "amount");
    return product;
}

PartyRelationship PartyRelationship::fromJson(const Json& json)
{
    checkInsightObject(json, "relationship");
    PartyRelationship relationship;
    relationship.status = rhythmStatusFromValue(party_json::present(json, "status"));
    relationship.invoicesCount = insightInteger(json, "invoices_count");
    // Converts to local time before taking the day, because the day can differ between zones:
    // 22:00 UTC on 1 March is 01:30 on 2 March at UTC+03:30. The result thus depends on the
    // machine's time zone.
    if (const Json* first = party_json::present(json, "first_date"))
        relationship.firstDate = party_json::isoDateTime(*first, "first_date").toLocalTime().date();
    if (const Json* last = party_json::present(json, "last_date"))
        party_json::isoDateTime(*last, "last_date");
    relationship.daysSinceLast = optionalInsightInteger(json, "days_since_last");
    relationship.typicalGapDays = optionalInsightInteger(json, "typical_gap_days");
    return relationship;
}

PartySalesSummary PartySalesSummary::fromJson(const Json& json)
{
    checkInsightObject(json, "summary");
    // Five of the six values are qint64 and are placed by position, so a change in the struct's
    // member order has to be repeated here; the compiler would not notice a mix-up.
    return {insightInteger(json, "revenue"),
            insightInteger(json, "profit"),
            insightInteger(json, "invoices_count"),
            insightInteger(json, "average_invoice"),
            optionalInsightReal(json, "share_percent"),
            insightInteger(json, "without_cost_count")};
}

PartyTrendPoint PartyTrendPoint::fromJson(const Json& json)
{
    checkInsightObject(json, "a trend point");
    PartyTrendPoint point;
    point.label = party_json::requiredText(json, "label");
    checkInsightDate(json, "from");
    checkInsightDate(json, "to");
    point.net = insightInteger(json, "net");
    return point;
}

PartyPurchases PartyPurchases::fromJson(const Json& json)
{
    checkInsightObject(json, "purchases");
    PartyPurchases purchases;
    purchases.total = insightInteger(json, "total");
    purchases.invoicesCount = insightInteger(json, "invoices_count");
    purchases.topProducts = topProductsOf(json);
    const Json* behavior = party_json::present(json, "payment_behavior");
    // Stricter than the same key at the top level of the insights, which may be absent: purchases
    // without a payment behaviour are refused.
    if (!behavior)
        party_json::typeFailure("payment_behavior is missing", json);
    purchases.paymentBehavior = PartyPaymentBehavior::fromJson(*behavior);
    return purchases;
}

bool PartyInsights::isEmpty() const
{
    // The last test asks whether a limit exists, not how large it is. A party with no invoices and
    // a limit of 0 is not empty; with no limit at all it is.
    return (!relationship || relationship->invoicesCount == 0) &&
           (!purchases || purchases->invoicesCount == 0) && !credit.limit;
}

PartyInsights PartyInsights::fromJson(const Json& json)
{
    checkInsightObject(json, "insights");
    PartyInsights insights;
    const Json* access = party_json::present(json, "access");
    // Only the exact text "limited" restricts access. A missing key, another text or a value of
    // another kind leaves the flag false.
    insights.limitedAccess = json_read::textIfText(access) == QLatin1StringView("limited");
    if (const auto customer = json_read::optionalBool(json, "party", "is_customer"))
        insights.isCustomer = *customer;
    json_read::optionalBool(json, "party", "is_supplier"); // its shape only

    const Json* credit = insightObject(json, "credit");
    // Credit is not optional in the record, so a missing or non-object section is read as an empty
    // object, giving `used` 0 and the other three fields absent.
    insights.credit = PartyCredit::fromJson(credit ? *credit : Json::object());
    // Leniency ends at the section's edge: a value that is not an object leaves the section
    // absent, but an object that is wrong inside throws and fails the whole answer. An empty
    // `payment_behavior` object does so, for want of `overdue`.
    insights.paymentBehavior =
        json_read::recordIfObject<PartyPaymentBehavior>(json, "payment_behavior");
    insights.topProducts = topProductsOf(json);
    insights.relationship = json_read::recordIfObject<PartyRelationship>(json, "relationship");
    insights.summary = json_read::recordIfObject<PartySalesSummary>(json, "summary");
    // Keeps "no trend" apart from "no points": null or a value of another kind leaves the trend
    // absent, while an empty list gives a trend that is present and empty.
    if (const Json* trend = json_read::listIfList(party_json::present(json, "trend")))
        insights.trend = json_read::listOf<PartyTrendPoint>(*trend, "party", "trend");
    insights.purchases = json_read::recordIfObject<PartyPurchases>(json, "purchases");
    return insights;
}

} // namespace orvane

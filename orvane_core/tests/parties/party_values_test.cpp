/*
 * Pins how the party value types meet the wire: filters become query parameters, a draft becomes
 * JSON, and warnings, statement rows and insights are read from JSON. The tables compare whole
 * values, so a field that changes unexpectedly fails as well. The readers have two outcomes to
 * keep apart: a tolerated value is skipped or replaced by a default, while a fault throws
 * MalformedAnswer and yields no object. The row and insights tests also check whether such a fault
 * concerns the shape or a date that does not read.
 */
#include "api/json_read.h"
#include "parties/models/party_draft.h"
#include "parties/models/party_filters.h"
#include "parties/models/party_insights.h"
#include "parties/models/party_statement.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace orvane {
namespace {

// Keeps the entries in the order given, because the comparison with toQueryParameters is sensitive
// to order as well as content.
QueryParameters params(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    QueryParameters result;
    for (const auto& [name, value] : entries)
        result.emplace_back(QString::fromUtf8(name), QString::fromUtf8(value));
    return result;
}

// The active filter is the default and adds no parameter; inactive sends "0" and all sends "all".
// The query is trimmed, and one that is blank afterwards is left out. A direction goes out just
// with a sort, but then even the default asc is spelled out.
TEST(PartyFiltersTest, QueryParametersInTheirOrder)
{
    // Short names for the tables below, which fill PartyFilters by position: query, type, active,
    // balance, sort, direction. Reordering those members would change what each case means.
    constexpr auto none = std::nullopt;
    constexpr auto active = PartyActiveFilter::active;
    constexpr auto asc = PartySortDirection::asc;
    constexpr auto desc = PartySortDirection::desc;
    const struct
    {
        const char* name;
        PartyFilters filters;
        QueryParameters expected;
    } cases[] = {
        {"defaults add nothing", PartyFilters{}, {}},
        {"inactive",
         {none, none, PartyActiveFilter::inactive, none, none, asc},
         params({{"is_active", "0"}})},
        {"all",
         {none, none, PartyActiveFilter::all, none, none, asc},
         params({{"is_active", "all"}})},
        {"query trimmed",
         {QStringLiteral("  علی رضا \t"), none, active, none, none, asc},
         params({{"q", "علی رضا"}})},
        {"blank query", {QStringLiteral("   "), none, active, none, none, asc}, {}},
        {"empty query", {QString(), none, active, none, none, asc}, {}},
        {"direction without a sort", {none, none, active, none, none, desc}, {}},
        {"sort with its direction",
         {none, none, active, none, PartySort::balance, desc},
         params({{"sort", "balance"}, {"direction", "desc"}})},
        {"sort with the default direction",
         {none, none, active, none, PartySort::name, asc},
         params({{"sort", "name"}, {"direction", "asc"}})},
        {"every key",
         {QStringLiteral(" a+b "), PartyType::supplier, PartyActiveFilter::all,
          PartyBalanceFilter::creditor, PartySort::name, desc},
         params({{"q", "a+b"},
                 {"type", "supplier"},
                 {"is_active", "all"},
                 {"balance", "creditor"},
                 {"sort", "name"},
                 {"direction", "desc"}})},
        {"debtors of type both",
         {none, PartyType::both, active, PartyBalanceFilter::debtor, none, asc},
         params({{"type", "both"}, {"balance", "debtor"}})},
        {"settled",
         {none, none, active, PartyBalanceFilter::settled, none, asc},
         params({{"balance", "settled"}})},
        {"customers",
         {none, PartyType::customer, active, none, none, asc},
         params({{"type", "customer"}})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.filters.toQueryParameters(), c.expected) << c.name;
}

// A change names the fields to replace, and a field it leaves unset keeps its old value. An empty
// optional therefore cannot mean "remove this", which is why the optional filters have separate
// clear flags.
TEST(PartyFiltersTest, CopyWithKeepsReplacesAndClears)
{
    const PartyFilters full{QStringLiteral(" x "),       PartyType::customer,
                            PartyActiveFilter::inactive, PartyBalanceFilter::debtor,
                            PartySort::balance,          PartySortDirection::desc};
    EXPECT_EQ(full.copyWith({}), full);
    // Trimming belongs to toQueryParameters; the copy must not alter the blanks the user typed.
    EXPECT_EQ(full.copyWith({}).query, QStringLiteral(" x ")); // kept as typed

    // A clear flag wins over a value given for the same field.
    PartyFiltersChange clearing;
    clearing.query = QStringLiteral("y");
    clearing.type = PartyType::supplier;
    clearing.balance = PartyBalanceFilter::creditor;
    clearing.sort = PartySort::name;
    clearing.clearQuery = clearing.clearType = clearing.clearBalance = clearing.clearSort = true;
    // Active and direction are not cleared here, so they stay inactive and desc. The leftover desc
    // has no effect on the request, since toQueryParameters leaves out a direction without a sort.
    EXPECT_EQ(full.copyWith(clearing),
              (PartyFilters{std::nullopt, std::nullopt, PartyActiveFilter::inactive, std::nullopt,
                            std::nullopt, PartySortDirection::desc}));

    // Type and sort are not set here, so customer and balance must carry over from the full
    // filters.
    PartyFiltersChange replacing;
    replacing.query = QStringLiteral("y");
    replacing.active = PartyActiveFilter::all;
    replacing.direction = PartySortDirection::asc;
    replacing.balance = PartyBalanceFilter::settled;
    EXPECT_EQ(
        full.copyWith(replacing),
        (PartyFilters{QStringLiteral("y"), PartyType::customer, PartyActiveFilter::all,
                      PartyBalanceFilter::settled, PartySort::balance, PartySortDirection::asc}));

    // Each clear flag alone empties only its own field.
    const std::vector<
        std::pair<std::function<void(PartyFiltersChange&)>, std::function<void(PartyFilters&)>>>
        singles{
            {[](auto& c) { c.clearQuery = true; }, [](auto& f) { f.query.reset(); }},
            {[](auto& c) { c.clearType = true; }, [](auto& f) { f.type.reset(); }},
            {[](auto& c) { c.clearBalance = true; }, [](auto& f) { f.balance.reset(); }},
            {[](auto& c) { c.clearSort = true; }, [](auto& f) { f.sort.reset(); }},
        };
    // The change starts fresh in each pass, so no flag leaks from one case to the next. The
    // expected value is the full filters with one field reset, which shows that the other five are
    // left alone.
    for (const auto& [setChange, expectChange] : singles) {
        PartyFiltersChange change;
        setChange(change);
        PartyFilters expected = full;
        expectChange(expected);
        EXPECT_EQ(full.copyWith(change), expected);
    }
}

// Comparing the dumped text pins the key order and the explicit nulls, which a comparison of
// parsed objects could miss. Unset fields are sent as null and not left out.
TEST(PartyDraftTest, SendsAllNineKeysInOrderWithNulls)
{
    PartyDraft bare;
    bare.type = PartyType::supplier;
    bare.name = QStringLiteral("پخش البرز");
    EXPECT_EQ(bare.toJson().dump(),
              R"({"type":"supplier","name":"پخش البرز","national_id":null,"economic_code":null,)"
              R"("postal_code":null,"person_kind":null,"phone":null,"address":null,)"
              R"("credit_limit":null})");

    // The credit limit is 2^53 + 1, the first whole number a double cannot hold: passing through
    // one would send 9007199254740992. The ids are text, so "001" keeps its zeros.
    const PartyDraft full{PartyType::both,
                          QStringLiteral("Ali"),
                          QStringLiteral("001"),
                          QStringLiteral("411"),
                          QStringLiteral("1234567890"),
                          QStringLiteral("civil_partnership"),
                          QStringLiteral("+98 912"),
                          QString(),
                          9007199254740993};
    // An empty text is a value, not a null.
    EXPECT_EQ(full.toJson().dump(),
              R"({"type":"both","name":"Ali","national_id":"001","economic_code":"411",)"
              R"("postal_code":"1234567890","person_kind":"civil_partnership","phone":"+98 912",)"
              R"("address":"","credit_limit":9007199254740993})");
}

// An id counts if it is a JSON integer or a text that is wholly one, sign allowed, so "+5" gives
// 5. Others are skipped without failing the warning: " 8" has a blank, 3.0 is a floating-point
// number, and "9223372036854775808" is one above the signed 64-bit maximum.
TEST(PartyWarningTest, ReadsMessageAndTheIdsThatAreIntegers)
{
    const struct
    {
        const char* json;
        PartyWarning expected;
    } cases[] = {
        {R"({"field":"phone","message":"شماره تکراری است","party_ids":[3,"7","x",null]})",
         {QStringLiteral("شماره تکراری است"), {3, 7}}},
        {R"({})", {QString(), {}}},
        {R"({"message":null,"party_ids":null,"field":null})", {QString(), {}}},
        {R"({"party_ids":["-12","+5"," 8","8 ","",3.0,3.5,true,{"id":1},[2]]})",
         {QString(), {-12, 5}}},
        {R"({"party_ids":[9223372036854775807,"9223372036854775808",18446744073709551615]})",
         {QString(), {9223372036854775807}}},
        {R"({"message":"m","party_ids":[]})", {QStringLiteral("m"), {}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PartyWarning::fromJson(Json::parse(c.json)), c.expected) << c.json;

    // Bad items inside the list are skipped, but a wrong type for the list, the message or the
    // answer itself fails. The field entry is checked for type too, although its value does not
    // show in the expected warnings.
    for (const char* bad : {R"({"field":4})", R"({"message":5})", R"({"party_ids":"3"})",
                            R"({"party_ids":{"a":3}})", R"([])"})
        EXPECT_THROW(PartyWarning::fromJson(Json::parse(bad)), MalformedAnswer) << bad;
}

// A valid row that the tests below alter one step at a time. It is parsed anew on each call, so
// changes made by one case cannot reach another.
Json statementRowJson()
{
    return Json::parse(R"({
        "date": "2024-03-20", "entry_number": "J-12", "description": "فاکتور فروش ۱۲",
        "debit": 1500, "credit": 0, "running_balance": -250, "source_type": "invoice",
        "source_id": "88", "treasury_transaction_id": 5, "can_erase": true,
        "erase_blocked_reason": null
    })");
}

TEST(PartyStatementRowTest, ReadsEveryFieldLeniently)
{
    const PartyStatementRow full = PartyStatementRow::fromJson(statementRowJson());
    // A date without a time reads as midnight in local time, whereas the case further down that
    // ends in Z keeps 10:00 in UTC.
    const PartyStatementRow expected{QDateTime(QDate(2024, 3, 20), QTime(0, 0)),
                                     QStringLiteral("J-12"),
                                     QStringLiteral("فاکتور فروش ۱۲"),
                                     1500,
                                     0,
                                     -250,
                                     QStringLiteral("invoice"),
                                     QStringLiteral("88"),
                                     5,
                                     true,
                                     std::nullopt};
    EXPECT_EQ(full, expected);

    // Overwrites the named keys of a valid row, so the outcome of a case depends on those keys
    // alone.
    const auto rowWith = [](const char* changes) {
        Json json = statementRowJson();
        json.update(Json::parse(changes));
        return PartyStatementRow::fromJson(json);
    };
    // Builds the expected row from a copy of the full one. Fields a case does not touch are still
    // compared, which catches a change that spills over.
    const auto changed = [&](std::function<void(PartyStatementRow&)> change) {
        PartyStatementRow row = expected;
        change(row);
        return row;
    };
    // Fractions are cut toward zero: 1500.7 gives 1500, -0.5 gives 0 and -250.9 gives -250, where
    // rounding down would give -251. Values that end up equal to the base row, such as 5.9 read as
    // 5 or the number 88 read as "88", need no line in the change. Permission to erase needs a
    // real true; "true", 1 and null all count as no.
    const struct
    {
        const char* changes;
        PartyStatementRow expected;
    } cases[] = {
        {R"({"debit": 1500.7, "credit": -0.5, "running_balance": -250.9})",
         changed([](auto& r) { r.runningBalance = -250; })},
        {R"({"source_id": 88, "entry_number": 12})",
         changed([](auto& r) { r.entryNumber = QStringLiteral("12"); })},
        {R"({"entry_number": null, "source_id": null, "description": null})", changed([](auto& r) {
             // A null entry number becomes an empty text, while a null source id or description
             // becomes an absent value.
             r.entryNumber.clear();
             r.sourceId.reset();
             r.description.reset();
         })},
        {R"({"can_erase": "true"})", changed([](auto& r) { r.canErase = false; })},
        {R"({"can_erase": 1})", changed([](auto& r) { r.canErase = false; })},
        {R"({"can_erase": null})", changed([](auto& r) { r.canErase = false; })},
        {R"({"treasury_transaction_id": 5.9, "erase_blocked_reason": "بسته شده"})",
         changed([](auto& r) { r.eraseBlockedReason = QStringLiteral("بسته شده"); })},
        {R"({"date": "2024-03-20T10:00:00Z"})",
         changed([](auto& r) { r.date = QDateTime(QDate(2024, 3, 20), QTime(10, 0), Qt::UTC); })},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rowWith(c.changes), c.expected) << c.changes;

    // The date is the one key a row cannot do without; everything else falls back to zero, empty,
    // false or absent.
    Json bare = Json::parse(R"({"date": "2024-01-01"})");
    const PartyStatementRow defaults = PartyStatementRow::fromJson(bare);
    EXPECT_EQ(defaults.debit, 0);
    EXPECT_EQ(defaults.credit, 0);
    EXPECT_EQ(defaults.runningBalance, 0);
    EXPECT_EQ(defaults.entryNumber, QString());
    EXPECT_FALSE(defaults.canErase);
    EXPECT_EQ(defaults.treasuryTransactionId, std::nullopt);
}

// Leniency ends at the wrong kind of value. An amount sent as text fails here, although the
// insights reader accepts numbers in text. A date that is null or a number is a fault of shape,
// while text that names no real day, such as 30 February, is the other fault.
TEST(PartyStatementRowTest, UnreadableRowsFail)
{
    const struct
    {
        const char* changes;
        bool typeError; // otherwise a date that does not read
    } cases[] = {
        {R"({"date": null})", true},         {R"({"date": 20240320})", true},
        {R"({"debit": "1500"})", true},      {R"({"description": 4})", true},
        {R"({"source_type": false})", true}, {R"({"treasury_transaction_id": "5"})", true},
        {R"({"date": "20 March"})", false},  {R"({"date": "2024-02-30"})", false},
        {R"({"date": ""})", false},
    };
    for (const auto& c : cases) {
        Json json = statementRowJson();
        json.update(Json::parse(c.changes));
        try {
            PartyStatementRow::fromJson(json);
            // Reached when the read did not throw; without it, a row accepted by mistake would
            // pass unnoticed.
            ADD_FAILURE() << "read " << c.changes;
        } catch (const MalformedAnswer& malformed) {
            // Compares two booleans, so a date fault reported as shape fails just as a shape fault
            // reported as something else does.
            EXPECT_EQ(malformed.fault() == MalformedAnswer::Fault::shape, c.typeError) << c.changes;
        }
    }
    // Merging changes into the row can set a key but not remove one, so the missing date needs its
    // own step.
    Json noDate = statementRowJson();
    noDate.erase("date");
    EXPECT_THROW(PartyStatementRow::fromJson(noDate), MalformedAnswer);
}

// The wire value is what the server is sent and the label is what the user reads, so they are
// pinned separately; "7d" stays in ASCII while its label uses Persian digits.
TEST(PartyInsightsPeriodTest, WireValuesAndLabels)
{
    const struct
    {
        PartyInsightsPeriod period;
        const char* wire;
        QString label;
    } cases[] = {
        {PartyInsightsPeriod::all, "all", QStringLiteral("کل دوران")},
        {PartyInsightsPeriod::sevenDays, "7d", QStringLiteral("۷ روز اخیر")},
        {PartyInsightsPeriod::month, "month", QStringLiteral("این ماه")},
        {PartyInsightsPeriod::fiscalYear, "fiscal_year", QStringLiteral("امسال مالی")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toWire(c.period), QString::fromUtf8(c.wire));
        EXPECT_EQ(partyInsightsPeriodLabel(c.period), c.label);
    }
}

PartyInsights insights(const char* json)
{
    return PartyInsights::fromJson(Json::parse(json));
}

// Mixes numbers with numbers in text to show that both are read. Whole amounts and days lose their
// fraction, so 12.8 days gives 12 and "-1500.9" gives -1500, while percentages and quantities keep
// theirs.
TEST(PartyInsightsTest, ReadsAFullAnswer)
{
    const PartyInsights read = insights(R"({
        "access": "full", "is_customer": true, "is_supplier": false, "period": "month",
        "credit": {"limit": 1000000, "used": "250000", "remaining": -5, "percent": 25.5},
        "payment_behavior": {"payments_count": 4, "avg_days_to_pay": 12.8, "on_time_percent": "75",
                             "overdue": {"count": 2, "amount": 90000, "oldest_days": null},
                             "grade": "fair"},
        "top_products": [
            {"product_id": 5, "name": "چای", "unit": "بسته", "quantity": "2.5",
             "last_unit_price": 120000, "revenue": 300000, "amount": 1},
            {"product_id": "6", "name": "قند", "quantity": 3, "amount": 45000}
        ],
        "relationship": {"status": "at_risk", "invoices_count": 3, "first_date": "2023-05-01",
                         "last_date": "2024-01-10", "days_since_last": 40, "typical_gap_days": null},
        "summary": {"revenue": 900000, "profit": "-1500.9", "invoices_count": 3,
                    "average_invoice": 300000, "share_percent": 1.25, "without_cost_count": 1},
        "trend": [{"label": "فروردین", "from": "2024-03-20", "to": "2024-04-19", "net": 5000.5}],
        "purchases": {"total": 70000, "invoices_count": 1,
                      "payment_behavior": {"payments_count": 1, "overdue": {"count": 0},
                                           "grade": "excellent"}}
    })");

    PartyInsights expected;
    expected.limitedAccess = false;
    expected.isCustomer = true;
    expected.credit = {1000000, 250000, -5, 25.5};
    expected.paymentBehavior =
        PartyPaymentBehavior{4, 12, 75.0, {2, 90000, std::nullopt}, PaymentGrade::fair};
    // Revenue wins when a product has both figures, so the first keeps 300000 and ignores the
    // amount of 1. The second has no revenue and takes its amount, 45000. Its missing unit becomes
    // an empty text, but its missing last price stays absent, not zero.
    expected.topProducts = {
        {5, QStringLiteral("چای"), QStringLiteral("بسته"), 2.5, 120000, 300000},
        {6, QStringLiteral("قند"), QString(), 3.0, std::nullopt, 45000},
    };
    expected.relationship =
        PartyRelationship{RhythmStatus::atRisk, 3, QDate(2023, 5, 1), 40, std::nullopt};
    expected.summary = PartySalesSummary{900000, -1500, 3, 300000, 1.25, 1};
    // The point is compared by label and net alone, yet its from and to dates must still be
    // present and readable, as the failing cases at the end show.
    expected.trend = std::vector<PartyTrendPoint>{{QStringLiteral("فروردین"), 5000}};
    // The overdue part gives just a count, so its amount reads as 0 and its oldest days as absent.
    // The grade is empty because "excellent" is not a known one.
    expected.purchases =
        PartyPurchases{70000, 1, {}, {1, std::nullopt, std::nullopt, {0, 0, std::nullopt}, {}}};
    EXPECT_EQ(read, expected);
    EXPECT_FALSE(read.isEmpty());
}

// Sections missing from the answer stay absent, so a caller can tell "not given" from a section
// full of zeros. Credit is the exception: it is a plain value that falls back to its defaults.
TEST(PartyInsightsTest, PartialAnswersAndLenientNumbers)
{
    const PartyInsights limited = insights(R"({"access": "limited"})");
    EXPECT_TRUE(limited.limitedAccess);
    EXPECT_FALSE(limited.isCustomer);
    EXPECT_EQ(limited.credit, PartyCredit{});
    EXPECT_EQ(limited.paymentBehavior, std::nullopt);
    EXPECT_TRUE(limited.topProducts.empty());
    EXPECT_EQ(limited.relationship, std::nullopt);
    EXPECT_EQ(limited.summary, std::nullopt);
    EXPECT_EQ(limited.trend, std::nullopt);
    EXPECT_EQ(limited.purchases, std::nullopt);
    EXPECT_TRUE(limited.isEmpty());

    // Something present but unreadable counts as 0, so a limit of "abc" gives 0 where a missing or
    // null one stays absent. Blanks around a number are accepted here, unlike in the warning ids.
    // The long number in text must arrive exact, which it would not by way of a double. A credit
    // that is not an object reads as the default.
    const struct
    {
        const char* json;
        PartyCredit credit;
    } credits[] = {
        {R"({"credit": {"used": "1200"}})", {std::nullopt, 1200, std::nullopt, std::nullopt}},
        {R"({"credit": {"used": "lots", "percent": null}})", {}},
        {R"({"credit": {"used": true, "limit": "abc"}})", {0, 0, std::nullopt, std::nullopt}},
        {R"({"credit": {"used": -7.9, "remaining": " 12 "}})",
         {std::nullopt, -7, 12, std::nullopt}},
        {R"({"credit": [1, 2]})", {}},
        {R"({"credit": "none"})", {}},
        {R"({"credit": {"used": "9007199254740993"}})",
         {std::nullopt, 9007199254740993, std::nullopt, std::nullopt}},
    };
    for (const auto& c : credits)
        EXPECT_EQ(insights(c.json).credit, c.credit) << c.json;

    // Emptiness depends on content, not on which sections are present: a relationship or purchases
    // with zero invoices is still empty, and so is a summary with revenue alone. A credit limit
    // counts as content even when it is 0, because a limit of zero is still a limit that was set.
    const struct
    {
        const char* json;
        bool empty;
    } emptiness[] = {
        {R"({})", true},
        {R"({"relationship": {"invoices_count": 0}, "purchases": {"invoices_count": 0,
             "payment_behavior": {"overdue": {}}}})",
         true},
        {R"({"relationship": {"invoices_count": 3}})", false},
        {R"({"purchases": {"invoices_count": 2, "payment_behavior": {"overdue": {}}}})", false},
        {R"({"credit": {"limit": 0}})", false},
        {R"({"summary": {"revenue": 500}, "trend": []})", true},
    };
    for (const auto& c : emptiness)
        EXPECT_EQ(insights(c.json).isEmpty(), c.empty) << c.json;

    // Unknown grades and statuses are no grade and no status.
    const PartyInsights odd = insights(R"({
        "payment_behavior": {"overdue": {}, "grade": "excellent"},
        "relationship": {"status": "sleeping"}, "trend": "none", "top_products": null,
        "is_customer": null})");
    // The optionals are dereferenced without a check, so the JSON above must supply both sections.
    // The payment behavior carries an empty overdue object because leaving that out would fail the
    // whole read.
    EXPECT_EQ(odd.paymentBehavior->grade, std::nullopt);
    EXPECT_EQ(odd.relationship->status, std::nullopt);
    EXPECT_EQ(odd.trend, std::nullopt);
    EXPECT_FALSE(odd.isCustomer);
    EXPECT_EQ(insights(R"({"relationship": {"status": "active"}})").relationship->status,
              RhythmStatus::active);
    EXPECT_EQ(insights(R"({"payment_behavior": {"overdue": {}, "grade": "slow"}})")
                  .paymentBehavior->grade,
              PaymentGrade::slow);
}

// One bad value deep inside discards everything, so a caller gets no half-read insights. Some
// parts are required once their parent is there: a product needs a name, a trend point both dates,
// payment behavior its overdue part, and purchases their payment behavior. A product list of the
// wrong type fails as well, unlike a credit or trend of the wrong type, which is ignored.
TEST(PartyInsightsTest, ValuesOfTheWrongKindFailTheWholeAnswer)
{
    const struct
    {
        const char* json;
        bool typeError; // otherwise a date that does not read
    } cases[] = {
        {R"({"is_customer": "yes"})", true},
        {R"({"is_supplier": 1})", true},
        {R"({"top_products": [{"product_id": 1}]})", true},
        {R"({"top_products": [{"name": 5}]})", true},
        {R"({"top_products": ["tea"]})", true},
        {R"({"top_products": {"name": "tea"}})", true},
        {R"({"trend": [{"label": 1, "from": "2024-01-01", "to": "2024-01-31"}]})", true},
        {R"({"trend": [{"label": "دی", "to": "2024-01-31"}]})", true},
        {R"({"trend": [3]})", true},
        {R"({"payment_behavior": {"payments_count": 1}})", true},
        {R"({"payment_behavior": {"overdue": 0}})", true},
        {R"({"purchases": {"total": 5}})", true},
        {R"({"purchases": {"payment_behavior": "x"}})", true},
        {R"({"relationship": {"first_date": 20240101}})", true},
        {R"([])", true},
        {R"({"relationship": {"first_date": "yesterday"}})", false},
        {R"({"relationship": {"last_date": "2024-13-01"}})", false},
        {R"({"trend": [{"label": "دی", "from": "x", "to": "2024-01-31"}]})", false},
    };
    for (const auto& c : cases) {
        try {
            insights(c.json);
            ADD_FAILURE() << "read " << c.json;
        } catch (const MalformedAnswer& malformed) {
            // The two kinds of fault must stay distinct: month 13 in a date is text of the right
            // type that does not read, while 20240101 as a number is already the wrong type.
            EXPECT_EQ(malformed.fault() == MalformedAnswer::Fault::shape, c.typeError) << c.json;
        }
    }
}

} // namespace
} // namespace orvane

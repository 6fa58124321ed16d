// Amounts of money beyond what any business holds are refused as a malformed answer, by the shared
// reader under every integer rule and by each record that reads money, so that the arithmetic
// done on what was read (a total less a discount, a sum of payments) cannot overflow.

#include "accounting/models/financial_reports.h"
#include "accounting/models/journal.h"
#include "api/json_read.h"
#include "catalog/models/product.h"
#include "catalog/models/product_purchase.h"
#include "catalog/models/stock_movement.h"
#include "connected_business/connected_business_models.h"
#include "invoicing/invoice_repository.h"
#include "invoicing/models/invoice.h"
#include "invoicing/models/invoice_revision.h"
#include "pos_remote/pos_remote_models.h"
#include "pos_terminal/pending_pos_payment.h"
#include "treasury/models/cheque.h"
#include "treasury/models/treasury_values.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace orvane {
namespace {

using json_read::Integer;
using json_read::kLargestAmount;

// The two ends of the 64-bit range stand for amounts that fit the integer type but not a business.
// The lowest is a case of its own because it has no positive counterpart: negating it to compare
// sizes would overflow.
constexpr qint64 kInt64Max = std::numeric_limits<qint64>::max();
constexpr qint64 kInt64Min = std::numeric_limits<qint64>::min();

// Reads one bare value under the given rule and turns a refusal into an empty optional, so a table
// column can hold either an amount or a refusal. Just MalformedAnswer is caught; an exception of
// another type leaves the helper and fails the test.
std::optional<qint64> amountAs(const Json& value, Integer rule)
{
    try {
        return json_read::amount(value, "record", "key", rule);
    } catch (const MalformedAnswer& malformed) {
        // The message must name the record and the key passed above, joined as "record: key". The
        // check is non-fatal, so the refusal is still returned and the caller's comparison still
        // runs.
        EXPECT_NE(std::string(malformed.what()).find("record: key"), std::string::npos);
        return std::nullopt;
    }
}

// Runs each value through the four integer rules. The limit itself is accepted on both sides of
// zero and one past it is refused, so the range is inclusive. The rules differ in how they take a
// floating-point number, not in how far an amount may go.
TEST(MoneyReader, RefusesAmountsBeyondTheLargestUnderEveryRule)
{
    const std::nullopt_t no = std::nullopt;
    // The rows with doubles tell the rules apart. 1e15 equals the limit, yet exact refuses it
    // because it is a floating-point number, while the other three accept it. 1e15 + 0.5 has a
    // fraction, so whole refuses it too, and truncated and saturated drop the half and land on the
    // limit. 1e15 + 2 is past the limit under each rule.
    const struct
    {
        Json value;
        // An empty optional means the read must be refused, whereas 0 is an ordinary amount. The
        // rows are initialised by position, so the order of these columns must match theirs.
        std::optional<qint64> exact, whole, truncated, saturated;
    } cases[] = {
        {kLargestAmount, kLargestAmount, kLargestAmount, kLargestAmount, kLargestAmount},
        {-kLargestAmount, -kLargestAmount, -kLargestAmount, -kLargestAmount, -kLargestAmount},
        {kLargestAmount + 1, no, no, no, no},
        {-kLargestAmount - 1, no, no, no, no},
        {kInt64Max, no, no, no, no},
        {kInt64Min, no, no, no, no},
        {std::numeric_limits<quint64>::max(), no, no, no, no},
        {1e15, no, kLargestAmount, kLargestAmount, kLargestAmount},
        {1e15 + 0.5, no, no, kLargestAmount, kLargestAmount},
        {1e15 + 2, no, no, no, no},
        {-1e30, no, no, no, no},
        {0, 0, 0, 0, 0},
        {-250, -250, -250, -250, -250},
        {"12", no, no, no, no},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        EXPECT_EQ(amountAs(c.value, Integer::exact), c.exact);
        EXPECT_EQ(amountAs(c.value, Integer::whole), c.whole);
        EXPECT_EQ(amountAs(c.value, Integer::truncated), c.truncated);
        // Saturating does not rescue a huge number: -1e30 lies far outside 64 bits and must still
        // be refused, not clamped to some amount.
        EXPECT_EQ(amountAs(c.value, Integer::saturated), c.saturated);
    }
    // Now the readers that take an object and a key. Key a is one past the limit; key b is present
    // but null, which counts as no amount for the optional reader and as malformed for the
    // required one.
    const Json object = {{"a", kLargestAmount + 1}, {"b", nullptr}};
    EXPECT_THROW(json_read::requiredAmount(object, "record", "a"), MalformedAnswer);
    EXPECT_THROW(json_read::optionalAmount(object, "record", "a"), MalformedAnswer);
    EXPECT_EQ(json_read::optionalAmount(object, "record", "b"), std::nullopt);
    EXPECT_THROW(json_read::requiredAmount(object, "record", "b"), MalformedAnswer);
}

// One row of the record table. Its strings are literals, so the pointers stay valid after the
// vector has been returned by value.
struct MoneyRecord
{
    const char* name;
    const char* json;
    std::vector<const char*> amounts; // JSON pointers to the amounts
    // Calls the record's fromJson and drops the result; what counts is whether it throws.
    std::function<void(const Json&)> read;
};

// One record of each kind that reads money, with the places its amounts sit.
std::vector<MoneyRecord> moneyRecords()
{
    // Each JSON text must be readable as it stands, and each pointer must lead to a value in it;
    // the test asserts both. Pointers such as /lines/0/tax address a first element, so the arrays
    // they pass through cannot be empty. A new amount field needs its own pointer here, because
    // the test tries the listed places and nothing else.
    return {
        {"invoice",
         R"({"id":7,"type":"sales","party_id":3,"date":"2024-03-20","status":"issued",
             "currency":"IRR","subtotal":1000,"discount_total":0,"tax_total":90,"total":1090,
             "invoice_discount_amount":0,"paid_total":0,"outstanding_total":1090,
             "lines":[{"id":1,"description":"چای","quantity":2,"unit_price":500,"discount":0,
                       "tax":90,"line_total":1090,"invoice_discount_share":0}],
             "payments":[{"id":1,"kind":"cash","amount":10}],
             "returns":[{"id":2,"status":"draft","date":"2024-03-25","total":10}]})",
         {"/subtotal", "/discount_total", "/tax_total", "/total", "/invoice_discount_amount",
          "/paid_total", "/outstanding_total", "/lines/0/unit_price", "/lines/0/discount",
          "/lines/0/tax", "/lines/0/line_total", "/lines/0/invoice_discount_share",
          "/payments/0/amount", "/returns/0/total"},
         [](const Json& json) { Invoice::fromJson(json); }},
        {"revision snapshot",
         R"({"date":"2024-03-20","total":10,
             "lines":[{"quantity":1,"unit_price":10,"discount":0,"line_total":10}]})",
         {"/total", "/lines/0/unit_price", "/lines/0/discount", "/lines/0/line_total"},
         [](const Json& json) { InvoiceSnapshot::fromJson(json); }},
        {"returnable line",
         R"({"product_id":1,"name":"چای","quantity":2,"returned":0,"remaining":2,
             "unit_price":10})",
         {"/unit_price"},
         [](const Json& json) { ReturnableLine::fromJson(json); }},
        {"received invoice",
         R"({"id":"r1","status":"pending","date":"2024-03-20","total":10,"tax_total":0,
             "discount_total":0,"lines":[{"index":0,"unit_price":10,"discount":0,
             "line_total":10}]})",
         {"/total", "/tax_total", "/discount_total", "/lines/0/unit_price", "/lines/0/discount",
          "/lines/0/line_total"},
         [](const Json& json) { ReceivedInvoice::fromJson(json); }},
        {"cheque",
         R"({"id":1,"direction":"receivable","cheque_number":"1","bank_name":"ملی",
             "due_date":"2024-06-01","status":"in_hand","amount":10,"unapplied_amount":0,
             "invoice_applications":[{"payment_id":1,"invoice_id":2,"amount":10}]})",
         {"/amount", "/unapplied_amount", "/invoice_applications/0/amount"},
         [](const Json& json) { Cheque::fromJson(json); }},
        {"treasury balances",
         R"({"total":10,"cash_total":4,"bank_total":6})",
         {"/total", "/cash_total", "/bank_total"},
         [](const Json& json) { TreasuryBalanceSummary::fromJson(json); }},
        {"product",
         R"({"id":1,"type":"goods","name":"چای","unit":"عدد","sale_price":10,"purchase_price":8,
             "avg_cost":8,"stock_value":80,"is_tax_exempt":false,"is_active":true})",
         {"/sale_price", "/purchase_price", "/avg_cost", "/stock_value"},
         [](const Json& json) { Product::fromJson(json); }},
        {"product purchase",
         R"({"invoice_id":1,"date":"2024-03-20","party":{"id":1,"name":"پخش"},"quantity":1,
             "unit_price":8,"landed_unit_cost":9,"net_total":8})",
         {"/unit_price", "/landed_unit_cost"},
         [](const Json& json) { ProductPurchase::fromJson(json); }},
        {"stock movement",
         R"({"id":1,"type":"sale","quantity":-1,"quantity_after":4,"unit_cost":8,"value":-8,
             "date":"2024-03-20"})",
         {"/unit_cost", "/value"},
         [](const Json& json) { StockMovement::fromJson(json); }},
        {"journal entry",
         R"({"id":1,"number":"1","date":"2024-03-20","is_manual":true,"is_reversal":false,
             "total":10,"lines":[{"account_id":1,"debit":10,"credit":0}]})",
         {"/total", "/lines/0/debit", "/lines/0/credit"},
         [](const Json& json) { JournalEntry::fromJson(json); }},
        {"ledger row",
         R"({"entry_id":1,"date":"2024-03-20","number":"1","debit":10,"credit":0,
             "balance":10})",
         {"/debit", "/credit", "/balance"},
         [](const Json& json) { LedgerRow::fromJson(json); }},
        {"trial balance",
         R"({"fiscal_year":{"label":"۱۴۰۳"},"total_debit":10,"total_credit":10,
             "rows":[{"account_id":1,"code":"1","name":"صندوق","debit":10,"credit":0}]})",
         {"/total_debit", "/total_credit", "/rows/0/debit", "/rows/0/credit"},
         [](const Json& json) { TrialBalance::fromJson(json); }},
        {"balance sheet",
         R"({"fiscal_year":{"label":"۱۴۰۳"},"liabilities":[],"equity":[],"total_assets":10,
             "total_liabilities":0,"total_equity":10,"current_earnings":0,
             "assets":[{"account_id":1,"code":"1","name":"صندوق","amount":10}]})",
         {"/total_assets", "/total_liabilities", "/total_equity", "/current_earnings",
          "/assets/0/amount"},
         [](const Json& json) { BalanceSheet::fromJson(json); }},
        {"income statement",
         R"({"fiscal_year":{"label":"۱۴۰۳"},"revenues":[],"expenses":[],"total_revenue":10,
             "total_expense":0,"net_income":10})",
         {"/total_revenue", "/total_expense", "/net_income"},
         [](const Json& json) { IncomeStatement::fromJson(json); }},
        {"pending card payment",
         R"({"res_num":"r1","treasury_account_id":1,"invoice_id":2,"amount":10,
             "created_at":"2024-03-20T10:00:00"})",
         {"/amount"},
         [](const Json& json) { PendingPosPayment::fromJson(json); }},
        {"card payment request",
         R"({"id":"p1","amount":10})",
         {"/amount"},
         [](const Json& json) { PosPaymentRequest::fromJson(json); }},
    };
}

// Puts six amounts in turn at each listed place of each record. For the journal entry, with its
// three places, that makes 18 reads. Replacing one amount can leave a total that no longer agrees
// with its lines, and at the limit the read must succeed even so; a reader that also checked sums
// would fail here.
TEST(MoneyReader, EveryRecordRefusesAnAmountNoBusinessHolds)
{
    const struct
    {
        Json amount;
        bool reads;
    } amounts[] = {
        {kLargestAmount, true},       {-kLargestAmount, true}, {kLargestAmount + 1, false},
        {-kLargestAmount - 1, false}, {kInt64Max, false},      {kInt64Min, false},
    };
    for (const MoneyRecord& record : moneyRecords()) {
        const Json base = Json::parse(record.json);
        // The unchanged record has to read first. Otherwise a refusal for a missing or misnamed
        // field could pass for the refusal of an amount.
        ASSERT_NO_THROW(record.read(base)) << record.name;
        for (const char* place : record.amounts) {
            const Json::json_pointer pointer(place);
            // Indexing a mutable Json with a pointer creates a missing key instead of failing. A
            // mistyped place would then add a field the record may not look at, so its presence is
            // asserted beforehand.
            ASSERT_TRUE(base.contains(pointer)) << record.name << place;
            for (const auto& c : amounts) {
                // A fresh copy for each amount keeps one place changed at a time, so a throw can
                // be put down to that place.
                Json json = base;
                json[pointer] = c.amount;
                SCOPED_TRACE(std::string(record.name) + place + " = " + c.amount.dump());
                if (c.reads)
                    EXPECT_NO_THROW(record.read(json));
                else
                    EXPECT_THROW(record.read(json), MalformedAnswer);
            }
        }
    }
}

} // namespace
} // namespace orvane

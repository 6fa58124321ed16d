/*
 * Tests the invoice calls from request value to HTTP message and back. The first half dumps
 * hand-built lines, extras, issue terms and list queries and compares them with exact text or
 * ordered pairs, so a changed key order is a failure too. The second half runs the repository
 * against a local server: a test queues an answer, runs the task with syncAwait, then inspects the
 * recorded request or the returned record. It keeps two kinds of failure apart: refusals and a
 * silent server end as InvoicingException with a ready message, while a success of the wrong shape
 * ends as MalformedAnswer.
 */
#include "api/json_read.h"
#include "invoicing/invoice_repository.h"
#include "invoicing/invoicing_providers.h"
#include "platform/testing/off_thread_probes.h"
#include "support/general_client_fixture.h"

#include <QRegularExpression>

#include <functional>
#include <stdexcept>
#include <string>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::status;
using testing::syncAwait;
using testing::TestRequest;
using testing::TestResponse;

// Expected whenever an error answer has no text under a top-level "message", and for a failed
// download.
const QString kInvoiceRepositoryGenericText = QStringLiteral(
    "خطای غیرمنتظره‌ای رخ داد. لطفاً دوباره تلاش کنید.");
// Expected when no answer arrives at all, as opposed to an answer that reports an error.
const QString kInvoiceRepositoryConnectionText = QStringLiteral(
    "اتصال به سرور برقرار نشد. اینترنت را بررسی کنید و دوباره تلاش کنید؛ اطلاعاتی که "
    "وارد کرده‌اید سر جایش می‌ماند.");

// The smallest invoice the reader accepts, with its id.
std::string repoInvoiceJson(int id)
{
    // Other tests splice this text into lists and objects, and one cuts off its last character to
    // append a key, so it must stay a single object that ends with its closing brace.
    return R"({"id":)" + std::to_string(id) +
           R"(,"type":"sales","party_id":7,"date":"2025-03-21","status":"draft",)"
           R"("currency":"IRR","subtotal":1000,"discount_total":0,"tax_total":90,"total":1090})";
}

std::string repoInvoiceAnswer(int id)
{
    // The repository expects a single record under "data"; this adds that envelope.
    return R"({"data":)" + repoInvoiceJson(id) + "}";
}

// ---------------------------------------------------------------------------------------------
// Request bodies built by hand, key order included.

TEST(InvoiceLineInputJson, DiscountNoteSideCostAndNewPrice)
{
    // The discount goes out in one of two forms. Without a type, or with the amount type,
    // "discount" is sent and the percentage is ignored, so 300 with 20.0 gives only 300. With the
    // percent type, the type and percentage replace it, so 450 with 10.5 gives only 10.5. The note
    // and the new sale price appear only when set, and "is_side_cost" only when true.
    const struct
    {
        const char* name;
        // Filled by position: product, quantity, unit price, discount amount, discount type,
        // percentage, note, side cost, new sale price.
        InvoiceLineInput line;
        // Compared as raw text, so quantities are written the way a double is dumped, 2.0 and not
        // 2, while prices stay whole numbers even at the 64-bit limits.
        const char* json;
    } cases[] = {
        {"no discount sends an amount of 0",
         {5, 2.0, 1500, 0, std::nullopt, std::nullopt, std::nullopt, false, std::nullopt},
         R"({"product_id":5,"quantity":2.0,"unit_price":1500,"discount":0})"},
        {"amount discount",
         {5, 1.25, 1500, 300, DiscountType::amount, 20.0, std::nullopt, false, std::nullopt},
         R"({"product_id":5,"quantity":1.25,"unit_price":1500,"discount":300})"},
        {"percent discount sends no amount",
         {5, 3.0, 1500, 450, DiscountType::percent, 10.5, std::nullopt, false, std::nullopt},
         R"({"product_id":5,"quantity":3.0,"unit_price":1500,"discount_type":"percent",)"
         R"("discount_percent":10.5})"},
        {"percent discount without a percentage sends 0",
         {5, 3.0, 1500, 0, DiscountType::percent, std::nullopt, std::nullopt, false, std::nullopt},
         R"({"product_id":5,"quantity":3.0,"unit_price":1500,"discount_type":"percent",)"
         R"("discount_percent":0.0})"},
        {"note, side cost and new sale price in order",
         {9, 1.0, 200, 0, std::nullopt, std::nullopt, QStringLiteral("حمل"), true, 250},
         R"({"product_id":9,"quantity":1.0,"unit_price":200,"discount":0,"note":"حمل",)"
         R"("is_side_cost":true,"new_sale_price":250})"},
        {"an empty note is still sent",
         {9, 1.0, 200, 0, std::nullopt, std::nullopt, QString(), false, std::nullopt},
         R"({"product_id":9,"quantity":1.0,"unit_price":200,"discount":0,"note":""})"},
        {"amounts at the 64-bit limit",
         {INT64_MAX, 1.0, INT64_MAX, INT64_MIN, std::nullopt, std::nullopt, std::nullopt, false,
          INT64_MAX},
         R"({"product_id":9223372036854775807,"quantity":1.0,"unit_price":9223372036854775807,)"
         R"("discount":-9223372036854775808,"new_sale_price":9223372036854775807})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.line.toJson().dump(), c.json) << c.name;
}

// The same extras are dumped for a create and for an update. The one difference is a missing note:
// a create leaves the key out, an update sends it as null.
TEST(InvoiceExtrasJson, InvoiceDiscountAndNoteOnCreateAndUpdate)
{
    const struct
    {
        const char* name;
        // Filled by position: discount type, percentage, amount, note, show tax, vendor number,
        // apply VAT. With the percent type the amount is ignored, so 500 does not appear. In any
        // other case the amount decides: above 0 it is sent, with the type "amount" filled in if
        // none was given; at 0 or below both keys are dropped. The two flags are optional, so a
        // false that was set is still sent.
        InvoiceExtras extras;
        const char* create;
        const char* update;
    } cases[] = {
        {"nothing", {}, R"({})", R"({"note":null})"},
        {"percent without a percentage",
         {DiscountType::percent, std::nullopt, 500, std::nullopt, std::nullopt, std::nullopt,
          std::nullopt},
         R"({"invoice_discount_type":"percent","invoice_discount_percent":0.0})",
         R"({"invoice_discount_type":"percent","invoice_discount_percent":0.0,"note":null})"},
        {"amount above 0",
         {DiscountType::amount, 5.0, 500, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
         R"({"invoice_discount_type":"amount","invoice_discount_amount":500})",
         R"({"invoice_discount_type":"amount","invoice_discount_amount":500,"note":null})"},
        {"an amount without a type still counts",
         {std::nullopt, std::nullopt, 1, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
         R"({"invoice_discount_type":"amount","invoice_discount_amount":1})",
         R"({"invoice_discount_type":"amount","invoice_discount_amount":1,"note":null})"},
        {"amount of 0",
         {DiscountType::amount, std::nullopt, 0, std::nullopt, std::nullopt, std::nullopt,
          std::nullopt},
         R"({})",
         R"({"note":null})"},
        {"negative amount",
         {DiscountType::amount, std::nullopt, -10, std::nullopt, std::nullopt, std::nullopt,
          std::nullopt},
         R"({})",
         R"({"note":null})"},
        {"every other field in order",
         {std::nullopt, std::nullopt, std::nullopt, QStringLiteral("یادداشت"), false,
          QStringLiteral("F-12"), true},
         R"({"note":"یادداشت","show_tax":false,"vendor_invoice_number":"F-12","apply_vat":true})",
         R"({"note":"یادداشت","show_tax":false,"vendor_invoice_number":"F-12","apply_vat":true})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.extras.toJson(false).dump(), c.create) << c.name;
        EXPECT_EQ(c.extras.toJson(true).dump(), c.update) << c.name;
    }
}

// The terms are tried in a fixed order: settlement rows, then a part amount, then cash in full,
// and otherwise on account, which has no body. The treasury account only accompanies a part amount
// or cash. Given alone it sends nothing, and beside settlement rows it is left out.
TEST(IssueTermsJson, TheFirstTermsThatApplyWin)
{
    // A 600 treasury payment into account 3, and a 400 cheque whose number has outer blanks and
    // whose last text is empty. In the expected body the number is trimmed to "123" and the empty
    // text has no key.
    const SettlementPayment cash = SettlementPayment::treasury(600, 3);
    const SettlementPayment cheque = SettlementPayment::cheque(
        400, QStringLiteral(" 123 "), QStringLiteral("ملت"), QDate(2025, 6, 1), QString());
    const struct
    {
        const char* name;
        // Filled by position: settlement rows, part amount, paid in cash, treasury account. The
        // part amount is optional, so 0 counts as given and still wins over the lower terms.
        IssueTerms terms;
        std::optional<std::string> json; // nothing: no body at all
    } cases[] = {
        {"on account", {}, std::nullopt},
        {"an account alone is on account", {{}, std::nullopt, false, 4}, std::nullopt},
        {"cash in full", {{}, std::nullopt, true, std::nullopt}, R"({"paid_in_cash":true})"},
        {"cash in full into an account",
         {{}, std::nullopt, true, 4},
         R"({"paid_in_cash":true,"treasury_account_id":4})"},
        {"part amount wins over cash",
         {{}, 700, true, 4},
         R"({"paid_amount":700,"treasury_account_id":4})"},
        {"part amount without an account",
         {{}, 700, false, std::nullopt},
         R"({"paid_amount":700})"},
        {"a part amount of 0 is still given", {{}, 0, false, std::nullopt}, R"({"paid_amount":0})"},
        {"settlement rows win over everything",
         {{cash, cheque}, 700, true, 4},
         R"({"payments":[{"type":"treasury","amount":600,"treasury_account_id":3},)"
         R"({"type":"cheque","amount":400,"cheque_number":"123","bank_name":"ملت",)"
         R"("due_date":"2025-06-01"}]})"},
    };
    for (const auto& c : cases) {
        const std::optional<Json> body = c.terms.toJson();
        // Stops the test if only one side has a body, so that the dereference of c.json below is
        // valid whenever body is set.
        ASSERT_EQ(body.has_value(), c.json.has_value()) << c.name;
        if (body) {
            EXPECT_EQ(body->dump(), *c.json) << c.name;
        }
    }
}

// The pairs are compared as an ordered list. Type and page are present by default, as sales and 1,
// while the other filters appear only when set. Setting anyType removes the type even if one is
// given. Only an empty search is dropped; blanks are passed on untrimmed, and no value is encoded
// at this stage.
TEST(InvoiceListQueryParameters, OnlyWhatIsGivenInTheServersOrder)
{
    using Pairs = QueryParameters;
    const auto p = [](const char* name, const QString& value) {
        return std::pair<QString, QString>(QString::fromLatin1(name), value);
    };
    const struct
    {
        const char* name;
        // The designated initialisers below have to follow the declaration order of the fields, as
        // C++ requires.
        InvoiceListQuery query;
        Pairs expected;
    } cases[] = {
        {"nothing asks for sales, page 1", {}, {p("type", "sales"), p("page", "1")}},
        {"any type wins over a type",
         {.type = InvoiceType::purchase, .anyType = true, .partyId = 7},
         {p("party_id", "7"), p("page", "1")}},
        {"an empty search is left out",
         {.q = QString(), .page = 2},
         {p("type", "sales"), p("page", "2")}},
        {"blanks are sent unchanged",
         {.q = QStringLiteral("  ")},
         {p("type", "sales"), p("q", "  "), p("page", "1")}},
        {"everything",
         {.type = InvoiceType::salesReturn,
          .status = InvoiceStatus::partiallyPaid,
          .overdueOnly = true,
          .partyId = 12,
          .q = QStringLiteral(" a+b "),
          .from = QDate(2025, 3, 21),
          .to = QDate(2025, 4, 1),
          .page = 3},
         {p("type", "sales_return"), p("status", "partially_paid"), p("overdue", "1"),
          p("party_id", "12"), p("q", " a+b "), p("from", "2025-03-21"), p("to", "2025-04-01"),
          p("page", "3")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.query.toQueryParameters(), c.expected) << c.name;
}

// Quantities may be whole or fractional, but the unit price must be a whole number. Only the unit
// may be missing or null.
TEST(ReturnableLineJson, ReadsNumbersAndRefusesWhatIsNotOne)
{
    const auto read = [](const char* json) { return ReturnableLine::fromJson(Json::parse(json)); };
    EXPECT_EQ(
        read(R"({"product_id":5,"name":"پیچ","unit":"عدد","quantity":10,"returned":2.5,)"
             R"("remaining":7.5,"unit_price":1200})"),
        (ReturnableLine{5, QStringLiteral("پیچ"), QStringLiteral("عدد"), 10, 2.5, 7.5, 1200}));
    // A null unit reads as no unit and not as an empty text.
    EXPECT_EQ(read(R"({"product_id":5,"name":"پیچ","unit":null,"quantity":1,"returned":0,)"
                   R"("remaining":1,"unit_price":0})")
                  .unit,
              std::nullopt);

    // Each text breaks one rule: no product, no name, a quantity as text, no remaining amount, a
    // fractional price and a unit that is a number. The long product id is 2^64 - 1, which does
    // not fit a signed 64-bit integer and must be refused rather than wrapped to -1. The last text
    // is not an object.
    for (
        const char* json : {
            R"({"name":"x","quantity":1,"returned":0,"remaining":1,"unit_price":1})",
            R"({"product_id":5,"quantity":1,"returned":0,"remaining":1,"unit_price":1})",
            R"({"product_id":5,"name":"x","quantity":"1","returned":0,"remaining":1,"unit_price":1})",
            R"({"product_id":5,"name":"x","quantity":1,"returned":0,"unit_price":1})",
            R"({"product_id":5,"name":"x","quantity":1,"returned":0,"remaining":1,"unit_price":1.5})",
            R"({"product_id":5,"name":"x","unit":3,"quantity":1,"returned":0,"remaining":1,"unit_price":1})",
            R"({"product_id":18446744073709551615,"name":"x","quantity":1,"returned":0,)"
            R"("remaining":1,"unit_price":1})",
            R"([1])",
        })
        EXPECT_THROW(read(json), MalformedAnswer) << json;
}

TEST(InvoiceRequestValues, EqualValuesHashAlike)
{
    const InvoiceLineInput line{5,    2.0,          1500,  0,           DiscountType::percent,
                                10.0, std::nullopt, false, std::nullopt};
    // An unchanged copy, so equality and hash are compared on two separate objects before one of
    // them is altered.
    InvoiceLineInput other = line;
    EXPECT_EQ(line, other);
    EXPECT_EQ(qHash(line), qHash(other));
    other.note = QString();
    EXPECT_NE(line, other); // an empty note is not the same as none

    const InvoiceExtras extras{DiscountType::amount, std::nullopt, 10, std::nullopt, true,
                               std::nullopt,         std::nullopt};
    InvoiceExtras sameExtras = extras;
    EXPECT_EQ(qHash(extras), qHash(sameExtras));
    // The copy had no VAT choice at all. An explicit false is a different value, just as toJson
    // would send the one and leave out the other.
    sameExtras.applyVat = false;
    EXPECT_NE(extras, sameExtras);
}

// ---------------------------------------------------------------------------------------------
// Against a local server.

class InvoiceRepositoryTest : public testing::GeneralClientFixture
{
protected:
    // Asks the container on each call, so a test uses the repository that the provider currently
    // supplies.
    InvoiceRepository& repository() { return *container->read(invoiceRepositoryProvider); }

    // The InvoicingException message the task ends with.
    template<typename T> QString failureOf(QCoro::Task<T> task)
    {
        // Besides the expected exception this also catches other standard ones and reports their
        // text. The tests that loop over many cases can then name a wrong exception and go on to
        // the next case. The empty text returned after a recorded failure only lets the caller
        // finish its comparison.
        try {
            syncAwait(std::move(task));
        } catch (const InvoicingException& error) {
            return error.message();
        } catch (const std::exception& error) {
            ADD_FAILURE() << "not an InvoicingException: " << error.what();
            return {};
        }
        ADD_FAILURE() << "no failure";
        return {};
    }

    // Returns a copy of the newest recorded request, so it must be called right after the
    // operation under test.
    TestRequest lastRequest()
    {
        const auto requests = server.requests();
        // Calling back() on an empty list would be undefined, so this ends the test with a
        // readable error instead.
        if (requests.empty())
            throw std::runtime_error("no request reached the server");
        return requests.back();
    }
};

// One row of EachOperationSendsItsRequest: the call to make, the answer it receives with status
// 200, and the request it must have sent.
struct RequestCase
{
    const char* name;
    // Returns a task without a result, so that operations with different result types fit in one
    // table. Those that return something are wrapped in sentOnly.
    std::function<QCoro::Task<>(InvoiceRepository&)> call;
    std::string answer;
    std::string method;
    std::string path;
    // The query as it stands on the wire, still percent-encoded.
    std::string query;
    // Compared after parsing, key order included; empty: no body at all.
    std::string body;
};

// Drops the result: the cases check what was sent.
template<typename T> QCoro::Task<> sentOnly(QCoro::Task<T> task)
{
    // The task is a by-value parameter and so lives in this coroutine's frame until the awaited
    // call is done. Exceptions pass through unchanged.
    co_await std::move(task);
}

TEST_F(InvoiceRepositoryTest, EachOperationSendsItsRequest)
{
    // The smallest page that listInvoices can read: no invoices, but the page numbers are
    // required.
    const std::string page = R"({"data":[],"meta":{"current_page":1,"last_page":1}})";
    const std::string invoice = repoInvoiceAnswer(42);
    // Shared by the create and update cases, whose lambdas capture it by reference. That is sound
    // because the calls run inside this test's scope.
    const std::vector<InvoiceLineInput> lines{
        {5, 2.0, 1500, 0, std::nullopt, std::nullopt, std::nullopt, false, std::nullopt}};
    const std::string lineJson =
        R"([{"product_id":5,"quantity":2.0,"unit_price":1500,"discount":0}])";

    // The answers only need to be readable by the operation; what counts is the request. In the
    // erase case the typed number mixes Persian digits (۱۴۰۳) with Arabic-Indic ones (٠٠٧), and
    // both must become Latin, giving S-1403/007 without the outer blanks. An erase without a
    // number still sends the key with an empty text.
    const RequestCase cases[] = {
        {"list with nothing given", [](InvoiceRepository& r) { return sentOnly(r.listInvoices()); },
         page, "GET", "/api/invoices", "type=sales&page=1", ""},
        {"list encodes every search character",
         [](InvoiceRepository& r) {
             // The search text holds characters that have a meaning in a query. The plus must
             // become %2B and the blank %20, since a bare plus is commonly read as a blank. The
             // ampersand, equals sign, slash and hash are encoded as well, and the Persian letter
             // becomes its two UTF-8 bytes, %DB%8C.
             return sentOnly(r.listInvoices({.status = InvoiceStatus::paid,
                                             .overdueOnly = true,
                                             .partyId = 3,
                                             .q = QStringLiteral("a+b &c=d/ی#"),
                                             .from = QDate(2025, 1, 2),
                                             .page = 2}));
         },
         page, "GET", "/api/invoices",
         "type=sales&status=paid&overdue=1&party_id=3&q=a%2Bb%20%26c%3Dd%2F%DB%8C%23"
         "&from=2025-01-02&page=2",
         ""},
        {"read one", [](InvoiceRepository& r) { return sentOnly(r.getInvoice(42)); }, invoice,
         "GET", "/api/invoices/42", "", ""},
        {"revisions", [](InvoiceRepository& r) { return sentOnly(r.listRevisions(42)); },
         R"({"data":[]})", "GET", "/api/invoices/42/revisions", "", ""},
        {"create a sales invoice without a due date",
         [&](InvoiceRepository& r) {
             // A missing due date is sent as null, while a plain sale sends no type. The last
             // argument is the form's key; it travels in a header, so the expected body does not
             // show it.
             return sentOnly(r.createInvoice(7, QDate(2025, 3, 21), std::nullopt, lines, {},
                                             QStringLiteral("0123456789abcdef")));
         },
         invoice, "POST", "/api/invoices", "",
         R"({"party_id":7,"date":"2025-03-21","due_date":null,"lines":)" + lineJson + "}"},
        {"create a sales return of an original",
         [&](InvoiceRepository& r) {
             InvoiceExtras extras;
             extras.note = QStringLiteral("مرجوعی");
             // For a return, the type and the id of the original invoice come before the other
             // keys, and the extras follow the lines.
             return sentOnly(r.createInvoice(7, QDate(2025, 3, 21), QDate(2025, 4, 20), lines,
                                             extras, std::nullopt, {InvoiceType::salesReturn, 40}));
         },
         invoice, "POST", "/api/invoices", "",
         R"({"type":"sales_return","original_invoice_id":40,"party_id":7,"date":"2025-03-21",)"
         R"("due_date":"2025-04-20","lines":)" +
             lineJson + R"(,"note":"مرجوعی"})"},
        {"update sends a missing note as null",
         [&](InvoiceRepository& r) {
             // The same values as the first create case, but the body ends with a null note,
             // because updates dump their extras in the update form.
             return sentOnly(r.updateInvoice(42, 7, QDate(2025, 3, 21), std::nullopt, lines, {}));
         },
         invoice, "PATCH", "/api/invoices/42", "",
         R"({"party_id":7,"date":"2025-03-21","due_date":null,"lines":)" + lineJson +
             R"(,"note":null})"},
        {"issue on account sends no body",
         [](InvoiceRepository& r) { return sentOnly(r.issueInvoice(42)); }, invoice, "POST",
         "/api/invoices/42/issue", "", ""},
        {"issue in cash",
         [](InvoiceRepository& r) {
             // The body is what IssueTerms::toJson gives. The case before this one passes no terms
             // and therefore sends no body.
             return sentOnly(r.issueInvoice(42, {.paidInCash = true, .treasuryAccountId = 2}));
         },
         invoice, "POST", "/api/invoices/42/issue", "",
         R"({"paid_in_cash":true,"treasury_account_id":2})"},
        {"cancel with a reason",
         [](InvoiceRepository& r) {
             // The reason is trimmed. If nothing is left of it, as in the next case, the body is
             // an empty object and not absent, unlike issuing on account.
             return sentOnly(r.cancelInvoice(42, QStringLiteral("  اشتباه ثبت شد \n")));
         },
         invoice, "POST", "/api/invoices/42/cancel", "", R"({"reason":"اشتباه ثبت شد"})"},
        {"cancel with blanks",
         [](InvoiceRepository& r) { return sentOnly(r.cancelInvoice(42, QStringLiteral(" \t"))); },
         invoice, "POST", "/api/invoices/42/cancel", "", R"({})"},
        {"erase sends the typed number trimmed with Latin digits",
         [](InvoiceRepository& r) { return r.eraseInvoice(42, QStringLiteral(" S-۱۴۰۳/٠٠٧ ")); },
         "{}", "POST", "/api/invoices/42/erase", "", R"({"confirm_number":"S-1403/007"})"},
        {"erase an invoice without a number",
         [](InvoiceRepository& r) { return r.eraseInvoice(42, QString()); }, "", "POST",
         "/api/invoices/42/erase", "", R"({"confirm_number":""})"},
        {"delete", [](InvoiceRepository& r) { return r.deleteInvoice(42); }, "", "DELETE",
         "/api/invoices/42", "", ""},
        {"returnable lines", [](InvoiceRepository& r) { return sentOnly(r.getReturnable(40)); },
         R"({"data":[]})", "GET", "/api/invoices/40/returnable", "", ""},
        {"remove a payment", [](InvoiceRepository& r) { return r.removePayment(42, 9); }, "",
         "DELETE", "/api/invoices/42/payments/9", "", ""},
        {"download an attachment",
         [](InvoiceRepository& r) { return sentOnly(r.downloadAttachment(42, 5)); }, "bytes", "GET",
         "/api/invoices/42/attachments/5", "", ""},
        {"delete an attachment", [](InvoiceRepository& r) { return r.deleteAttachment(42, 5); }, "",
         "DELETE", "/api/invoices/42/attachments/5", "", ""},
        {"negative ids stay one segment",
         [](InvoiceRepository& r) { return r.removePayment(-3, -4); }, "", "DELETE",
         "/api/invoices/-3/payments/-4", "", ""},
    };
    for (const RequestCase& c : cases) {
        server.enqueue(status(200, c.answer));
        // A throwing call ends the whole test. Going on would let lastRequest() return the request
        // of the previous case.
        ASSERT_NO_THROW(syncAwait(c.call(repository()))) << c.name;
        const TestRequest sent = lastRequest();
        EXPECT_EQ(sent.method, c.method) << c.name;
        EXPECT_EQ(sent.path, c.path) << c.name;
        EXPECT_EQ(sent.rawQuery, c.query) << c.name;
        // An empty expectation means that not a single byte was sent. A body of {} is something
        // else and goes through the comparison below.
        if (c.body.empty()) {
            EXPECT_EQ(sent.body, "") << c.name;
        } else {
            // Both sides are parsed and dumped again, which evens out the spacing but keeps the
            // key order significant.
            EXPECT_EQ(Json::parse(sent.body).dump(), Json::parse(c.body).dump()) << c.name;
        }
    }
}

// The key given to createInvoice must reach the Idempotency-Key header unchanged. Without one, and
// for updates and issuing, which are called without a key here, the header is still there with a
// generated value.
TEST_F(InvoiceRepositoryTest, OnlyCreateCarriesTheFormsKey)
{
    const std::vector<InvoiceLineInput> noLines;
    // The form of a generated key: sixteen lowercase hex digits. The form's key below has hyphens
    // and letters beyond f, so it cannot be taken for a generated one.
    const QRegularExpression freshKey(QStringLiteral("^[0-9a-f]{16}$"));
    const QString formKey = QStringLiteral("form-key-0001");
    const struct
    {
        const char* name;
        std::function<QCoro::Task<Invoice>(InvoiceRepository&)> call;
        bool carriesFormKey;
    } cases[] = {
        {"create with the form's key",
         [&](InvoiceRepository& r) {
             return r.createInvoice(7, QDate(2025, 1, 1), std::nullopt, noLines, {}, formKey);
         },
         true},
        {"create without a key",
         [&](InvoiceRepository& r) {
             return r.createInvoice(7, QDate(2025, 1, 1), std::nullopt, noLines, {}, std::nullopt);
         },
         false},
        {"update",
         [&](InvoiceRepository& r) {
             return r.updateInvoice(42, 7, QDate(2025, 1, 1), std::nullopt, noLines, {});
         },
         false},
        {"issue", [](InvoiceRepository& r) { return r.issueInvoice(42); }, false},
    };
    for (const auto& c : cases) {
        server.enqueue(status(201, repoInvoiceAnswer(42)));
        // The answers have status 201 here, for the update and the issue as well; all of them must
        // be read as a success.
        EXPECT_EQ(syncAwait(c.call(repository())).id, 42) << c.name;
        const QString key = QString::fromStdString(lastRequest().header("Idempotency-Key"));
        if (c.carriesFormKey) {
            EXPECT_EQ(key, formKey) << c.name;
        } else {
            // Only the form of the key is checked, not that two calls get different keys.
            EXPECT_TRUE(freshKey.match(key).hasMatch()) << c.name << ": " << key.toStdString();
        }
    }
}

// Removing a payment takes an optional key like creating an invoice does: a given key is sent as
// it is, and a missing one is replaced by a generated key.
TEST_F(InvoiceRepositoryTest, APaymentRemovalCarriesItsDialogsKeyElseAFreshOne)
{
    const QRegularExpression freshKey(QStringLiteral("^[0-9a-f]{16}$"));
    const struct
    {
        const char* name;
        std::optional<QString> key;
    } cases[] = {{"the dialog's key", QStringLiteral("remove-key-7")}, {"no key", std::nullopt}};
    for (const auto& c : cases) {
        server.enqueue(status(200, repoInvoiceAnswer(42)));
        ASSERT_NO_THROW(syncAwait(repository().removePayment(42, 9, c.key))) << c.name;
        // The header is looked up on the newest request, so each round sees the key of its own
        // removal.
        const QString sent = QString::fromStdString(lastRequest().header("Idempotency-Key"));
        if (c.key)
            EXPECT_EQ(sent, *c.key) << c.name;
        else
            EXPECT_TRUE(freshKey.match(sent).hasMatch()) << c.name << ": " << sent.toStdString();
    }
}

TEST_F(InvoiceRepositoryTest, AListPageKeepsTheServersOrderAndSaysWhetherMoreFollow)
{
    // More pages follow only while the current page is below the last one: 1 of 3 and 2 of 3 say
    // yes, 3 of 3 says no. A page past the end, 4 of 3, and a list whose last page is 0 also say
    // no.
    const struct
    {
        int currentPage;
        int lastPage;
        bool hasMore;
    } cases[] = {{1, 3, true}, {2, 3, true}, {3, 3, false}, {4, 3, false}, {1, 0, false}};
    for (const auto& c : cases) {
        // The ids 9 and 3 come in falling order, so sorting by id anywhere on the way would show
        // up below.
        server.enqueue(status(200, R"({"data":[)" + repoInvoiceJson(9) + "," + repoInvoiceJson(3) +
                                       R"(],"meta":{"current_page":)" +
                                       std::to_string(c.currentPage) + R"(,"last_page":)" +
                                       std::to_string(c.lastPage) + "}}"));
        const InvoicePage page = syncAwait(repository().listInvoices());
        // Checked with ASSERT because the two lines below index into the data.
        ASSERT_EQ(page.data.size(), 2u);
        EXPECT_EQ(page.data[0].id, 9);
        EXPECT_EQ(page.data[1].id, 3);
        EXPECT_EQ(page.hasMore, c.hasMore) << c.currentPage << " of " << c.lastPage;
    }
}

TEST_F(InvoiceRepositoryTest, AnswersAreReadIntoTheirRecords)
{
    // The first line has no "unit" key and the second has one, so both forms pass through one
    // answer. The numbers mix whole and fractional quantities.
    server.enqueue(status(200, R"({"data":[{"product_id":5,"name":"پیچ","quantity":3,)"
                               R"("returned":1,"remaining":2,"unit_price":700},)"
                               R"({"product_id":6,"name":"مهره","unit":"کیلو","quantity":1.5,)"
                               R"("returned":0.25,"remaining":1.25,"unit_price":90}]})"));
    EXPECT_EQ(syncAwait(repository().getReturnable(40)),
              (std::vector<ReturnableLine>{
                  {5, QStringLiteral("پیچ"), std::nullopt, 3, 1, 2, 700},
                  {6, QStringLiteral("مهره"), QStringLiteral("کیلو"), 1.5, 0.25, 1.25, 90}}));

    // Holds a zero byte and a byte that is not valid UTF-8, so any detour through text would
    // change it. The length of 10 is given because the literal would otherwise end at the zero
    // byte.
    const QByteArray binary("\x89PNG\r\n\x1a\n\0\xff", 10);
    server.enqueue(TestResponse(200, binary.toStdString(), "image/png"));
    EXPECT_EQ(syncAwait(repository().downloadAttachment(42, 5)), binary);

    server.enqueue(status(200,
                          R"({"data":{"id":11,"name":"رسید.pdf","mime_type":"application/pdf",)"
                          R"("size":2048}})"));
    // The server's record is what comes back: the size is its 2048, not the eight bytes uploaded
    // here.
    const InvoiceAttachment attachment =
        syncAwait(repository().uploadAttachment(42, QByteArray("%PDF-1.4"), "رسید.pdf"));
    EXPECT_EQ(attachment.id, 11);
    EXPECT_EQ(attachment.name, QStringLiteral("رسید.pdf"));
    EXPECT_EQ(attachment.size, 2048);
}

// Whatever the file is called, the request must be multipart with exactly one part named "file"
// and untouched content.
TEST_F(InvoiceRepositoryTest, AnUploadSendsOneFilePartWhateverItsName)
{
    // The content starts with a zero byte, hence the explicit length, and holds a line that looks
    // like a multipart boundary, which must not split the part.
    const QByteArray bytes("\x00\x01payload\r\n--boundary\r\n", 24);
    const struct
    {
        const char* name;
        QString fileName;
    } cases[] = {
        {"plain", QStringLiteral("receipt.jpg")},
        {"Persian with blanks", QStringLiteral("رسید خرید ۱.pdf")},
        {"quotes and line breaks",
         QStringLiteral("a\"b.pdf\r\nContent-Type: text/html\r\n\r\nx\"; name=\"other")},
    };
    for (const auto& c : cases) {
        server.enqueue(status(201, R"({"data":{"id":1,"name":"x"}})"));
        syncAwait(repository().uploadAttachment(42, bytes, c.fileName));
        const TestRequest sent = lastRequest();
        EXPECT_EQ(sent.path, "/api/invoices/42/attachments") << c.name;
        // rfind with position 0 tests for a prefix; the rest of the header holds the boundary,
        // which varies.
        EXPECT_EQ(sent.header("Content-Type").rfind("multipart/form-data", 0), 0u) << c.name;
        ASSERT_EQ(sent.parts.size(), 1u) << c.name;
        const testing::TestPart& part = sent.parts.front();
        EXPECT_EQ(part.name, "file") << c.name;
        EXPECT_EQ(part.content, bytes.toStdString()) << c.name;
        // The part carries no content type of its own, not even one guessed from the file name.
        EXPECT_EQ(part.contentType, "") << c.name;
        EXPECT_EQ(part.fileName.find_first_of("\"\r\n"), std::string::npos) << c.name;
        // Ordinary names, Persian ones included, must arrive unchanged. For the name with quotes
        // and line breaks only the check above applies, as its exact replacement is not pinned
        // here.
        if (!c.fileName.contains(u'"') && !c.fileName.contains(u'\n')) {
            EXPECT_EQ(QString::fromStdString(part.fileName), c.fileName) << c.name;
        }
    }
}

// The rule differs from the invoice profile's: only the top-level "message" is used, and field
// errors are ignored even when they are all there is. An empty message is shown as it is, since it
// is still a text, but a message of another JSON type gives way to the generic text.
TEST_F(InvoiceRepositoryTest, FailuresBecomeOneReadyMessage)
{
    const struct
    {
        const char* name;
        TestResponse answer;
        QString message;
    } cases[] = {
        {"422 message wins over field errors",
         status(422, R"({"message":"تاریخ فاکتور معتبر نیست.","errors":{"date":["x"]}})"),
         QStringLiteral("تاریخ فاکتور معتبر نیست.")},
        {"422 with field errors only", status(422, R"({"errors":{"date":["تاریخ لازم است."]}})"),
         kInvoiceRepositoryGenericText},
        {"422 with errors as a list", status(422, R"({"errors":["bad"]})"),
         kInvoiceRepositoryGenericText},
        {"422 with errors as a text", status(422, R"({"errors":"bad"})"),
         kInvoiceRepositoryGenericText},
        {"422 with an empty message still shows it", status(422, R"({"message":""})"), ""},
        {"message that is not a text", status(422, R"({"message":["a"]})"),
         kInvoiceRepositoryGenericText},
        {"404 with a message", status(404, R"({"message":"فاکتور پیدا نشد."})"),
         QStringLiteral("فاکتور پیدا نشد.")},
        {"404 without a body", status(404, ""), kInvoiceRepositoryGenericText},
        {"500 without a body", status(500, ""), kInvoiceRepositoryGenericText},
        {"body that is not JSON", TestResponse(500, "<html>oops</html>", "text/html"),
         kInvoiceRepositoryGenericText},
        {"a JSON list", status(400, R"(["message"])"), kInvoiceRepositoryGenericText},
    };
    const std::vector<InvoiceLineInput> noLines;
    // One request uses up one answer, so each case is queued anew for all five operations. They
    // cover a list, a write with a result, one without, and the two reads that are parsed on
    // another thread.
    for (const auto& c : cases) {
        server.enqueue(c.answer);
        EXPECT_EQ(failureOf(repository().listInvoices()), c.message) << "list: " << c.name;
        server.enqueue(c.answer);
        EXPECT_EQ(failureOf(repository().createInvoice(7, QDate(2025, 1, 1), std::nullopt, noLines,
                                                       {}, std::nullopt)),
                  c.message)
            << "create: " << c.name;
        server.enqueue(c.answer);
        EXPECT_EQ(failureOf(repository().eraseInvoice(42, QStringLiteral("1"))), c.message)
            << "erase: " << c.name;
        // Read off the window's thread, the invoice and its history refuse alike.
        server.enqueue(c.answer);
        EXPECT_EQ(failureOf(repository().getInvoice(42)), c.message) << "get: " << c.name;
        server.enqueue(c.answer);
        EXPECT_EQ(failureOf(repository().listRevisions(42)), c.message) << "revisions: " << c.name;
    }
}

TEST_F(InvoiceRepositoryTest, AnInvoiceAndItsHistoryAreReadOffTheWindowsThread)
{
    // A long answer is parsed on the thread pool: held, the invoice waits and the window's
    // thread goes on.
    const std::string padding(64 * 1024, ' ');
    // The padding is 65536 blanks placed between JSON tokens, where white space is allowed. It
    // makes the answer long without changing the id or the empty list that is read.
    const struct
    {
        const char* name;
        std::string answer;
        // Both reads are reduced to one number, the invoice's id or the count of revisions, so
        // that they can share a table and the waiting code below.
        std::function<QCoro::Task<qint64>(InvoiceRepository&)> read;
        qint64 expected;
    } cases[] = {
        {"invoice", R"({"data":)" + repoInvoiceJson(5) + padding + "}",
         [](InvoiceRepository& r) -> QCoro::Task<qint64> {
             co_return (co_await r.getInvoice(5)).id;
         },
         5},
        {"history", R"({"data":[)" + padding + "]}",
         [](InvoiceRepository& r) -> QCoro::Task<qint64> {
             co_return qint64((co_await r.listRevisions(5)).size());
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::FinishedReplies finished;
        // Held before the request is sent, so that the parsing cannot start until release() is
        // called.
        testing::HeldPool pool;
        server.enqueue(status(200, c.answer));
        // Declared before the coroutine that writes into it, so it outlives that coroutine when
        // the round ends.
        std::optional<qint64> read;
        // Starts the read without waiting for it, since syncAwait would block on the held pool.
        // The target is passed as a pointer parameter and not captured: the lambda object is gone
        // after this statement, whereas parameters are kept in the coroutine's frame.
        auto reading = [](QCoro::Task<qint64> task, std::optional<qint64>* into) -> QCoro::Task<> {
            *into = co_await std::move(task);
        }(c.read(repository()), &read);
        // From here on the network reply is complete, and only the parsing is outstanding.
        ASSERT_TRUE(testing::driveUntil([&] { return finished.count() == 1; }));
        // Gives the window's thread a chance to deliver a result it might already have; without
        // this the next check could pass merely because the events had not run.
        testing::processEvents();
        EXPECT_FALSE(read) << "read on the window's thread";
        // Now the parsing can run, and the result must arrive by itself.
        pool.release();
        ASSERT_TRUE(testing::driveUntil([&] { return read.has_value(); }));
        EXPECT_EQ(*read, c.expected);
    }

    // What a success that is not JSON, or not the shape, ends as.
    server.enqueue(TestResponse(200, "<html>oops</html>", "text/html"));
    // A 200 whose body is not JSON ends as an InvoicingException with the generic text. Valid JSON
    // of the wrong shape, as in the id "x" case below, ends as MalformedAnswer instead. Parsing on
    // the pool must keep the two apart.
    EXPECT_EQ(failureOf(repository().getInvoice(42)), kInvoiceRepositoryGenericText);
    server.enqueue(TestResponse(200, "<html>oops</html>", "text/html"));
    EXPECT_EQ(failureOf(repository().listRevisions(42)), kInvoiceRepositoryGenericText);
    server.enqueue(status(200, R"({"data":{"id":"x"}})"));
    EXPECT_THROW(syncAwait(repository().getInvoice(42)), MalformedAnswer);
    server.enqueue(status(200, repoInvoiceAnswer(9)));
    // A readable answer after the failures still works, so they left nothing behind in the
    // repository.
    EXPECT_EQ(syncAwait(repository().getInvoice(9)).id, 9);
}

TEST_F(InvoiceRepositoryTest, AFailedDownloadIsBytesNotAMessage)
{
    // The answer does hold a message, but a download expects bytes and does not look for one.
    // Unlike the profile's logo, a 404 here is an error and not an empty result.
    server.enqueue(status(404, R"({"message":"پیوست پیدا نشد."})"));
    EXPECT_EQ(failureOf(repository().downloadAttachment(42, 5)), kInvoiceRepositoryGenericText);
}

// The call is handed over as a lambda, so the helper decides when the request starts.
TEST_F(InvoiceRepositoryTest, NoAnswerGivesTheConnectionText)
{
    // The chain tries twice more on the fake clock before it reports the connection.
    EXPECT_EQ(
        messageWhenNobodyAnswers<InvoicingException>([&] { return repository().getInvoice(42); }),
        kInvoiceRepositoryConnectionText);
}

// A success of the wrong shape is a format error the area's handlers let through.
TEST_F(InvoiceRepositoryTest, AnUnreadableSuccessIsNotAnInvoicingError)
{
    const std::string good = repoInvoiceJson(1);
    // Cuts off the closing brace of the good invoice, appends a "lines" list that holds a number,
    // and closes the object again. Only the line is then at fault.
    const std::string noLines = good.substr(0, good.size() - 1) + R"(,"lines":[1]})";
    // Written out in full because the total is a text. Money must be a JSON number, although the
    // discount percentage may come as a text, as PartialInvoicesReadWithTheirFallbacks shows.
    const std::string textTotal = R"({"id":1,"type":"sales","party_id":7,"date":"2025-03-21",)"
                                  R"("status":"draft","currency":"IRR","subtotal":1000,)"
                                  R"("discount_total":0,"tax_total":90,"total":"1090"})";
    // The same envelope rules hold across the operations: single records need an object under
    // "data", lists need a list, and a page needs both page numbers as numbers.
    const struct
    {
        const char* name;
        std::string body;
        std::function<QCoro::Task<>(InvoiceRepository&)> call;
    } cases[] = {
        {"invoice without data", R"({"id":1})",
         [](InvoiceRepository& r) { return sentOnly(r.getInvoice(1)); }},
        {"invoice with data null", R"({"data":null})",
         [](InvoiceRepository& r) { return sentOnly(r.getInvoice(1)); }},
        {"invoice data as a list", R"({"data":[]})",
         [](InvoiceRepository& r) { return sentOnly(r.getInvoice(1)); }},
        {"empty body", "", [](InvoiceRepository& r) { return sentOnly(r.issueInvoice(1)); }},
        {"invoice with a line that is not an object", R"({"data":)" + noLines + "}",
         [](InvoiceRepository& r) { return sentOnly(r.getInvoice(1)); }},
        {"invoice with a total as a text", R"({"data":)" + textTotal + "}",
         [](InvoiceRepository& r) { return sentOnly(r.cancelInvoice(1, {})); }},
        {"page without meta", R"({"data":[]})",
         [](InvoiceRepository& r) { return sentOnly(r.listInvoices()); }},
        {"page with a text page number", R"({"data":[],"meta":{"current_page":"1","last_page":2}})",
         [](InvoiceRepository& r) { return sentOnly(r.listInvoices()); }},
        {"page without last_page", R"({"data":[],"meta":{"current_page":1}})",
         [](InvoiceRepository& r) { return sentOnly(r.listInvoices()); }},
        {"page whose data is an object", R"({"data":{},"meta":{"current_page":1,"last_page":1}})",
         [](InvoiceRepository& r) { return sentOnly(r.listInvoices()); }},
        {"page holding a number", R"({"data":[1],"meta":{"current_page":1,"last_page":1}})",
         [](InvoiceRepository& r) { return sentOnly(r.listInvoices()); }},
        {"returnable data as an object", R"({"data":{}})",
         [](InvoiceRepository& r) { return sentOnly(r.getReturnable(1)); }},
        {"attachment without data", R"({"id":1,"name":"x"})",
         [](InvoiceRepository& r) {
             return sentOnly(r.uploadAttachment(1, QByteArray("x"), QStringLiteral("x")));
         }},
    };
    for (const auto& c : cases) {
        server.enqueue(status(200, c.body));
        try {
            syncAwait(c.call(repository()));
            // Reached only when the answer was accepted. It records the failure without throwing,
            // so the loop goes on to the next case.
            ADD_FAILURE() << c.name << ": no failure";
        } catch (const InvoicingException& error) {
            // Reported with its message, because a format error turned into an InvoicingException
            // would be shown to the user as if the server had refused. The empty handler after
            // this one is the expected way out; an exception of another type leaves the loop and
            // fails the test.
            ADD_FAILURE() << c.name << ": became " << error.message().toStdString();
        } catch (const MalformedAnswer&) {
        }
    }
}

TEST_F(InvoiceRepositoryTest, PartialInvoicesReadWithTheirFallbacks)
{
    // Decimals as texts, unknown type and status, no lines: read, not refused.
    server.enqueue(status(
        200, R"({"data":{"id":8,"type":"consignment","party_id":7,"date":"2025-03-21",)"
             R"("status":"archived","currency":"IRR","subtotal":0,"discount_total":0,)"
             R"("tax_total":0,"total":0,"invoice_discount_percent":" 12.5 ","lines":null}})"));
    // Unlike the profile's choices, which fall back to a default, an unrecognised type or status
    // is kept visible as "unknown". The percentage " 12.5 " is trimmed and read as 12.5, and null
    // lines give an empty list.
    const Invoice invoice = syncAwait(repository().getInvoice(8));
    EXPECT_EQ(invoice.type, InvoiceType::unknown);
    EXPECT_EQ(invoice.status, InvoiceStatus::unknown);
    EXPECT_EQ(invoice.invoiceDiscountPercent, 12.5);
    EXPECT_TRUE(invoice.lines.empty());
}

// Two reads return the same repository as long as the general client stands. Invalidating the
// client must also replace the repository, or it would go on sending through the old client.
TEST_F(InvoiceRepositoryTest, TheEntryFollowsTheGeneralClient)
{
    const auto first = container->read(invoiceRepositoryProvider);
    EXPECT_EQ(container->read(invoiceRepositoryProvider), first);
    container->invalidate(generalApiClientProvider);
    EXPECT_NE(container->read(invoiceRepositoryProvider), first);
}

} // namespace
} // namespace orvane

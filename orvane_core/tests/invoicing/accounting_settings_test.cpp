/*
 * Checks how accounting settings are read from JSON, how the three kinds of settings update are
 * written, and how the repository carries both over HTTP. The JSON tests call the models directly
 * and need no server. The repository tests queue answers on the fixture's `server`, await a call,
 * then look at the returned settings, the error or the recorded requests. Two kinds of failure are
 * kept apart: a refused or unanswered request ends in InvoicingException with a text ready to
 * show, while a successful answer that cannot be read ends in MalformedAnswer.
 */
#include "api/json_read.h"
#include "formatting/currency_unit.h"
#include "foundation/invoicing_exception.h"
#include "invoicing/accounting_settings_repository.h"
#include "invoicing/invoicing_providers.h"
#include "invoicing/models/accounting_settings.h"
#include "support/general_client_fixture.h"
#include "support/test_answers.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::status;
using testing::syncAwait;
using testing::TestResponse;

using testing::kGenericError;
// Compared as a whole string, so a change of wording or of an invisible joiner in the program's
// text has to be repeated here.
const QString kConnection = QStringLiteral(
    "اتصال به سرور برقرار نشد. اینترنت را بررسی کنید و دوباره تلاش کنید؛ اطلاعاتی که "
    "وارد کرده‌اید سر جایش می‌ماند.");

// The literals given to this helper are well-formed JSON, so a MalformedAnswer seen by a test
// comes from `fromJson` and not from parsing.
AccountingSettings read(const char* json)
{
    return AccountingSettings::fromJson(Json::parse(json));
}

TEST(AccountingSettingsJson, ReadsEveryField)
{
    // The account ids all differ, so two swapped fields would show. The last id is 2^53 + 1, which
    // a double cannot hold: read through a double it would become 9007199254740992 and the
    // comparison would fail.
    const AccountingSettings settings = read(R"({
        "sales_receivable_account_id": 1, "sales_revenue_account_id": 2,
        "vat_payable_account_id": 3, "vat_rate_percent": 10.5, "vat_enabled": false,
        "show_tax_on_invoice": false, "currency_display_unit": "rial",
        "inventory_account_id": 4, "cogs_account_id": 5, "inventory_adjustment_account_id": 6,
        "allow_negative_stock": false, "invoice_edit_window_days": 30,
        "purchase_payable_account_id": 7, "purchase_expense_account_id": 8,
        "input_vat_account_id": 9, "allocate_side_costs": false,
        "cheque_receivable_holding_account_id": 10, "cheque_payable_holding_account_id": 11,
        "cheque_receivable_bounced_account_id": 12, "cheque_payable_bounced_account_id": 9007199254740993
    })");
    // Filled by position, so the order of the struct's members matters here: swapping two members
    // of the same type would still compile. The four flags are false and the unit is rial, the
    // opposite of the defaults, so a field left unread cannot pass.
    const AccountingSettings expected{
        1, 2, 3,     10.5, false, false, CurrencyUnit::rial, 4, 5, 6, false, 30, 7,
        8, 9, false, 10,   11,    12,    9007199254740993};
    EXPECT_EQ(settings, expected);
}

TEST(AccountingSettingsJson, MissingValuesTakeTheirDefaults)
{
    const struct
    {
        const char* name;
        const char* json;
    } cases[] = {
        {"missing", R"({"vat_rate_percent": 9})"},
        {"null", R"({"vat_rate_percent": 9, "vat_enabled": null, "show_tax_on_invoice": null,
                     "allow_negative_stock": null, "allocate_side_costs": null,
                     "sales_receivable_account_id": null, "invoice_edit_window_days": null,
                     "currency_display_unit": null})"},
        {"unknown unit", R"({"vat_rate_percent": 9, "currency_display_unit": "dollar"})"},
        {"unit in capitals", R"({"vat_rate_percent": 9, "currency_display_unit": "RIAL"})"},
    };
    // The rate is the one value set by hand because it has no default: each case has to supply it.
    AccountingSettings defaults;
    defaults.vatRatePercent = 9;
    for (const auto& c : cases) {
        const AccountingSettings settings = read(c.json);
        EXPECT_EQ(settings, defaults) << c.name;
        // The comparison above would still pass if a default changed, since both sides would
        // change together. These two checks tie the flags to true and the unit to toman.
        EXPECT_TRUE(settings.vatEnabled && settings.showTaxOnInvoice &&
                    settings.allowNegativeStock && settings.allocateSideCosts)
            << c.name;
        EXPECT_EQ(settings.currencyDisplayUnit, CurrencyUnit::toman) << c.name;
    }
}

TEST(AccountingSettingsJson, TheRateReadsFromANumberOrAText)
{
    // A text is trimmed and may carry trailing zeros: " 10 " gives 10 and "9.50" gives 9.5. The
    // expected rates have exact binary forms, so comparing doubles for equality is sound here.
    const struct
    {
        const char* json;
        double rate;
    } cases[] = {
        {R"({"vat_rate_percent": 9})", 9.0},       {R"({"vat_rate_percent": "9"})", 9.0},
        {R"({"vat_rate_percent": 9.0})", 9.0},     {R"({"vat_rate_percent": "9.50"})", 9.5},
        {R"({"vat_rate_percent": " 10 "})", 10.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read(c.json).vatRatePercent, c.rate) << c.json;
    EXPECT_EQ(read(R"({"vat_rate_percent": "9"})"), read(R"({"vat_rate_percent": 9})"));
}

TEST(AccountingSettingsJson, UnreadableValuesFailTheWholeRead)
{
    // A null rate fails although null elsewhere means the default. Ids are stricter than the rate:
    // the text "2" and the fraction 2.5 are refused, and 99999999999 days does not fit a 32-bit
    // int. One bad value throws for the whole object, so no half-read settings come back.
    for (const char* json : {
             R"({})",
             R"({"vat_rate_percent": null})",
             R"({"vat_rate_percent": "nine"})",
             R"({"vat_rate_percent": true})",
             R"({"vat_rate_percent": 9, "sales_revenue_account_id": "2"})",
             R"({"vat_rate_percent": 9, "cogs_account_id": 2.5})",
             R"({"vat_rate_percent": 9, "vat_enabled": "yes"})",
             R"({"vat_rate_percent": 9, "invoice_edit_window_days": 99999999999})",
             R"([])",
         })
        EXPECT_THROW(read(json), MalformedAnswer) << json;
}

TEST(AccountingSettingsUpdates, BodiesCarryTheirKeysInOrder)
{
    // Ids left unset here must appear in the body as null, not be left out, and the untouched tax
    // flag goes out as true.
    InvoicingSettingsUpdate general;
    general.salesReceivableAccountId = 11;
    general.vatRatePercent = 9.5;
    general.vatEnabled = false;
    general.currencyDisplayUnit = CurrencyUnit::rial;
    general.chequePayableBouncedAccountId = 44;
    // The body is cut in two around the edit window, the one key that may be absent. Comparing the
    // dumped text also fixes the order: keys sorted by name would put `cheque_` before `sales_`
    // and fail.
    const std::string head =
        R"({"sales_receivable_account_id":11,"sales_revenue_account_id":null,)"
        R"("vat_payable_account_id":null,"vat_rate_percent":9.5,"vat_enabled":false,)"
        R"("show_tax_on_invoice":true,"currency_display_unit":"rial",)";
    const std::string tail =
        R"("cheque_receivable_holding_account_id":null,"cheque_payable_holding_account_id":null,)"
        R"("cheque_receivable_bounced_account_id":null,"cheque_payable_bounced_account_id":44})";

    const struct
    {
        const char* name;
        // Days and the clear flag together give three outcomes: no key leaves the window alone, a
        // number sets it, and null removes it. With 14 days and the flag both given, null is sent.
        std::optional<int> days;
        bool clear;
        std::string window;
    } cases[] = {
        {"window untouched", std::nullopt, false, ""},
        {"window set", 14, false, R"("invoice_edit_window_days":14,)"},
        {"window cleared", std::nullopt, true, R"("invoice_edit_window_days":null,)"},
        {"clearing wins over days", 14, true, R"("invoice_edit_window_days":null,)"},
    };
    for (const auto& c : cases) {
        InvoicingSettingsUpdate update = general;
        update.invoiceEditWindowDays = c.days;
        update.clearInvoiceEditWindow = c.clear;
        EXPECT_EQ(update.toJson().dump(), head + c.window + tail) << c.name;
    }

    // Both updates are filled by position, in the order their keys are written. Unset ids go out
    // as null here too.
    EXPECT_EQ((PurchaseSettingsUpdate{5, std::nullopt, 7, false}).toJson().dump(),
              R"({"purchase_payable_account_id":5,"purchase_expense_account_id":null,)"
              R"("input_vat_account_id":7,"allocate_side_costs":false})");
    EXPECT_EQ((StockSettingsUpdate{std::nullopt, 2, 3, true}).toJson().dump(),
              R"({"inventory_account_id":null,"cogs_account_id":2,)"
              R"("inventory_adjustment_account_id":3,"allow_negative_stock":true})");
}

// The settings sit under `data`, and the rate is a text, so the repository tests pass through the
// same lenient rate reading as the JSON tests.
constexpr const char* kSettingsAnswer =
    R"({"data":{"vat_rate_percent":"9","currency_display_unit":"rial","cogs_account_id":5}})";

class AccountingSettingsRepositoryTest : public testing::GeneralClientFixture
{
protected:
    // Taken from the container, so that its requests reach the fixture's `server`, where the tests
    // queue answers and read back what was sent.
    AccountingSettingsRepository& repository()
    {
        return *container->read(accountingSettingsRepositoryProvider);
    }

    // The message of the InvoicingException the task ends with.
    QString failureOf(QCoro::Task<AccountingSettings> task)
    {
        // Another type of exception is not caught and fails the test by itself. A task that ends
        // normally is recorded as a failure and gives an empty text; the test goes on, so the
        // caller's comparison still runs.
        try {
            syncAwait(std::move(task));
        } catch (const InvoicingException& error) {
            return error.message();
        }
        ADD_FAILURE() << "no InvoicingException";
        return {};
    }
};

TEST_F(AccountingSettingsRepositoryTest, EveryOperationAnswersTheSettingsTheServerHolds)
{
    AccountingSettings expected;
    expected.vatRatePercent = 9;
    expected.currencyDisplayUnit = CurrencyUnit::rial;
    expected.cogsAccountId = 5;

    // One answer for each of the four calls below. The calls are awaited one after another, which
    // makes the order of the recorded requests known.
    for (int i = 0; i < 4; ++i)
        server.enqueue(status(200, kSettingsAnswer));
    EXPECT_EQ(syncAwait(repository().getSettings()), expected);
    EXPECT_EQ(syncAwait(repository().updateSettings({})), expected);
    EXPECT_EQ(syncAwait(repository().updatePurchaseSettings({})), expected);
    EXPECT_EQ(syncAwait(repository().updateStockSettings({})), expected);

    const auto requests = server.requests();
    // Stops the test on a wrong count, because the loop below uses the request index in two arrays
    // of four.
    ASSERT_EQ(requests.size(), 4u);
    const char* methods[] = {"GET", "PATCH", "PATCH", "PATCH"};
    // The three writes share one method and path, so the first key of the body tells which update
    // was sent. The GET has no body to parse and is marked with nullptr.
    const char* firstKeys[] = {nullptr, "sales_receivable_account_id",
                               "purchase_payable_account_id", "inventory_account_id"};
    for (size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].method, methods[i]);
        EXPECT_EQ(requests[i].path, "/api/settings/invoicing");
        if (firstKeys[i]) {
            EXPECT_EQ(Json::parse(requests[i].body).begin().key(), firstKeys[i]);
        }
    }
    // Writes go out with an idempotency key from the client's chain.
    EXPECT_TRUE(requests[1].hasHeader("Idempotency-Key"));
}

TEST_F(AccountingSettingsRepositoryTest, FailuresBecomeOneReadyMessage)
{
    // A usable `message` is shown as it came, whatever the error status. Without one, the same
    // generic text stands in for field errors, a number, HTML and an empty body.
    const struct
    {
        const char* name;
        TestResponse answer;
        QString message;
    } cases[] = {
        {"message wins over field errors",
         status(422, R"({"message":"نرخ نامعتبر است.","errors":{"vat_rate_percent":["x"]}})"),
         QStringLiteral("نرخ نامعتبر است.")},
        {"field errors alone are not read", status(422, R"({"errors":{"vat_rate_percent":["x"]}})"),
         kGenericError},
        {"message that is not a text", status(400, R"({"message":42})"), kGenericError},
        {"body that is not JSON", testing::TestResponse(500, "<html>oops</html>", "text/html"),
         kGenericError},
        {"empty body", status(500, ""), kGenericError},
        {"not found with a message", status(404, R"({"message":"یافت نشد"})"),
         QStringLiteral("یافت نشد")},
    };
    for (const auto& c : cases) {
        // Each call uses up one queued answer, so it is queued again for the write, which must end
        // with the same text as the read.
        server.enqueue(c.answer);
        EXPECT_EQ(failureOf(repository().getSettings()), c.message) << c.name;
        server.enqueue(c.answer);
        EXPECT_EQ(failureOf(repository().updateStockSettings({})), c.message) << c.name;
    }
}

// With no answer there is no body to take a message from, so the text is the client's own.
TEST_F(AccountingSettingsRepositoryTest, NoAnswerGivesTheConnectionText)
{
    // The chain tries twice more on the fake clock before it reports the connection.
    EXPECT_EQ(
        messageWhenNobodyAnswers<InvoicingException>([&] { return repository().getSettings(); }),
        kConnection);
}

TEST_F(AccountingSettingsRepositoryTest, AnUnreadableSuccessIsNotAnInvoicingError)
{
    // The bodies lack the rate, lack `data`, and are not an object. The status is 200 in each
    // case, so what fails is the reading and not the request.
    for (const char* body :
         {R"({"data":{"currency_display_unit":"rial"}})", R"({"settings":{}})", R"([1,2])"}) {
        server.enqueue(status(200, body));
        EXPECT_THROW(syncAwait(repository().getSettings()), MalformedAnswer) << body;
    }
}

TEST_F(AccountingSettingsRepositoryTest, TheSettingsEntryReadsThroughTheRepository)
{
    server.enqueue(status(200, kSettingsAnswer));
    const Subscription watching = container->listen(accountingSettingsProvider, [](auto&&...) {});
    // The entry loads asynchronously, so events are driven until it leaves the loading state.
    // ASSERT keeps `value()` below from being asked of an entry that is still loading.
    ASSERT_TRUE(testing::driveUntil(
        [&] { return !container->read(accountingSettingsProvider).isLoading(); }));
    EXPECT_EQ(container->read(accountingSettingsProvider).value().currencyDisplayUnit,
              CurrencyUnit::rial);
}

} // namespace
} // namespace orvane

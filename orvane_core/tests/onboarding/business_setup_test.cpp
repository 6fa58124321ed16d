/*
 * Checks what the business setup repository makes of the server's answers and which JSON it sends.
 * Reads queue an answer, call getSetup() and look at the parsed data or at the message meant for
 * the user. Sends go through apply(), after which the recorded request is examined. Answers must
 * be queued before the call that uses them, and calls are run to their end by settle(), which
 * takes the fixture's clock. The last test covers the provider on top of the repository and its
 * lifetime between visits.
 */
#include "api/json_read.h"
#include "onboarding/business_setup_repository.h"
#include "onboarding/onboarding_providers.h"
#include "onboarding_test_support.h"
#include "preferences/onboarding_errors.h"

#include "api/connection_status.h"

#include <stdexcept>

namespace orvane {
namespace {

using testing::settle;
using testing::TestRequest;
using testing::TestResponse;

// The smallest answer that reads: the two required booleans.
Json minimalData()
{
    // Cases merge their own keys into this object, so they can also overwrite these two, as the
    // one with the given flags does with chart_seeded.
    return Json{{"chart_seeded", false}, {"completed", false}};
}

// The reader expects the fields inside "data". The same fields at the top level are refused, as
// the "no data" case shows.
TestResponse answerWith(const Json& data)
{
    return TestResponse(200, Json{{"data", data}}.dump());
}

class BusinessSetupRepositoryTest : public testing::GeneralClientFixture
{
protected:
    std::shared_ptr<BusinessSetupRepository> repository()
    {
        return container->read(businessSetupRepositoryProvider);
    }
    // One read of the given data through the real general client.
    testing::Outcome<BusinessSetupData> read(const Json& data)
    {
        // Queued before the call, so the request finds it. The outcome holds either the value or
        // the exception, which lets the tests examine failures without a try block.
        server.enqueue(answerWith(data));
        return settle(clock, repository()->getSetup());
    }
    // Returns the request's body as JSON with its keys in the order sent, which the comparisons of
    // dumped text depend on.
    Json sent(const BusinessSetupSubmission& submission)
    {
        // Success is decided by the status alone: a body that cannot be parsed must not turn an
        // accepted submission into an error.
        server.enqueue(TestResponse(201, "not even json", "text/plain"));
        const auto outcome = settle(clock, testing::finished(repository()->apply(submission)));
        EXPECT_TRUE(outcome.value) << "the answer's body must not be read";
        const TestRequest request = server.requests().back();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, "/api/onboarding/business-setup");
        return Json::parse(request.body);
    }
};

// The answer holds just the two flags that have no default, so whatever else the data contains was
// filled in by the reader.
TEST_F(BusinessSetupRepositoryTest, MissingOptionalKeysTakeTheirDefaults)
{
    const auto outcome = read(minimalData());
    ASSERT_TRUE(outcome.value);
    const BusinessSetupData& setup = *outcome.value;
    EXPECT_FALSE(setup.chartSeeded);
    EXPECT_TRUE(setup.categories.empty());
    EXPECT_EQ(setup.sellerName, std::nullopt);
    EXPECT_TRUE(setup.vatEnabled);
    EXPECT_DOUBLE_EQ(setup.vatRatePercent, 10);
    EXPECT_EQ(setup.currencyDisplayUnit, CurrencyUnit::toman);
    EXPECT_TRUE(setup.allowNegativeStock);
    EXPECT_TRUE(setup.treasuryAccounts.empty());
    EXPECT_EQ(server.requests().front().method, "GET");
}

// A value that cannot be used here falls back to its default instead of failing the whole answer.
// The text "9.5" is read as 9.5, while "abc" and true both give the default rate of 10. Units are
// compared with their case, so "Rial" is not recognised and gives toman.
TEST_F(BusinessSetupRepositoryTest, ReadsLenientlyWhereTheDefaultsAllow)
{
    struct Case
    {
        const char* name;
        // Merged over minimalData(), so a case lists just the keys it is about.
        Json extra;
        std::function<void(const BusinessSetupData&)> check;
    };
    const std::vector<Case> cases{
        {"vat rate as an integer",
         {{"vat_rate_percent", 9}},
         [](const auto& s) { EXPECT_DOUBLE_EQ(s.vatRatePercent, 9.0); }},
        {"vat rate as a fraction",
         {{"vat_rate_percent", 9.5}},
         [](const auto& s) { EXPECT_DOUBLE_EQ(s.vatRatePercent, 9.5); }},
        {"vat rate as a text",
         {{"vat_rate_percent", "9.5"}},
         [](const auto& s) { EXPECT_DOUBLE_EQ(s.vatRatePercent, 9.5); }},
        {"vat rate that does not parse",
         {{"vat_rate_percent", "abc"}},
         [](const auto& s) { EXPECT_DOUBLE_EQ(s.vatRatePercent, 10); }},
        {"vat rate of another type",
         {{"vat_rate_percent", true}},
         [](const auto& s) { EXPECT_DOUBLE_EQ(s.vatRatePercent, 10); }},
        {"rial",
         {{"currency_display_unit", "rial"}},
         [](const auto& s) { EXPECT_EQ(s.currencyDisplayUnit, CurrencyUnit::rial); }},
        {"unit in capitals",
         {{"currency_display_unit", "Rial"}},
         [](const auto& s) { EXPECT_EQ(s.currencyDisplayUnit, CurrencyUnit::toman); }},
        {"unit of another type",
         {{"currency_display_unit", 1}},
         [](const auto& s) { EXPECT_EQ(s.currencyDisplayUnit, CurrencyUnit::toman); }},
        {"unknown categories dropped, order kept",
         {{"categories", {"supermarket", "bakery", "computer_store", "unknown"}}},
         [](const auto& s) {
             // bakery and unknown match no category and are left out. The two others keep their
             // order from the answer.
             EXPECT_EQ(s.categories, (std::vector{BusinessCategory::supermarket,
                                                  BusinessCategory::computerStore}));
         }},
        {"flags given",
         {{"vat_enabled", false}, {"allow_negative_stock", false}, {"chart_seeded", true}},
         [](const auto& s) {
             EXPECT_TRUE(!s.vatEnabled && !s.allowNegativeStock && s.chartSeeded);
         }},
        {"null flags default",
         {{"vat_enabled", nullptr}, {"allow_negative_stock", nullptr}},
         [](const auto& s) { EXPECT_TRUE(s.vatEnabled && s.allowNegativeStock); }},
        {"seller name",
         {{"seller_name", "فروشگاه"}},
         [](const auto& s) { EXPECT_EQ(s.sellerName, QStringLiteral("فروشگاه")); }},
        {"fiscal year date",
         {{"fiscal_year_start_date", "2025-03-21"}, {"completed", true}},
         [](const auto&) {}},
        {"treasury accounts",
         {{"treasury_accounts",
           {{{"id", 4}, {"type", "bank"}, {"name", "ملت"}, {"account_id", 40}, {"is_active", true}},
            {{"id", 5},
             {"type", "safe"},
             {"name", "x"},
             {"account_id", 50},
             {"is_active", false}}}}},
         [](const auto& s) {
             // A failed ASSERT leaves this lambda only, which is enough to keep the indexing below
             // from running on a shorter list.
             ASSERT_EQ(s.treasuryAccounts.size(), 2u);
             EXPECT_EQ(s.treasuryAccounts[0].type, TreasuryAccountType::bank);
             EXPECT_EQ(s.treasuryAccounts[0].accountId, 40);
             // "safe" is no known type, yet the account stays in the list, marked as unknown.
             EXPECT_EQ(s.treasuryAccounts[1].type, TreasuryAccountType::unknown);
         }},
    };
    for (const Case& c : cases) {
        Json data = minimalData();
        // update() replaces keys that are already there, so chart_seeded from a case wins over the
        // base value.
        data.update(c.extra);
        const auto outcome = read(data);
        ASSERT_TRUE(outcome.value) << c.name;
        SCOPED_TRACE(c.name);
        c.check(*outcome.value);
    }
}

// These fields have no fallback for a wrong type, so one of them makes the whole answer invalid.
// vat_enabled shows the limit: null takes the default, but the text "true" is refused.
TEST_F(BusinessSetupRepositoryTest, AnAnswerOfTheWrongShapeIsInvalid)
{
    // Written as raw text, because some of the bodies lack the envelope or are no JSON at all.
    const std::vector<std::pair<const char*, std::string>> bodies{
        {"chart_seeded missing", R"({"data":{"completed":false}})"},
        {"chart_seeded not a boolean", R"({"data":{"chart_seeded":"no","completed":false}})"},
        {"completed missing", R"({"data":{"chart_seeded":true}})"},
        {"completed not a boolean", R"({"data":{"chart_seeded":true,"completed":1}})"},
        {"category not a text",
         R"({"data":{"chart_seeded":true,"completed":true,"categories":[3]}})"},
        {"categories not a list",
         R"({"data":{"chart_seeded":true,"completed":true,"categories":"supermarket"}})"},
        {"vat flag not a boolean",
         R"({"data":{"chart_seeded":true,"completed":true,"vat_enabled":"true"}})"},
        {"seller name not a text",
         R"({"data":{"chart_seeded":true,"completed":true,"seller_name":7}})"},
        {"treasury account without its ledger account",
         R"({"data":{"chart_seeded":true,"completed":true,"treasury_accounts":[{"id":1,"type":"cash","name":"c","is_active":true}]}})"},
        {"fiscal date not a text",
         R"({"data":{"chart_seeded":true,"completed":true,"fiscal_year_start_date":20250321}})"},
        {"data not an object", R"({"data":[]})"},
        {"no data", R"({"chart_seeded":true,"completed":true})"},
        {"no body", ""},
    };
    for (const auto& [name, body] : bodies) {
        // The status is 200 each time, so it is the content alone that gets refused.
        server.enqueue(TestResponse(200, body));
        EXPECT_EQ(settle(clock, repository()->getSetup()).onboardingMessage(),
                  invalidResponseText())
            << name;
    }
}

// The value has the right type but is no date in the expected form. It surfaces as
// MalformedAnswer, whereas the number 20250321 in the test above ends in the invalid-response
// message.
TEST_F(BusinessSetupRepositoryTest, AFiscalYearDateThatIsNoDatePassesUnchanged)
{
    Json data = minimalData();
    data["fiscal_year_start_date"] = "1403/01/01";
    const auto outcome = read(data);
    ASSERT_TRUE(outcome.error);
    // The outcome keeps a std::exception_ptr, whose type can be checked only by throwing it again.
    EXPECT_THROW(std::rethrow_exception(outcome.error), MalformedAnswer);
}

// The first field error in body order is shown, ahead of `message`. In the first case
// vat_rate_percent comes before "a", so sorting the keys would show "b" instead.
TEST_F(BusinessSetupRepositoryTest, FailedRequestsCarryTheMessageToShow)
{
    struct Case
    {
        const char* name;
        TestResponse answer;
        QString message;
    };
    const std::vector<Case> cases{
        {"field errors in body order",
         TestResponse(422,
                      R"({"message":"m","errors":{"vat_rate_percent":["نرخ نامعتبر"],"a":["b"]}})"),
         QStringLiteral("نرخ نامعتبر")},
        {"message only", TestResponse(403, R"({"message":"قبلاً انجام شده"})"),
         QStringLiteral("قبلاً انجام شده")},
        {"not json", TestResponse(500, "<h1>500</h1>", "text/html"), genericFallbackText()},
    };
    for (const Case& c : cases) {
        server.enqueue(c.answer);
        EXPECT_EQ(settle(clock, repository()->getSetup()).onboardingMessage(), c.message) << c.name;
        // Each call uses up one queued answer, so the same one is queued again for apply().
        server.enqueue(c.answer);
        BusinessSetupSubmission submission;
        submission.vatRatePercent = 9;
        EXPECT_EQ(
            settle(clock, testing::finished(repository()->apply(submission))).onboardingMessage(),
            c.message)
            << c.name;
    }
}

TEST_F(BusinessSetupRepositoryTest, NoAnswerGivesTheConnectionText)
{
    // Replaces the container with one whose address gives no answer, so nothing needs to be
    // queued.
    container = makeContainer(testing::deadBaseUrl());
    EXPECT_EQ(settle(clock, repository()->getSetup()).onboardingMessage(),
              connectionFallbackText());
    // Reading and sending end in the same connection text, which is kept apart from the generic
    // text used for an unreadable error page.
    EXPECT_EQ(
        settle(clock, testing::finished(repository()->apply(BusinessSetupSubmission::skipping())))
            .onboardingMessage(),
        connectionFallbackText());
}

TEST_F(BusinessSetupRepositoryTest, SkippingSendsSkipAlone)
{
    // The full text is compared, so unset answers must not travel along with skip, not even as
    // null.
    EXPECT_EQ(sent(BusinessSetupSubmission::skipping()).dump(), R"({"skip":true})");
}

TEST_F(BusinessSetupRepositoryTest, SubmissionSendsTheSetAnswersInOrder)
{
    BusinessSetupSubmission full;
    full.businessCategory = BusinessCategory::gameStore;
    full.sellerName = QStringLiteral("گیم‌شاپ");
    full.vatEnabled = false;
    full.vatRatePercent = 9.5;
    full.currencyDisplayUnit = CurrencyUnit::rial;
    full.allowNegativeStock = false;
    NewTreasuryAccount bank;
    bank.type = TreasuryAccountType::bank;
    bank.name = QStringLiteral("حساب جاری");
    bank.bankName = QStringLiteral("ملت");
    // The largest signed 64-bit value. A detour through a double would round it to
    // 9223372036854775808 and fail the comparison.
    bank.openingBalance = 9'223'372'036'854'775'807;
    // The type is not set here, and the expected text shows that it defaults to cash. The missing
    // bank name and opening balance leave no keys behind.
    NewTreasuryAccount cash;
    cash.name = QStringLiteral("صندوق");
    full.newTreasuryAccounts = {bank, cash};

    EXPECT_EQ(
        sent(full).dump(),
        R"({"business_category":"game_store","seller_name":"گیم‌شاپ","vat_enabled":false,)"
        R"("vat_rate_percent":9.5,"currency_display_unit":"rial","allow_negative_stock":false,)"
        R"("treasury_accounts":[{"type":"bank","name":"حساب جاری","bank_name":"ملت",)"
        R"("opening_balance":9223372036854775807},{"type":"cash","name":"صندوق"}]})");

    // Unset answers are absent, never null; no accounts, no key.
    BusinessSetupSubmission some;
    // Both values equal the defaults used when reading, yet they are sent: what counts is that an
    // answer was set, not that it differs.
    some.vatEnabled = true;
    some.currencyDisplayUnit = CurrencyUnit::toman;
    EXPECT_EQ(sent(some).dump(), R"({"vat_enabled":true,"currency_display_unit":"toman"})");
    EXPECT_EQ(sent(BusinessSetupSubmission()).dump(), "{}");
}

TEST_F(BusinessSetupRepositoryTest, AGivenKeyTravelsWithEverySendAndNoneGetsAFreshOne)
{
    // Sends one skipping submission and returns the key its request carried, so each call stands
    // for a separate send.
    const auto keyOf = [this](std::optional<QString> key) {
        server.enqueue(TestResponse(200, "{}"));
        const auto outcome = settle(clock, testing::finished(repository()->apply(
                                               BusinessSetupSubmission::skipping(), key)));
        EXPECT_TRUE(outcome.value);
        return server.requests().back().header("Idempotency-Key");
    };
    const QString given = QStringLiteral("0123456789abcdef");
    EXPECT_EQ(keyOf(given), given.toStdString());
    EXPECT_EQ(keyOf(given), given.toStdString()) << "the same key on a repeat";
    const std::string fresh = keyOf(std::nullopt);
    // A generated key is checked for its length and for being new, since its characters cannot be
    // known beforehand.
    EXPECT_EQ(fresh.size(), 16u);
    EXPECT_NE(fresh, given.toStdString());
    // Compared with the previous generated key, so one made once and then reused would fail.
    EXPECT_NE(keyOf(std::nullopt), fresh);
}

TEST_F(BusinessSetupRepositoryTest, TheDataEntryReadsAfreshForEveryVisit)
{
    // A handler instead of queued answers, so each read gets a valid reply however many there are.
    server.setHandler([](const TestRequest&) { return answerWith(minimalData()); });
    {
        // Lives to the end of this block, which stands for one visit. Its end leaves the provider
        // without a listener.
        Subscription visit = container->listen(businessSetupDataProvider, [](auto&&...) {});
        ASSERT_TRUE(testing::driveUntil(
            [&] { return container->read(businessSetupDataProvider).hasValue(); }));
    }
    // The unused entry is dropped by way of the event loop, so events have to run before its
    // absence can be checked.
    testing::processEvents();
    EXPECT_FALSE(container->exists(businessSetupDataProvider));
    // Kept in a variable so that the provider stays in use while the second read is under way.
    Subscription again = container->listen(businessSetupDataProvider, [](auto&&...) {});
    // A second request shows that the new visit asked the server again and did not reuse the first
    // visit's data.
    ASSERT_TRUE(testing::driveUntil([&] { return server.requestCount() == 2; }));
}

} // namespace
} // namespace orvane

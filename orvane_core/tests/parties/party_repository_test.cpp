/*
 * Checks the party repository from both ends: the exact request each operation sends, and the
 * value or exception each kind of answer becomes. Answers are queued on a test server before a
 * call, syncAwait() runs the task to its end, and the recorded request or the result is then
 * compared. Failed statuses become an InvoicingException, or a PartyValidationException when a 422
 * carries field errors. An answer that succeeds but has the wrong shape surfaces as
 * MalformedAnswer, except for insights, where most such answers become the generic message.
 */
#include "api/json_read.h"
#include "foundation/invoicing_exception.h"
#include "parties/models/party_draft.h"
#include "parties/models/party_filters.h"
#include "parties/parties_providers.h"
#include "parties/party_repository.h"
#include "support/general_client_fixture.h"

#include <functional>
#include <stdexcept>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::status;
using testing::syncAwait;
using testing::TestResponse;

// Expected where an answer gives no usable message of its own. Compared letter by letter, so a
// change of wording in the repository has to be made here too.
const QString kPartyGenericText = QStringLiteral(
    "خطای غیرمنتظره‌ای رخ داد. لطفاً دوباره تلاش کنید.");
const QString kPartyConnectionText = QStringLiteral(
    "اتصال به سرور برقرار نشد. اینترنت را بررسی کنید و دوباره تلاش کنید؛ اطلاعاتی که "
    "وارد کرده‌اید سر جایش می‌ماند.");

// Holds the required keys and a balance. Several tests rely on id 5 and the balance of 1200.
constexpr const char* kPartyJson =
    R"({"id":5,"type":"customer","name":"آفتاب","is_active":true,"outstanding_balance":1200})";

std::string partyAnswer(const char* party = kPartyJson)
{
    return std::string(R"({"data":)") + party + "}";
}

// The two parties are the same whatever page is asked for; only the page numbers in `meta` change,
// which is what hasMore is worked out from.
std::string partyListAnswer(int currentPage, int lastPage)
{
    return R"({"data":[)" + std::string(kPartyJson) +
           R"(,{"id":9,"type":"supplier","name":"البرز","is_active":false}],)" +
           R"("meta":{"current_page":)" + std::to_string(currentPage) + R"(,"last_page":)" +
           std::to_string(lastPage) + "}}";
}

// The opening balance has a fraction, which reads as 1000. Each row has one side only, and page 1
// of 2 means there is more.
constexpr const char* kStatementAnswer =
    R"({"data":{"opening_balance":1000.9,"closing_balance":-500,)"
    R"("rows":[{"date":"2024-03-20","debit":1500},{"date":"2024-03-21","credit":3000}]},)"
    R"("meta":{"current_page":1,"last_page":2}})";

class PartyRepositoryTest : public testing::GeneralClientFixture
{
protected:
    // Reads the provider on each call and keeps no copy, so a test gets the repository that is
    // current at that moment.
    PartyRepository& repository() { return *container->read(partyRepositoryProvider); }

    // Sets four fields and leaves the rest empty, so the saved body shows how unset fields are
    // written.
    PartyDraft draft() const
    {
        PartyDraft d;
        d.type = PartyType::both;
        d.name = QStringLiteral("کاوه");
        d.phone = QStringLiteral("0912");
        d.creditLimit = 2000000;
        return d;
    }

    // The exception a task ends with, when it is an InvoicingException.
    template<typename T> std::exception_ptr failureOf(QCoro::Task<T> task)
    {
        try {
            syncAwait(std::move(task));
        } catch (const InvoicingException&) {
            // Caught by its base class but kept as the original object, so a caller that throws it
            // again can still tell a PartyValidationException from a plain one. Other exception
            // types pass through and fail the test.
            return std::current_exception();
        }
        // Reached when the task succeeds. The null returned after it makes the caller's
        // ASSERT_TRUE stop the test.
        ADD_FAILURE() << "no InvoicingException";
        return nullptr;
    }
};

TEST_F(PartyRepositoryTest, EachOperationSendsItsRequest)
{
    // Plus, ampersand and equals have a meaning inside a query, and the outer spaces would be lost
    // by trimming. Sent correctly, the text becomes %20a%2Bb%26c%3Dd%20.
    const QString plusAndSpaces = QStringLiteral(" a+b&c=d ");
    PartyFilters typed;
    typed.type = PartyType::customer;
    typed.query = QStringLiteral("  ali ");
    PartyFilters blank;
    blank.query = QStringLiteral("   ");
    // Has no search text of its own, so it shows where an explicit q goes when there is nothing to
    // replace.
    PartyFilters sorted;
    sorted.sort = PartySort::balance;
    sorted.direction = PartySortDirection::desc;
    sorted.active = PartyActiveFilter::inactive;
    sorted.type = PartyType::supplier;

    struct Case
    {
        const char* name;
        std::function<QCoro::Task<>(PartyRepository&)> call;
        std::string answer;
        const char* method;
        const char* path;
        // Compared as raw text, so the order of the keys and the percent encoding are part of the
        // check.
        const char* rawQuery;
        const char* body; // nullptr: no body
    };
    // The operations return tasks of different types; this waits for one and drops its value, so
    // that the cases fit one function type. The task is taken by value and thus lives in the
    // coroutine itself until it is done.
    const auto drop = [](auto task) -> QCoro::Task<> { co_await std::move(task); };
    const std::string list = partyListAnswer(1, 1);
    // Two ways of leaving a value out are kept apart here. Quick add omits the phone key when
    // there is no phone, while a save writes null for the fields that are not set, because it
    // sends the whole draft. A save without an id is a POST to the list, with an id a PUT to that
    // party. Years are padded to four digits, so 987 is sent as 0987. An id is put into the path
    // as it is, even -3.
    const std::vector<Case> cases{
        {"list with no arguments", [&](auto& r) { return drop(r.listParties()); }, list, "GET",
         "/api/parties", "page=1", nullptr},
        {"an empty q is sent",
         [&](auto& r) {
             // An empty QString is still a given text and sends `q=`; std::nullopt is what leaves
             // the key out.
             return drop(r.listParties({PartyFilters{}, 1, QString(), false}));
         },
         list, "GET", "/api/parties", "q=&page=1", nullptr},
        {"a blank filter text is not",
         [&](auto& r) {
             // The filter trims its own text, and three spaces leave nothing to send.
             return drop(r.listParties({blank, 1, std::nullopt, false}));
         },
         list, "GET", "/api/parties", "page=1", nullptr},
        {"filters, page and recent",
         [&](auto& r) {
             return drop(r.listParties({sorted, 3, std::nullopt, true}));
         },
         list, "GET", "/api/parties",
         "type=supplier&is_active=0&sort=balance&direction=desc&page=3&recent=1", nullptr},
        {"q replaces the filter text where it stands, untrimmed and encoded",
         [&](auto& r) {
             // The explicit text wins over the filter's "  ali " but takes its place in the query,
             // ahead of the type.
             return drop(r.listParties({typed, 1, plusAndSpaces, false}));
         },
         list, "GET", "/api/parties", "q=%20a%2Bb%26c%3Dd%20&type=customer&page=1", nullptr},
        {"q after the filter keys when the filter has none",
         [&](auto& r) {
             // With no filter text to replace, q follows the last filter key and still comes
             // before the page.
             return drop(r.listParties({sorted, 1, QStringLiteral("x"), false}));
         },
         list, "GET", "/api/parties",
         "type=supplier&is_active=0&sort=balance&direction=desc&q=x&page=1", nullptr},
        {"search sends the text alone and unchanged",
         [&](auto& r) { return drop(r.searchParties(plusAndSpaces)); }, list, "GET", "/api/parties",
         "q=%20a%2Bb%26c%3Dd%20", nullptr},
        {"search in Persian", [&](auto& r) { return drop(r.searchParties(QStringLiteral("علی"))); },
         list, "GET", "/api/parties", "q=%D8%B9%D9%84%DB%8C", nullptr},
        {"read", [&](auto& r) { return drop(r.getParty(5)); }, partyAnswer(), "GET",
         "/api/parties/5", "", nullptr},
        {"quick add with a phone",
         [&](auto& r) {
             // The name keeps its outer spaces; the repository does not trim it.
             return drop(r.createParty(QStringLiteral(" کاوه "), PartyType::supplier,
                                       QStringLiteral("0912")));
         },
         partyAnswer(), "POST", "/api/parties", "",
         R"({"type":"supplier","name":" کاوه ","phone":"0912"})"},
        {"quick add without a phone",
         [&](auto& r) { return drop(r.createParty(QStringLiteral("کاوه"), PartyType::customer)); },
         partyAnswer(), "POST", "/api/parties", "", R"({"type":"customer","name":"کاوه"})"},
        {"save a new party", [&](auto& r) { return drop(r.saveParty(draft())); }, partyAnswer(),
         "POST", "/api/parties", "",
         R"({"type":"both","name":"کاوه","national_id":null,"economic_code":null,)"
         R"("postal_code":null,"person_kind":null,"phone":"0912","address":null,)"
         R"("credit_limit":2000000})"},
        {"save an existing party", [&](auto& r) { return drop(r.saveParty(draft(), 77)); },
         partyAnswer(), "PUT", "/api/parties/77", "",
         R"({"type":"both","name":"کاوه","national_id":null,"economic_code":null,)"
         R"("postal_code":null,"person_kind":null,"phone":"0912","address":null,)"
         R"("credit_limit":2000000})"},
        {"activate", [&](auto& r) { return drop(r.setPartyActive(5, true)); }, partyAnswer(),
         "POST", "/api/parties/5/activate", "", nullptr},
        {"deactivate", [&](auto& r) { return drop(r.setPartyActive(5, false)); }, partyAnswer(),
         "POST", "/api/parties/5/deactivate", "", nullptr},
        {"delete", [&](auto& r) { return r.deleteParty(-3); }, "", "DELETE", "/api/parties/-3", "",
         nullptr},
        {"insights",
         [&](auto& r) { return drop(r.getInsights(5, PartyInsightsPeriod::fiscalYear)); },
         R"({"data":{}})", "GET", "/api/parties/5/insights", "period=fiscal_year", nullptr},
        {"insights of the last week",
         [&](auto& r) { return drop(r.getInsights(5, PartyInsightsPeriod::sevenDays)); },
         R"({"data":{}})", "GET", "/api/parties/5/insights", "period=7d", nullptr},
        {"statement page 1", [&](auto& r) { return drop(r.getStatement(5)); }, kStatementAnswer,
         "GET", "/api/parties/5/statement", "page=1", nullptr},
        {"statement between two dates",
         [&](auto& r) { return drop(r.getStatement(5, QDate(2024, 3, 20), QDate(2025, 1, 5), 2)); },
         kStatementAnswer, "GET", "/api/parties/5/statement",
         "from=2024-03-20&to=2025-01-05&page=2", nullptr},
        {"statement up to a date",
         [&](auto& r) { return drop(r.getStatement(5, std::nullopt, QDate(987, 1, 5))); },
         kStatementAnswer, "GET", "/api/parties/5/statement", "to=0987-01-05&page=1", nullptr},
    };

    for (const Case& c : cases) {
        // The answer has to be queued before the call, because syncAwait() does not return until
        // the call has its answer.
        server.enqueue(status(200, c.answer));
        syncAwait(c.call(repository()));
        const auto requests = server.requests();
        ASSERT_FALSE(requests.empty()) << c.name;
        // The server also keeps the requests of earlier cases, so the last one belongs to this
        // case. The reference points into the local copy above, which has to outlive it.
        const testing::TestRequest& sent = requests.back();
        EXPECT_EQ(sent.method, c.method) << c.name;
        EXPECT_EQ(sent.path, c.path) << c.name;
        EXPECT_EQ(sent.rawQuery, c.rawQuery) << c.name;
        if (c.body)
            EXPECT_EQ(sent.body, c.body) << c.name;
        else
            EXPECT_EQ(sent.body, "") << c.name;
        // Every write carries the key the client's chain adds.
        EXPECT_EQ(sent.hasHeader("Idempotency-Key"), std::string(c.method) != "GET") << c.name;
    }
}

TEST_F(PartyRepositoryTest, AnswersAreReadIntoTheirValues)
{
    const struct
    {
        int current, last;
        bool hasMore;
    } pages[] = {{1, 3, true}, {3, 3, false}, {4, 3, false}, {1, 1, false}};
    // There is more only while the current page is below the last. Page 4 of 3 can come up when
    // parties are deleted between two loads, and it must count as the end.
    for (const auto& p : pages) {
        server.enqueue(status(200, partyListAnswer(p.current, p.last)));
        const PartyPage page = syncAwait(repository().listParties());
        ASSERT_EQ(page.data.size(), 2u);
        EXPECT_EQ(page.data[0].id, 5);
        EXPECT_EQ(page.data[1].id, 9);
        EXPECT_EQ(page.data[1].type, PartyType::supplier);
        EXPECT_EQ(page.hasMore, p.hasMore) << p.current << "/" << p.last;
    }

    // A search answer has no `meta`, and none is needed, unlike for the list.
    server.enqueue(status(200, R"({"data":[]})"));
    EXPECT_TRUE(syncAwait(repository().searchParties(QStringLiteral("x"))).empty());

    server.enqueue(status(200, partyAnswer()));
    const Party party = syncAwait(repository().getParty(5));
    EXPECT_EQ(party.name, QStringLiteral("آفتاب"));
    EXPECT_EQ(party.outstandingBalance, 1200);

    server.enqueue(status(200, kStatementAnswer));
    const PartyStatementPage statement = syncAwait(repository().getStatement(5));
    EXPECT_EQ(statement.openingBalance, 1000);
    EXPECT_EQ(statement.closingBalance, -500);
    ASSERT_EQ(statement.rows.size(), 2u);
    EXPECT_EQ(statement.rows[0].debit, 1500);
    EXPECT_EQ(statement.rows[1].credit, 3000);
    EXPECT_TRUE(statement.hasMore);

    // Balances that are not sent read as the defaults, and page 2 of 2 means nothing more, so the
    // result equals an empty page.
    server.enqueue(status(200, R"({"data":{"rows":[]},"meta":{"current_page":2,"last_page":2}})"));
    EXPECT_EQ(syncAwait(repository().getStatement(5)), PartyStatementPage{});

    // Insights are read more loosely than a party: a limit sent as the text "500" becomes 500,
    // while a party with a text as its credit limit is refused.
    server.enqueue(status(200, R"({"data":{"access":"limited","credit":{"limit":"500"}}})"));
    const PartyInsights insights = syncAwait(repository().getInsights(5, PartyInsightsPeriod::all));
    EXPECT_TRUE(insights.limitedAccess);
    EXPECT_EQ(insights.credit.limit, 500);

    // A delete does not read what comes back.
    for (const TestResponse& answer :
         {status(204, ""), TestResponse(200, "<html>ok</html>", "text/html"),
          status(200, R"({"data":null})")}) {
        // The status alone decides. Neither an empty body, nor HTML, nor null data may turn a
        // finished delete into an error.
        server.enqueue(answer);
        EXPECT_NO_THROW(syncAwait(repository().deleteParty(5)));
    }
}

TEST_F(PartyRepositoryTest, SaveReadsTheWarningsWhenThereAreAny)
{
    const std::string party = kPartyJson;
    // A `meta` or `warnings` of the wrong kind counts as no warnings, since the party has been
    // saved by then and must still be returned. Inside a warning, ids are picked one by one: from
    // 3, "7", "x" and null, 3 and 7 remain, the text "7" being read as a number.
    const struct
    {
        const char* name;
        std::string answer;
        std::vector<PartyWarning> warnings;
    } cases[] = {
        {"no meta", partyAnswer(), {}},
        {"meta that is not an object", R"({"data":)" + party + R"(,"meta":[1]})", {}},
        {"warnings that are not a list",
         R"({"data":)" + party + R"(,"meta":{"warnings":{"message":"x"}}})",
         {}},
        {"null warnings", R"({"data":)" + party + R"(,"meta":{"warnings":null}})", {}},
        {"two warnings in order",
         R"({"data":)" + party +
             R"(,"meta":{"warnings":[{"field":"phone","message":"هم‌شماره","party_ids":[3,"7","x",null]},)"
             R"({"message":"هم‌نام","party_ids":[]}]}})",
         {{QStringLiteral("هم‌شماره"), {3, 7}}, {QStringLiteral("هم‌نام"), {}}}},
    };
    // Built by the same reader the repository's answer goes through, so this test judges the
    // warnings and leaves the party's fields to the model tests.
    const Party expectedParty = Party::fromJson(Json::parse(kPartyJson));
    for (const auto& c : cases) {
        server.enqueue(status(201, c.answer));
        const PartySaveResult result = syncAwait(repository().saveParty(draft(), std::nullopt));
        EXPECT_EQ(result, (PartySaveResult{expectedParty, c.warnings})) << c.name;
    }
}

TEST_F(PartyRepositoryTest, FailuresMapToTheAreaErrors)
{
    using FieldErrors = PartyValidationException::FieldErrors;
    // The errors form a list and not a map, so their order takes part in the comparison.
    const auto fields = [](std::initializer_list<std::pair<const char*, const char*>> list) {
        FieldErrors errors;
        for (const auto& [field, message] : list)
            errors.emplace_back(QString::fromUtf8(field), QString::fromUtf8(message));
        return errors;
    };
    // A validation error needs both status 422 and an `errors` object; a list of errors or a
    // status of 400 gives a plain exception. For each field the first message counts. A field
    // whose value is no list, or an empty one, is dropped, and if that drops them all the
    // exception is still a validation error with no fields. First messages that are not text are
    // written as JSON, so 5 becomes "5" and null becomes "null". Fields stay in the order sent: z,
    // a, n, t.
    const struct
    {
        const char* name;
        TestResponse answer;
        QString message;
        std::optional<FieldErrors> fieldErrors; // nothing: a plain InvoicingException
    } cases[] = {
        {"422 with field errors",
         status(422, R"({"message":"نام الزامی است.","errors":{"name":["نام الزامی است.","دوم"],)"
                     R"("phone":[]}})"),
         QStringLiteral("نام الزامی است."), fields({{"name", "نام الزامی است."}})},
        {"422 without errors", status(422, R"({"message":"نامعتبر"})"), QStringLiteral("نامعتبر"),
         std::nullopt},
        {"422 with errors as a list", status(422, R"({"message":"m","errors":[["x"]]})"),
         QStringLiteral("m"), std::nullopt},
        {"422 with errors but no message", status(422, R"({"errors":{"phone":["تکراری"]}})"),
         kPartyGenericText, fields({{"phone", "تکراری"}})},
        {"422 whose errors all drop out",
         status(422, R"({"message":"m","errors":{"a":"text","b":[],"c":null}})"),
         QStringLiteral("m"), FieldErrors{}},
        {"422 with odd first messages",
         status(422,
                R"({"message":"m","errors":{"z":[5,"x"],"a":[{"k":1}],"n":[null],"t":[true]}})"),
         QStringLiteral("m"),
         fields({{"z", "5"}, {"a", R"({"k":1})"}, {"n", "null"}, {"t", "true"}})},
        {"another status with errors", status(400, R"({"message":"بد","errors":{"name":["x"]}})"),
         QStringLiteral("بد"), std::nullopt},
        {"a message that is not a text", status(422, R"({"message":["m"],"errors":{}})"),
         kPartyGenericText, FieldErrors{}},
        {"a body that is not JSON", TestResponse(500, "<html>oops</html>", "text/html"),
         kPartyGenericText, std::nullopt},
        {"an empty body", status(500, ""), kPartyGenericText, std::nullopt},
        {"a refusal with its reason",
         status(403, R"({"message":"این طرف‌حساب فاکتور دارد."})"),
         QStringLiteral("این طرف‌حساب فاکتور دارد."), std::nullopt},
    };

    // The same answers go through saving, creating, deleting and listing, so an operation that
    // maps its failures differently from the others is caught.
    const std::vector<std::pair<const char*, std::function<std::exception_ptr()>>> operations{
        {"save", [&] { return failureOf(repository().saveParty(draft(), 4)); }},
        {"create",
         [&] {
             return failureOf(repository().createParty(QStringLiteral("x"), PartyType::customer));
         }},
        {"delete", [&] { return failureOf(repository().deleteParty(4)); }},
        {"list", [&] { return failureOf(repository().listParties()); }},
    };
    for (const auto& c : cases) {
        for (const auto& [operation, run] : operations) {
            // One answer is used up by one call, so it is queued again for each operation.
            server.enqueue(c.answer);
            const std::exception_ptr failure = run();
            ASSERT_TRUE(failure) << c.name << " / " << operation;
            // The validation handler has to come first: it is the derived type, and the base
            // handler would otherwise take both. Each handler also checks that the case expected
            // its type, before the optional errors are dereferenced.
            try {
                std::rethrow_exception(failure);
            } catch (const PartyValidationException& error) {
                ASSERT_TRUE(c.fieldErrors) << c.name << " / " << operation;
                EXPECT_EQ(error.message(), c.message) << c.name << " / " << operation;
                EXPECT_EQ(error.fieldErrors(), *c.fieldErrors) << c.name << " / " << operation;
            } catch (const InvoicingException& error) {
                EXPECT_FALSE(c.fieldErrors) << c.name << " / " << operation;
                EXPECT_EQ(error.message(), c.message) << c.name << " / " << operation;
            }
        }
    }

    // Two fields are sent so that the lookup by name is tested: asking for phone has to give "b"
    // and not the first error. A field without an error gives an empty optional.
    server.enqueue(status(422, R"({"message":"m","errors":{"name":["a"],"phone":["b"]}})"));
    try {
        syncAwait(repository().saveParty(draft()));
        ADD_FAILURE() << "no error";
    } catch (const PartyValidationException& error) {
        EXPECT_EQ(error.fieldError(QStringLiteral("phone")), QStringLiteral("b"));
        EXPECT_EQ(error.fieldError(QStringLiteral("address")), std::nullopt);
    }
}

// The save is handed over as a function and not as a started task, so the helper can begin it when
// it is ready. The text expected here differs from the generic one, because the user can act on a
// lost connection.
TEST_F(PartyRepositoryTest, NoAnswerGivesTheConnectionText)
{
    // The chain tries twice more on the fake clock before it reports the connection.
    EXPECT_EQ(messageWhenNobodyAnswers<InvoicingException>(
                  [&] { return repository().saveParty(draft()); }),
              kPartyConnectionText);
}

TEST_F(PartyRepositoryTest, AnswersOfTheWrongShapeAreNotAreaErrors)
{
    const struct
    {
        const char* name;
        // Each case is a coroutine lambda, and what it captures lives in the lambda and not in the
        // running coroutine. The array keeps the lambdas alive until syncAwait() has finished,
        // which those that capture `this` depend on.
        std::function<QCoro::Task<>(PartyRepository&)> call;
        const char* answer;
    } cases[] = {
        {"read without data", [](auto& r) -> QCoro::Task<> { co_await r.getParty(5); },
         R"({"party":{}})"},
        {"read of a party without id", [](auto& r) -> QCoro::Task<> { co_await r.getParty(5); },
         R"({"data":{"type":"customer","name":"x","is_active":true}})"},
        {"list without meta", [](auto& r) -> QCoro::Task<> { co_await r.listParties(); },
         R"({"data":[]})"},
        {"list with a text page", [](auto& r) -> QCoro::Task<> { co_await r.listParties(); },
         R"({"data":[],"meta":{"current_page":"1","last_page":2}})"},
        {"list whose data is an object", [](auto& r) -> QCoro::Task<> { co_await r.listParties(); },
         R"({"data":{},"meta":{"current_page":1,"last_page":1}})"},
        {"search without data",
         [](auto& r) -> QCoro::Task<> { co_await r.searchParties(QStringLiteral("x")); }, R"([])"},
        {"save answer without data",
         [this](auto& r) -> QCoro::Task<> { co_await r.saveParty(draft()); }, R"({})"},
        {"save with a warning of the wrong shape",
         [this](auto& r) -> QCoro::Task<> { co_await r.saveParty(draft()); },
         R"({"data":{"id":1,"type":"both","name":"x","is_active":true},)"
         R"("meta":{"warnings":[{"message":7}]}})"},
        {"statement without rows", [](auto& r) -> QCoro::Task<> { co_await r.getStatement(5); },
         R"({"data":{},"meta":{"current_page":1,"last_page":1}})"},
        {"statement with a text balance",
         [](auto& r) -> QCoro::Task<> { co_await r.getStatement(5); },
         R"({"data":{"opening_balance":"5","rows":[]},"meta":{"current_page":1,"last_page":1}})"},
    };
    for (const auto& c : cases) {
        // With status 200 the mapping of failed requests plays no part; only the shape of the body
        // can make the call fail.
        server.enqueue(status(200, c.answer));
        EXPECT_THROW(syncAwait(c.call(repository())), MalformedAnswer) << c.name;
    }

    // A statement row with a date that does not read is a format failure.
    server.enqueue(status(200, R"({"data":{"rows":[{"date":"soon"}]},)"
                               R"("meta":{"current_page":1,"last_page":1}})"));
    EXPECT_THROW(syncAwait(repository().getStatement(5)), MalformedAnswer);
}

TEST_F(PartyRepositoryTest, UnreadableInsightsGiveTheGenericMessage)
{
    // Unlike the other reads, insights turn a wrong shape into the area's own exception, so a
    // caller can show its message directly. The answers range from no data at all to one wrong
    // value deep inside.
    for (const char* answer :
         {R"({})", R"({"data":{"is_customer":"yes"}})", R"({"data":{"top_products":[{"name":1}]}})",
          R"([])", R"({"data":{"purchases":{"total":1}}})"}) {
        server.enqueue(status(200, answer));
        try {
            syncAwait(repository().getInsights(5, PartyInsightsPeriod::month));
            // Reached only when the answer was read without an exception.
            ADD_FAILURE() << "read " << answer;
        } catch (const PartyValidationException&) {
            ADD_FAILURE() << "validation error for " << answer;
        } catch (const InvoicingException& error) {
            EXPECT_EQ(error.message(), kPartyGenericText) << answer;
        }
    }
    // An unreadable date is not turned into the area's error.
    server.enqueue(status(200, R"({"data":{"relationship":{"first_date":"someday"}}})"));
    // The one exception to the rule above: the date failure keeps its type, so a caller that
    // catches only InvoicingException will not see it.
    EXPECT_THROW(syncAwait(repository().getInsights(5, PartyInsightsPeriod::month)),
                 MalformedAnswer);
    // Failed requests map as everywhere else.
    server.enqueue(status(403, R"({"message":"دسترسی ندارید"})"));
    // A refused request keeps the server's message; the generic text is just for bodies that
    // cannot be read.
    try {
        syncAwait(repository().getInsights(5, PartyInsightsPeriod::month));
        ADD_FAILURE() << "no error";
    } catch (const InvoicingException& error) {
        EXPECT_EQ(error.message(), QStringLiteral("دسترسی ندارید"));
    }
}

TEST_F(PartyRepositoryTest, TheRepositoryFollowsTheGeneralClient)
{
    // Repeated reads share one repository until the client's provider is invalidated, and the next
    // read then builds another. A repository kept from before is not replaced in the hands of its
    // holder, so code should read the provider again after such a change.
    const auto first = container->read(partyRepositoryProvider);
    EXPECT_EQ(container->read(partyRepositoryProvider), first);
    container->invalidate(generalApiClientProvider);
    EXPECT_NE(container->read(partyRepositoryProvider), first);
}

} // namespace
} // namespace orvane

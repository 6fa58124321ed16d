// The buyer's writes on connections and received invoices, the strict reading of one received
// invoice, and the review of its lines: suggestions filled in one after the other, the user's own
// choice kept against a late suggestion, and the product search showing only its latest answer.

#include "api/api_providers.h"
#include "auth/auth_controller.h"
#include "connected_business/connected_business_actions.h"
#include "connected_business/connected_business_providers.h"
#include "connected_business/connected_business_repository.h"
#include "connected_business/received_invoice_review.h"
#include "foundation/foundation_providers.h"
#include "platform/storage/preferences_store.h"
#include "platform/ui/detached.h"
#include "support/answer_gate.h"
#include "support/session_fixture.h"

#include <algorithm>
#include <vector>

namespace orvane::received_review_test {
namespace {

using testing::driveUntil;
using testing::processEvents;
using testing::syncAwait;
using testing::TestRequest;
using testing::TestResponse;

// The name is pasted in unescaped, so a quote or backslash in it would break the JSON. Id and name
// vary; the other fields are the same for every product.
std::string productJson(qint64 id, const std::string& name)
{
    return R"({"id":)" + std::to_string(id) + R"(,"type":"goods","name":")" + name +
           R"(","unit":"عدد","sale_price":1000,"is_tax_exempt":false,"is_active":true})";
}

// Wraps one product in the data envelope of a single-product answer. The search test builds its
// list answer from productJson itself.
std::string productAnswer(qint64 id, const std::string& name)
{
    return R"({"data":)" + productJson(id, name) + "}";
}

// Sets the id and name and leaves the other fields at their defaults, which is enough here because
// the checks on choices compare ids.
Product product(qint64 id, const QString& name)
{
    Product p;
    p.id = id;
    p.name = name;
    return p;
}

// Gives each test its own test server, container and preferences, so no choice, request count or
// interceptor carries over from one test to the next.
class ReceivedReviewTest : public testing::SessionFixture
{
protected:
    ReceivedReviewTest()
    {
        // Member initialisers run before the constructor body, so preferences already exists here
        // although it is declared further down.
        container =
            makeContainer(server.baseUrl(), {sharedPreferencesProvider.overrideWithValue(
                                                std::shared_ptr<PreferencesStore>(preferences))});
    }

    std::shared_ptr<MemoryPreferencesStore> preferences =
        std::make_shared<MemoryPreferencesStore>();

    ConnectedBusinessRepository& repository()
    {
        return *container->read(connectedBusinessRepositoryProvider);
    }

    // Holds back traffic whose path starts with /api/products, which covers both the list and a
    // single product such as /api/products/30. Other paths pass. Call it before the code under
    // test sends anything, and use the returned gate to count what waits and to let it through.
    std::shared_ptr<testing::AnswerGate> gateProducts()
    {
        auto gate = std::make_shared<testing::AnswerGate>();
        gate->holds = [](const HttpRequest& request) {
            return request.path.startsWith(QStringLiteral("/api/products"));
        };
        container->read(generalApiClientProvider)->http().addInterceptor(gate);
        return gate;
    }

    // Keeps the lines in the order given, which the pre-fill test relies on when it expects
    // suggestions to be fetched in that order.
    static ReceivedInvoice invoiceWithLines(std::vector<ReceivedLine> lines)
    {
        ReceivedInvoice invoice;
        invoice.id = QStringLiteral("ri-1");
        invoice.status = QStringLiteral("pending");
        invoice.lines = std::move(lines);
        return invoice;
    }

    // An empty suggested id stands for a line the server had no match for, so the pre-fill has
    // nothing to fetch for it.
    static ReceivedLine line(qint64 index, std::optional<qint64> suggested)
    {
        ReceivedLine l;
        l.index = index;
        l.suggestedProductId = suggested;
        return l;
    }
};

TEST_F(ReceivedReviewTest, WritesGoToTheirPathsWithTheirBodies)
{
    // Accept and import answer with a body that import reads its id from. The remaining writes get
    // a bare 204, so decline, endIncoming and dismiss must succeed without any body.
    server.setHandler([](const TestRequest& request) {
        if (request.path.ends_with("/accept"))
            return TestResponse(200, R"({"data":{"id":"c/1","status":"active"}})");
        if (request.path.ends_with("/import"))
            return TestResponse(201, R"({"data":{"id":812}})");
        return TestResponse(204);
    });
    // The slash in the id makes the escaping visible: it has to travel as c%2F1, because a bare
    // slash would split the id into two path segments.
    syncAwait(repository().accept(QStringLiteral("c/1"), std::nullopt));
    syncAwait(repository().accept(QStringLiteral("c/1"), 44));
    syncAwait(repository().decline(QStringLiteral("c-2")));
    syncAwait(repository().endIncoming(QStringLiteral("c-3")));
    // Matched in the order 7, 2: the body keeps that order, not the lines' order.
    EXPECT_EQ(syncAwait(repository().import(QStringLiteral("ri-9"), {{7, 31}, {2, 30}})), 812);
    syncAwait(repository().dismiss(QStringLiteral("ri-10")));

    const std::vector<TestRequest> requests = server.requests();
    // An assertion rather than an expectation, because the loop below indexes the six-row table by
    // the number of requests.
    ASSERT_EQ(requests.size(), 6u);
    // Rows stand in the order of the calls above. Json() is null and differs from Json::object():
    // an accept without a party sends an empty object, not a null party_id, while decline,
    // endIncoming and dismiss give null from bodyOf.
    const struct
    {
        const char* method;
        const char* rawPath;
        Json body;
    } expected[] = {
        {"POST", "/api/connections/incoming/c%2F1/accept", Json::object()},
        {"POST", "/api/connections/incoming/c%2F1/accept", Json{{"party_id", 44}}},
        {"POST", "/api/connections/incoming/c-2/decline", Json()},
        {"DELETE", "/api/connections/incoming/c-3", Json()},
        {"POST", "/api/received-invoices/ri-9/import",
         Json::parse(R"({"lines":[{"index":7,"product_id":31},{"index":2,"product_id":30}]})")},
        {"POST", "/api/received-invoices/ri-10/dismiss", Json()},
    };
    for (std::size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(expected[i].rawPath);
        EXPECT_EQ(requests[i].method, expected[i].method);
        EXPECT_EQ(requests[i].rawPath, expected[i].rawPath);
        EXPECT_EQ(testing::bodyOf(requests[i]), expected[i].body);
    }
}

TEST_F(ReceivedReviewTest, AReceivedInvoiceIsReadStrictly)
{
    // This answer is accepted although it is loose in three places: the invoice id is written
    // 77.0, the quantity is the text "3", and the suggestion is an explicit null, which reads as
    // no suggestion.
    server.enqueue(TestResponse(200, R"({"data":{"id":"ri-1","status":"imported",
        "seller_name":"پخش","date":"2025-05-04","total":120000,"imported_invoice_id":77.0,
        "source_change":"cancelled","lines":[{"index":1,"quantity":"3","unit_price":40000,
        "line_total":120000,"suggested_product_id":null}]}})"));
    const ReceivedInvoice invoice = syncAwait(repository().getReceived(QStringLiteral("ri-1")));
    EXPECT_EQ(invoice.importedInvoiceId, 77);
    EXPECT_EQ(invoice.sourceChange, QStringLiteral("cancelled"));
    ASSERT_EQ(invoice.lines.size(), 1u);
    EXPECT_DOUBLE_EQ(invoice.lines[0].quantity, 3);
    EXPECT_FALSE(invoice.lines[0].suggestedProductId.has_value());

    // Each answer misses one thing the reader requires, or holds it in another kind.
    const char* const refused[] = {
        R"({"data":[]})",
        R"({"data":null})",
        R"({"id":"ri-1","status":"pending","date":"2025-05-04","total":1})",
        R"({"data":{"status":"pending","date":"2025-05-04","total":1}})",
        R"({"data":{"id":1,"status":"pending","date":"2025-05-04","total":1}})",
        R"({"data":{"id":"r","date":"2025-05-04","total":1}})",
        R"({"data":{"id":"r","status":"pending","total":1}})",
        R"({"data":{"id":"r","status":"pending","date":"1403/01/01","total":1}})",
        R"({"data":{"id":"r","status":"pending","date":"2025-05-04"}})",
        R"({"data":{"id":"r","status":"pending","date":"2025-05-04","total":"1"}})",
        R"({"data":{"id":"r","status":"pending","date":"2025-05-04","total":1,"lines":{}}})",
        R"({"data":{"id":"r","status":"pending","date":"2025-05-04","total":1,"lines":[7]}})",
        R"({"data":{"id":"r","status":"pending","date":"2025-05-04","total":1,
                    "lines":[{"index":"1"}]}})",
        R"({"data":{"id":"r","status":"pending","date":"2025-05-04","total":1,
                    "lines":[{"index":1,"suggested_product_id":"5"}]}})",
        R"({"data":{"id":"r","status":"pending","date":"2025-05-04","total":1,
                    "seller_number":12}})",
        R"({"data":{"id":"r","status":"pending","date":"2025-05-04","total":1,
                    "imported_invoice_id":"77"}})",
    };
    // Each pass queues one answer and makes one request, so nothing is left over for the next
    // body. Being text is tolerated for a line's quantity above, but not for total, index or the
    // two ids here. The trace names the body, since the assertion reads the same for all of them.
    for (const char* body : refused) {
        SCOPED_TRACE(body);
        server.enqueue(TestResponse(200, body));
        EXPECT_THROW(syncAwait(repository().getReceived(QStringLiteral("r"))), MalformedAnswer);
    }
}

TEST_F(ReceivedReviewTest, SuggestionsAreFetchedOneAfterTheOtherAndAFailedOneIsSkipped)
{
    auto gate = gateProducts();
    // The prefix "/api/products/" is 14 characters long, so substr(14) of "/api/products/30"
    // leaves "30", and the answer carries the id that was asked for.
    server.setHandler([](const TestRequest& request) {
        if (request.path == "/api/products/31")
            return TestResponse(404, R"({"message":"نیست"})");
        return TestResponse(200, productAnswer(std::stoll(request.path.substr(14)), "کالا"));
    });
    ReceivedInvoiceReview review(*container, QStringLiteral("ri-1"));
    // The indexes run 5, 2, 9, 1 on purpose: fetching by position in the invoice can then be told
    // apart from fetching by sorted index.
    const ReceivedInvoice invoice =
        invoiceWithLines({line(5, 30), line(2, std::nullopt), line(9, 31), line(1, 32)});
    // Run detached because the pre-fill waits on the gate, which this same test opens below.
    // Waiting for it here would never end.
    runDetached(review.prefill(invoice));
    for (const char* next :
         {"GET /api/products/30", "GET /api/products/31", "GET /api/products/32"}) {
        // The next product is asked for only once the one before it has been let through. The 404
        // for product 31 must not end the walk, so 32 still has to follow.
        ASSERT_TRUE(driveUntil([&] { return gate->count() == 1; })) << next;
        EXPECT_EQ(gate->labels().front(), QString::fromLatin1(next)); // never two at a time
        gate->openAll();
    }
    ASSERT_TRUE(driveUntil([&] { return review.choices().size() == 2; }));
    EXPECT_EQ(review.choices()[0].first, 5);
    EXPECT_EQ(review.choices()[1].first, 1);
    EXPECT_EQ(review.choiceOf(9), nullptr);
    EXPECT_FALSE(review.canImport(invoice)); // lines 2 and 9 wait for the user

    // Matching the rest by hand enables the import; matching again keeps the line's place.
    review.choose(9, product(40, QStringLiteral("الف")));
    review.choose(2, product(41, QStringLiteral("ب")));
    review.choose(5, product(42, QStringLiteral("پ")));
    EXPECT_TRUE(review.canImport(invoice));
    std::vector<qint64> order;
    for (const auto& [index, chosen] : review.choices())
        order.push_back(index);
    // The pre-fill added 5 and then 1, the user added 9 and then 2, and the second choice for 5
    // stayed in its place.
    EXPECT_EQ(order, (std::vector<qint64>{5, 1, 9, 2}));
    EXPECT_EQ(review.choiceOf(5)->id, 42);

    // An invoice without lines cannot be imported, even though no line is left unmatched and the
    // review still holds choices.
    EXPECT_FALSE(review.canImport(invoiceWithLines({})));
}

TEST_F(ReceivedReviewTest, ALateSuggestionNeverReplacesTheUsersChoice)
{
    auto gate = gateProducts();
    server.setHandler([](const TestRequest& request) {
        return TestResponse(200, productAnswer(std::stoll(request.path.substr(14)), "پیشنهاد"));
    });
    ReceivedInvoiceReview review(*container, QStringLiteral("ri-1"));
    runDetached(review.prefill(invoiceWithLines({line(1, 30), line(2, 31)})));
    ASSERT_TRUE(driveUntil([&] { return gate->count() == 1; }));

    // The user picks for line 1 while its suggestion is still on its way.
    review.choose(1, product(99, QStringLiteral("انتخاب من")));
    gate->openAll();
    ASSERT_TRUE(driveUntil([&] { return gate->count() == 1; }));
    gate->openAll();
    ASSERT_TRUE(driveUntil([&] { return review.choices().size() == 2; }));
    processEvents();
    EXPECT_EQ(review.choiceOf(1)->id, 99);
    EXPECT_EQ(review.choiceOf(2)->id, 31);

    // The pre-fill runs once per review.
    const int asked = server.requestCount();
    // The second call brings a line the first one did not have, so a pre-fill that ran again would
    // have had a new product to fetch.
    runDetached(review.prefill(invoiceWithLines({line(3, 32)})));
    processEvents();
    EXPECT_EQ(server.requestCount(), asked);
}

TEST_F(ReceivedReviewTest, ImportSendsTheChoicesAndReadsTheInvoiceAgain)
{
    server.setHandler([](const TestRequest& request) {
        if (request.path == "/api/received-invoices/ri-1/import")
            return TestResponse(422, R"({"message":"این فاکتور دیگر منتظر بررسی نیست."})");
        return TestResponse(200, R"({"data":{"id":"ri-1","status":"pending",
                                    "date":"2025-05-04","total":1}})");
    });
    // The subscription keeps this invoice's provider in use for the whole test. Its first read is
    // the single request waited for next, which makes the later count exact: one read and one
    // refused import give 2.
    const Subscription keep = container->listen(receivedInvoiceProvider(QStringLiteral("ri-1")),
                                                [](const auto&, const auto&) {});
    ASSERT_TRUE(driveUntil([&] { return server.requestCount() == 1; }));

    ReceivedInvoiceReview review(*container, QStringLiteral("ri-1"));
    QStringList failures;
    QObject::connect(&review, &ReceivedInvoiceReview::failed,
                     [&](const QString& message) { failures << message; });
    // The invoice served here has no lines, yet the choice is sent all the same. importChoices
    // does not depend on canImport, so a caller has to ask that question itself.
    review.choose(3, product(50, QStringLiteral("الف")));
    // A refusal comes back as an empty result plus one failed signal carrying the server's own
    // message, not as an exception. The review is no longer busy afterwards, so the import can be
    // tried again.
    EXPECT_EQ(syncAwait(review.importChoices()), std::nullopt);
    EXPECT_EQ(failures, QStringList{QStringLiteral("این فاکتور دیگر منتظر بررسی نیست.")});
    EXPECT_FALSE(review.busy());
    processEvents();
    EXPECT_EQ(server.requestCount(), 2); // a refusal reads nothing again

    // Reads now answer "imported" instead of "pending", which lets the last wait tell the second
    // read from the first.
    server.setHandler([](const TestRequest& request) {
        if (request.path == "/api/received-invoices/ri-1/import")
            return TestResponse(201, R"({"data":{"id":905}})");
        return TestResponse(200, R"({"data":{"id":"ri-1","status":"imported",
                                    "date":"2025-05-04","total":1}})");
    });
    EXPECT_EQ(syncAwait(review.importChoices()), 905);
    // The invoice's read-again may already be on its way, so the import is looked up by path.
    const std::vector<TestRequest> sent = server.requests();
    // Searching from the back finds the accepted import and not the refused one sent earlier to
    // the same path.
    const auto import = std::find_if(sent.rbegin(), sent.rend(), [](const TestRequest& request) {
        return request.path == "/api/received-invoices/ri-1/import";
    });
    ASSERT_NE(import, sent.rend());
    EXPECT_EQ(testing::bodyOf(*import), Json::parse(R"({"lines":[{"index":3,"product_id":50}]})"));
    // The provider may still hold the old pending value while it reads again, so the wait asks for
    // a settled value with the new status.
    ASSERT_TRUE(driveUntil([&] {
        const auto value = container->read(receivedInvoiceProvider(QStringLiteral("ri-1")));
        return value.hasValue() && !value.isLoading() &&
               value.value().status == QStringLiteral("imported");
    }));
}

TEST_F(ReceivedReviewTest, OnlyTheLatestSearchIsShown)
{
    // The earlier search answers last.
    server.setHandler([](const TestRequest& request) {
        // This is the percent-encoded UTF-8 of the full second text. The first search sends only
        // its first letter, so it does not match. A match also shows that the surrounding spaces
        // were trimmed, because the letter follows q= directly.
        const bool latest = request.rawQuery.find("q=%D8%B4%DB%8C%D8%B1") != std::string::npos;
        // The latest search gets product 2 at once, the earlier one product 1 after 400 ms, so the
        // answers arrive in the reverse order of the searches.
        return TestResponse(200,
                            R"({"data":[)" + productJson(latest ? 2 : 1, "x") +
                                R"(],"meta":{"current_page":1,"last_page":1}})",
                            "application/json", {}, std::chrono::milliseconds(latest ? 0 : 400));
    });
    // A new search object already counts as searching before any text is given.
    ReceivedProductSearch search(*container);
    EXPECT_TRUE(search.searching());
    runDetached(search.search(QStringLiteral("ش")));
    runDetached(search.search(QStringLiteral("  شیر  ")));
    // The latest answer alone ends the searching state, while the earlier one is still on its way.
    ASSERT_TRUE(driveUntil([&] { return !search.searching(); }));
    ASSERT_EQ(search.products().size(), 1u);
    EXPECT_EQ(search.products().front().id, 2);
    // Both requests must have reached the server, or the check after the wait could pass without
    // any late answer. The 600 ms wait outlasts the 400 ms delay.
    ASSERT_TRUE(driveUntil([&] { return server.requestCount() == 2; }));
    // Time for the earlier search's answer to come in.
    (void)driveUntil([] { return false; }, 600);
    EXPECT_EQ(search.products().front().id, 2); // the late answer of the earlier search is dropped

    // An empty text asks for everything; a failure says so.
    server.setHandler([](const TestRequest&) { return TestResponse(500, "{}"); });
    runDetached(search.search(QStringLiteral("   ")));
    // searching() may still be false from the search before, so the request count is needed to be
    // sure the third search has really run.
    ASSERT_TRUE(driveUntil([&] { return server.requestCount() == 3 && !search.searching(); }));
    // Spaces alone are trimmed to nothing, and then the q parameter is left out altogether instead
    // of being sent empty.
    EXPECT_EQ(server.requests().back().rawQuery.find("q="), std::string::npos);
    EXPECT_EQ(search.error(), ReceivedProductSearch::kFailedText);
}

} // namespace
} // namespace orvane::received_review_test

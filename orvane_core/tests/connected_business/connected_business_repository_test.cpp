// The buyer's two reads of connected businesses: what the answers must hold, the messages a
// refusal carries, and the inbox count built from both.

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "connected_business/connected_business_providers.h"
#include "connected_business/connected_business_repository.h"
#include "foundation/foundation_providers.h"
#include "platform/storage/preferences_store.h"
#include "support/session_fixture.h"
#include "support/test_answers.h"

namespace orvane::connected_business_test {
namespace {

using testing::driveUntil;
using testing::processEvents;
using testing::syncAwait;
using testing::TestResponse;

// Runs the repository against the local server with preferences kept in memory. A helper queues
// one answer and then makes one read, so each call is a complete exchange and several can follow
// one another in a test.
class ConnectedBusinessTest : public testing::SessionFixture
{
protected:
    ConnectedBusinessTest()
    {
        // The inherited server and the store below are initialised before this body runs, so both
        // are ready when the container is built. The override has to be in place before a test
        // reads its first provider.
        container =
            makeContainer(server.baseUrl(), {sharedPreferencesProvider.overrideWithValue(
                                                std::shared_ptr<PreferencesStore>(preferences))});
    }

    std::shared_ptr<MemoryPreferencesStore> preferences =
        std::make_shared<MemoryPreferencesStore>();

    std::shared_ptr<ConnectedBusinessRepository> repository()
    {
        return container->read(connectedBusinessRepositoryProvider);
    }

    std::vector<IncomingConnection> incoming(TestResponse answer)
    {
        // The answer is queued first, because syncAwait returns only when the read is over. What
        // the read throws comes out of this call, which the tests for malformed answers and
        // refusals rely on.
        server.enqueue(std::move(answer));
        return syncAwait(repository()->listIncoming());
    }

    // Same order as for the incoming connections; the result holds the server's pending count next
    // to the invoices.
    ReceivedInvoiceList received(TestResponse answer)
    {
        server.enqueue(std::move(answer));
        return syncAwait(repository()->listReceived());
    }
};

TEST_F(ConnectedBusinessTest, ReadsIncomingConnections)
{
    // The entries differ in their optional fields: a null supplier, a missing seller name with a
    // fractional supplier id, and a status that is neither pending nor active.
    const auto connections = incoming(TestResponse(200, R"({"data":[
        {"id":"c-1","status":"pending","seller_name":"پخش البرز","supplier_id":null},
        {"id":"c-2","status":"active","supplier_id":12.7,"pending_invoices":3},
        {"id":"c-3","status":"declined","seller_name":"نان آوران"}
    ]})"));
    EXPECT_EQ(server.requests().front().method, "GET");
    EXPECT_EQ(server.requests().front().path, "/api/connections/incoming");
    // Stops the test here on a wrong size, since the checks below index into the list.
    ASSERT_EQ(connections.size(), 3u);
    EXPECT_EQ(connections[0].id, "c-1");
    EXPECT_EQ(connections[0].sellerName, QStringLiteral("پخش البرز"));
    EXPECT_TRUE(connections[0].isPending());
    // A null supplier id reads as no supplier, not as id 0.
    EXPECT_FALSE(connections[0].supplierId.has_value());
    EXPECT_TRUE(connections[1].isActive());
    EXPECT_EQ(connections[1].sellerName, QString()); // missing: empty
    EXPECT_EQ(connections[1].supplierId, 12);        // truncated toward zero
    EXPECT_EQ(connections[1].pendingInvoices, 3);
    // Another status is neither pending nor active.
    EXPECT_FALSE(connections[2].isPending());
    EXPECT_FALSE(connections[2].isActive());
}

TEST_F(ConnectedBusinessTest, ReadsThePendingReceivedInvoices)
{
    // The line keys run 4, 1, 2, 3 so that a key cannot be mistaken for a position, and the
    // quantities come as text, as a number, as an unreadable word and not at all. The second
    // invoice leaves out the seller, the line count and the lines, and its date carries a time.
    const auto list = received(TestResponse(200, R"({"data":[
        {"id":"ri-9","status":"pending","seller_name":"پخش البرز","seller_number":"S-104",
         "date":"2025-05-04","due_date":null,"total":1250000.9,"line_count":2,
         "lines":[{"index":4,"description":"شیر","quantity":"2.5","unit":"عدد",
                   "unit_price":200000,"line_total":500000,"suggested_product_id":31},
                  {"index":1,"quantity":2.5},
                  {"index":2,"quantity":"دو"},
                  {"index":3}]},
        {"id":"ri-10","status":"pending","date":"2025-05-05T08:30:00Z",
         "due_date":"2025-06-05","total":90000,"source_change":"edited"}
    ],"meta":{"pending_count":7}})"));
    const testing::TestRequest request = server.requests().front();
    EXPECT_EQ(request.path, "/api/received-invoices");
    // The filter is part of the request: the server is asked for pending invoices alone.
    EXPECT_EQ(request.rawQuery, "status=pending");

    EXPECT_EQ(list.pendingCount, 7); // the server's total, not the length of this answer
    ASSERT_EQ(list.invoices.size(), 2u);
    const ReceivedInvoice& first = list.invoices[0];
    EXPECT_TRUE(first.isPending());
    EXPECT_EQ(first.sellerNumber, QStringLiteral("S-104"));
    EXPECT_EQ(first.date.date(), QDate(2025, 5, 4));
    // A null due date is kept as no date.
    EXPECT_FALSE(first.dueDate.has_value());
    // The fraction is dropped, not rounded: 1250000.9 becomes 1250000.
    EXPECT_EQ(first.total, 1250000);
    // The count comes from the answer's own field: it stays 2 although four lines are listed.
    EXPECT_EQ(first.lineCount, 2);
    ASSERT_EQ(first.lines.size(), 4u);
    EXPECT_EQ(first.lines[0].index, 4); // the key, not the position
    EXPECT_EQ(first.lines[0].unit, QStringLiteral("عدد"));
    EXPECT_EQ(first.lines[0].suggestedProductId, 31);
    // A quantity as text or as number reads the same; one that does not read, or none, is 0.
    EXPECT_DOUBLE_EQ(first.lines[0].quantity, 2.5);
    EXPECT_DOUBLE_EQ(first.lines[1].quantity, 2.5);
    EXPECT_DOUBLE_EQ(first.lines[2].quantity, 0);
    EXPECT_DOUBLE_EQ(first.lines[3].quantity, 0);
    // A line without an amount is kept, with 0 as its total.
    EXPECT_EQ(first.lines[3].lineTotal, 0);

    const ReceivedInvoice& second = list.invoices[1];
    EXPECT_EQ(second.sellerName, QString());
    // Without its field the count is 0, and a missing list of lines is an empty one, not an error.
    EXPECT_EQ(second.lineCount, 0);
    EXPECT_TRUE(second.lines.empty());
    // Guards the dereference on the next line.
    ASSERT_TRUE(second.dueDate.has_value());
    EXPECT_EQ(second.dueDate->date(), QDate(2025, 6, 5));
    EXPECT_EQ(second.sourceChange, QStringLiteral("edited"));
}

TEST_F(ConnectedBusinessTest, APendingListWithoutMetaCountsNone)
{
    // One body has no meta at all, the other has a meta without the pending count. Each lists one
    // pending invoice, so a count of 0 shows that the length of the list is not used in its place.
    for (const char* body : {R"({"data":[{"id":"r","status":"pending","date":"2025-01-01",
                                          "total":1}]})",
                             R"({"data":[{"id":"r","status":"pending","date":"2025-01-01",
                                          "total":1}],"meta":{"current_page":1}})"}) {
        SCOPED_TRACE(body);
        const auto list = received(TestResponse(200, body));
        EXPECT_EQ(list.invoices.size(), 1u);
        EXPECT_EQ(list.pendingCount, 0);
    }
}

TEST_F(ConnectedBusinessTest, AnAnswerOfTheWrongShapeIsNoList)
{
    // In turn: the list under another key, an object in place of the list, an entry without an id,
    // and an entry whose id is a number instead of text.
    const std::vector<std::string> incomingBodies{
        R"({"items":[]})",
        R"({"data":{"id":"c","status":"pending"}})",
        R"({"data":[{"status":"pending"}]})",
        R"({"data":[{"id":7,"status":"pending"}]})",
    };
    for (const std::string& body : incomingBodies) {
        SCOPED_TRACE(body);
        // A 200 of the wrong shape throws a different type from a refusal by the server, which
        // arrives as ConnectedBusinessException.
        EXPECT_THROW(incoming(TestResponse(200, body)), MalformedAnswer);
    }
    // In turn: no list, an invoice without a date, a date that does not parse, a total given as
    // text, and a line without its key. Totals are stricter than line quantities, where text is
    // accepted and an unreadable value becomes 0.
    const std::vector<std::string> receivedBodies{
        R"({"meta":{"pending_count":2}})",
        R"({"data":[{"id":"r","status":"pending","total":1}]})",
        R"({"data":[{"id":"r","status":"pending","date":"دیروز","total":1}]})",
        R"({"data":[{"id":"r","status":"pending","date":"2025-01-01","total":"1"}]})",
        R"({"data":[{"id":"r","status":"pending","date":"2025-01-01","total":1,
                     "lines":[{"description":"بی‌کلید"}]}]})",
    };
    for (const std::string& body : receivedBodies) {
        SCOPED_TRACE(body);
        EXPECT_THROW(received(TestResponse(200, body)), MalformedAnswer);
    }
}

// One refusal and what both reads should make of it: the message to show and the server's error
// code, empty when the exception should carry none.
struct RefusalCase
{
    const char* name;
    TestResponse answer;
    QString message;
    std::optional<QString> error;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RefusalCase. A failure then names the case instead of dumping the bytes of the struct.
void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

// The fixture already derives from the GoogleTest base class, so only the parameter interface is
// added; TestWithParam would bring in that base a second time.
class ConnectedBusinessRefusals : public ConnectedBusinessTest,
                                  public ::testing::WithParamInterface<RefusalCase>
{
};

using testing::kGenericError;

TEST_P(ConnectedBusinessRefusals, CarryOneMessageOnBothReads)
{
    const RefusalCase& c = GetParam();
    // Takes the read as a callable so that both reads pass through the same checks.
    const auto expectRefusal = [&](auto read) {
        try {
            read();
            // Reached when the read returns normally. Without this line a read that accepts the
            // refusal would pass the test unnoticed.
            ADD_FAILURE() << "no refusal";
        } catch (const ConnectedBusinessException& refusal) {
            EXPECT_EQ(refusal.message(), c.message);
            EXPECT_EQ(refusal.error(), c.error);
            // With no error code the brackets stay empty, as in "ConnectedBusinessException(): "
            // followed by the message.
            EXPECT_EQ(QString::fromStdString(refusal.what()),
                      QStringLiteral("ConnectedBusinessException(%1): %2")
                          .arg(c.error.value_or(QString()), c.message));
        }
    };
    // Each call queues its own copy of the answer, so the second read gets the same refusal as the
    // first.
    expectRefusal([&] { incoming(c.answer); });
    expectRefusal([&] { received(c.answer); });
}

// The first field in the body's order counts, not in the alphabet's: "b" stands before "a" and its
// text wins over the general message. Only that first field is looked at, so when its list is
// empty the general message is used, although "a" has a text. A body without a usable message
// gives the generic text but keeps an error code if there is one.
INSTANTIATE_TEST_SUITE_P(
    Bodies, ConnectedBusinessRefusals,
    ::testing::Values(
        RefusalCase{"fieldMessageWinsAndDropsTheCode",
                    {422, R"({"message":"m","error":"bad","errors":{"b":["اول"],"a":["دوم"]}})"},
                    QStringLiteral("اول"),
                    std::nullopt},
        RefusalCase{"emptyFirstListFallsBackToMessage",
                    {422, R"({"message":"پیام","errors":{"b":[],"a":["دوم"]}})"},
                    QStringLiteral("پیام"),
                    std::nullopt},
        RefusalCase{"serverErrorShowsItsMessage",
                    {500, R"({"message":"سرور در دسترس نیست.","error":"down"})"},
                    QStringLiteral("سرور در دسترس نیست."),
                    QStringLiteral("down")},
        RefusalCase{"bodyNotAnObject", {500, "oops", "text/plain"}, kGenericError, std::nullopt},
        RefusalCase{
            "objectWithoutMessage", {403, R"({"error":"x"})"}, kGenericError, QStringLiteral("x")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConnectedBusinessFailure, NoAnswerAtAllIsTheConnectionText)
{
    // None of these failures has an answer to take a message from, so they share one text. A
    // cancelled request is treated like a lost connection.
    for (HttpFailureKind kind : {HttpFailureKind::connectionError, HttpFailureKind::receiveTimeout,
                                 HttpFailureKind::cancelled}) {
        // The failure's own text, "lost", must not reach the user.
        const ConnectedBusinessException refusal = connectedBusinessFailure(
            HttpFailure(HttpRequest{}, std::nullopt, kind, QStringLiteral("lost")));
        EXPECT_EQ(
            refusal.message(),
            QStringLiteral("اتصال به سرور برقرار نشد. اینترنت را بررسی کنید و دوباره تلاش کنید."));
        EXPECT_FALSE(refusal.error().has_value());
    }
}

TEST_F(ConnectedBusinessTest, TheInboxCountAddsPendingInvoicesAndPendingOffers)
{
    // Answers by path instead of from a queue, because both reads run at the same time and the
    // order in which they arrive is not fixed.
    server.setHandler([](const testing::TestRequest& request) {
        if (request.path == "/api/connections/incoming")
            return TestResponse(200, R"({"data":[{"id":"a","status":"pending"},
                                                 {"id":"b","status":"active"},
                                                 {"id":"c","status":"pending"}]})");
        return TestResponse(200, R"({"data":[],"meta":{"pending_count":4}})");
    });
    // Both subscriptions are held until the test ends, so the providers are still listened to when
    // the business changes further down.
    const Subscription keepIncoming =
        container->listen(incomingConnectionsProvider, [](const auto&, const auto&) {});
    const Subscription keepReceived =
        container->listen(receivedInvoicesProvider, [](const auto&, const auto&) {});
    // Reads both providers anew at each call, so the same lambda shows the count before, during
    // and after a load.
    const auto count = [&] {
        return pendingInboxCount(container->read(receivedInvoicesProvider),
                                 container->read(incomingConnectionsProvider));
    };
    EXPECT_EQ(count(), 0); // nothing loaded yet counts nothing
    ASSERT_TRUE(driveUntil([&] {
        return container->read(incomingConnectionsProvider).hasValue() &&
               container->read(receivedInvoicesProvider).hasValue();
    }));
    // 4 from the server's pending count plus the offers "a" and "c"; the active connection "b"
    // adds nothing.
    EXPECT_EQ(count(), 6);
    // One request for each list: computing the count has not read anything again.
    EXPECT_EQ(server.requestCount(), 2);

    // A switch of business reads both again, and the other business's count never shows
    // meanwhile.
    container->read(authControllerProvider.notifier()).setState(AuthAuthenticated{{}, 5});
    // Checked before any events are processed: the old value must be out of the count at once, not
    // when the new answers arrive.
    ASSERT_TRUE(container->read(receivedInvoicesProvider).isLoading());
    EXPECT_EQ(count(), 0);
    processEvents();
    // Two requests from the first load and two from the reload.
    ASSERT_TRUE(driveUntil([&] { return server.requestCount() == 4; }));
    // The server having seen the requests is not enough, the answers must also have reached the
    // providers before the count is checked.
    ASSERT_TRUE(driveUntil([&] {
        return !container->read(incomingConnectionsProvider).isLoading() &&
               !container->read(receivedInvoicesProvider).isLoading();
    }));
    EXPECT_EQ(count(), 6);
}

TEST_F(ConnectedBusinessTest, AFailedPartCountsNothingOfItsOwn)
{
    server.setHandler([](const testing::TestRequest& request) {
        if (request.path == "/api/connections/incoming")
            return TestResponse(200, R"({"data":[{"id":"a","status":"pending"}]})");
        // The invoices are refused while the connections load normally.
        return TestResponse(422, R"({"message":"نه"})");
    });
    const Subscription keepIncoming =
        container->listen(incomingConnectionsProvider, [](const auto&, const auto&) {});
    const Subscription keepReceived =
        container->listen(receivedInvoicesProvider, [](const auto&, const auto&) {});
    // Waits for both outcomes, a value on one side and an error on the other, so the count is not
    // taken while a part is still loading.
    ASSERT_TRUE(driveUntil([&] {
        return container->read(incomingConnectionsProvider).hasValue() &&
               container->read(receivedInvoicesProvider).hasError();
    }));
    // The refused invoices add 0 and the one pending offer adds 1; the failure does not blank the
    // whole count.
    EXPECT_EQ(pendingInboxCount(container->read(receivedInvoicesProvider),
                                container->read(incomingConnectionsProvider)),
              1);
}

} // namespace
} // namespace orvane::connected_business_test

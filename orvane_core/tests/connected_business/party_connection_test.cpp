// The seller's side of a connection with one party: the three requests, what the answer must
// hold, the block's actions with their messages and busy flag, and ids from outside kept to one
// path segment.

#include "api/api_providers.h"
#include "api/api_request.h"
#include "api/path_segment.h"
#include "connected_business/connected_business_exception.h"
#include "connected_business/connected_business_providers.h"
#include "connected_business/connected_business_repository.h"
#include "connected_business/party_connection_controller.h"
#include "portal/portal_exception.h"
#include "portal/portal_repository.h"
#include "support/session_fixture.h"

#include <chrono>

namespace orvane::connected_business_test {
namespace {

using testing::driveUntil;
using testing::syncAwait;
using testing::TestRequest;
using testing::TestResponse;

class PartyConnectionTest : public testing::SessionFixture
{
protected:
    ConnectedBusinessRepository& repository()
    {
        return *container->read(connectedBusinessRepositoryProvider);
    }
};

TEST_F(PartyConnectionTest, ReadsOffersAndEndsTheConnectionOfOneParty)
{
    // An empty object is a valid answer: no connection was ever offered, so there is no status and
    // an offer may be made.
    server.enqueue(TestResponse(200, R"({"data":{}})"));
    const PartyConnection never = syncAwait(repository().getConnection(31));
    EXPECT_FALSE(never.status.has_value());
    EXPECT_TRUE(never.canOffer());

    server.enqueue(TestResponse(200, R"({"data":{"status":"pending","ended_by":null}})"));
    const PartyConnection offered = syncAwait(repository().offer(31));
    EXPECT_TRUE(offered.isPending());
    EXPECT_FALSE(offered.canOffer());

    // Ending succeeds on a 204 with no body, so nothing may be parsed from that answer.
    server.enqueue(TestResponse(204, ""));
    syncAwait(repository().end(31));

    const std::vector<TestRequest> sent = server.requests();
    ASSERT_EQ(sent.size(), 3u);
    // The three calls share one path and differ in the method alone, so a wrong method would do
    // something else to the same connection.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"GET", "/api/parties/31/connection"},
        {"POST", "/api/parties/31/connection"},
        {"DELETE", "/api/parties/31/connection"}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(sent[i].method, expected[i].first) << i;
        EXPECT_EQ(sent[i].path, expected[i].second) << i;
    }
    // The offer sends no body of its own.
    EXPECT_TRUE(bodyOf(sent[1]).is_null() || bodyOf(sent[1]).empty());
}

TEST_F(PartyConnectionTest, WhoMayBeOfferedFollowsTheStatusAndAWrongAnswerFails)
{
    struct Case
    {
        const char* body;
        bool canOffer;
    };
    // Only pending and active rule out a new offer. A status with no meaning of its own here, such
    // as "archived", leaves it open, as do none, a declined offer and an ended connection, also
    // when the buyer ended it.
    const std::vector<Case> readable{
        {R"({"status":null})", true},
        {R"({"status":"declined"})", true},
        {R"({"status":"ended","ended_by":"buyer"})", true},
        {R"({"status":"archived"})", true},
        {R"({"status":"pending"})", false},
        {R"({"status":"active"})", false},
    };
    for (const Case& c : readable) {
        SCOPED_TRACE(c.body);
        server.enqueue(TestResponse(200, std::string(R"({"data":)") + c.body + "}"));
        EXPECT_EQ(syncAwait(repository().getConnection(1)).canOffer(), c.canOffer);
    }
    // The data must be an object, and its fields must be text or null: a number as status or a
    // boolean as ended_by fails. A missing data key fails too, unlike the empty object that stands
    // for no connection.
    for (const char* body : {R"({"data":null})", R"({"data":[]})", R"({"data":{"status":3}})",
                             R"({"data":{"ended_by":true}})", R"({})"}) {
        SCOPED_TRACE(body);
        server.enqueue(TestResponse(200, body));
        EXPECT_THROW(syncAwait(repository().getConnection(1)), MalformedAnswer);
    }
}

TEST_F(PartyConnectionTest, TheBlockSaysWhatTheServerSaidAndClearsBusy)
{
    PartyConnectionController controller(*container, 31);
    // The delay keeps the offer running long enough for the second press below to meet a busy
    // controller.
    server.enqueue(TestResponse(200, R"({"data":{"status":"pending"}})", "application/json", {},
                                std::chrono::milliseconds(150)));
    // Started but not awaited; the task is kept so that its outcome can be collected after the
    // second press.
    QCoro::Task<PartyConnectionActionOutcome> offering = controller.offer();
    ASSERT_TRUE(driveUntil([&] { return controller.busy(); }));
    // A second press while the first runs asks nothing of the server.
    EXPECT_FALSE(syncAwait(controller.end()).ran);
    // Awaiting the offer lets its delayed answer arrive. The outcome is the controller's own text
    // for the user, since the answer holds none.
    const PartyConnectionActionOutcome offered = syncAwait(std::move(offering));
    EXPECT_EQ(offered.message,
              QStringLiteral("پیشنهاد ثبت شد. لینک پورتال را برای مشتری بفرستید تا تأیید کند."));
    EXPECT_FALSE(controller.busy());
    // The press that was turned away sent no request.
    EXPECT_EQ(server.requestCount(), 1);

    server.enqueue(TestResponse(422, R"({"message":"اتصالی برای لغو وجود ندارد.",
                                          "error":"not_connected"})"));
    const PartyConnectionActionOutcome refused = syncAwait(controller.end());
    // A refusal is shown in the server's words, and as the next check shows, a failed action frees
    // the block just like a successful one.
    EXPECT_EQ(refused.message, QStringLiteral("اتصالی برای لغو وجود ندارد."));
    EXPECT_FALSE(controller.busy());

    // Ending says nothing when it goes.
    server.enqueue(TestResponse(200, "{}"));
    EXPECT_FALSE(syncAwait(controller.end()).message.has_value());
}

// Ids that come from the server or a route: each stays one segment of the path the server gets.
TEST_F(PartyConnectionTest, AnIdFromOutsideIsOneEncodedPathSegment)
{
    struct Case
    {
        QString id;
        const char* segment;
    };
    // A slash, question mark or hash left as it is would end the segment or the path. The percent
    // sign is encoded as well, so "%2F" becomes "%252F" and cannot be decoded into a slash.
    // Letters outside ASCII are written as their UTF-8 bytes: the first letter of the last id is
    // D9 81.
    const std::vector<Case> cases{
        {QStringLiteral("r-17"), "r-17"},
        {QStringLiteral("a/b"), "a%2Fb"},
        {QStringLiteral("../admin"), "..%2Fadmin"},
        {QStringLiteral("x?status=all"), "x%3Fstatus%3Dall"},
        {QStringLiteral("x#frag"), "x%23frag"},
        {QStringLiteral("100%"), "100%25"},
        {QStringLiteral("%2F"), "%252F"},
        {QStringLiteral("a b"), "a%20b"},
        {QStringLiteral("فاکتور"), "%D9%81%D8%A7%DA%A9%D8%AA%D9%88%D8%B1"},
    };
    // Through the calls that take such ids: a received invoice and a portal account.
    const std::shared_ptr<HubApiClient> client = container->read(generalApiClientProvider);
    ConnectedBusinessRepository received(client);
    PortalRepository accounts(client);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        server.enqueue(TestResponse(200, "{}"));
        syncAwait(received.dismiss(c.id));
        // Compares the raw path, since decoding it would hide whether the id was encoded.
        EXPECT_EQ(server.requests().back().rawPath,
                  std::string("/api/received-invoices/") + c.segment + "/dismiss");
        server.enqueue(TestResponse(200, "{}"));
        syncAwait(accounts.confirm(c.id, QStringLiteral("confirmed"), std::nullopt));
        EXPECT_EQ(server.requests().back().rawPath,
                  std::string("/api/portal/accounts/") + c.segment + "/confirm");
    }
    // No form of these stays inside its segment: nothing is made of them, nothing is sent.
    const int sent = server.requestCount();
    // Encoding cannot help here: an empty id leaves no segment, and "." and ".." have a meaning of
    // their own in a path even though their characters need no encoding.
    for (const QString& id : {QString(), QStringLiteral("."), QStringLiteral("..")}) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_FALSE(pathSegment(id).has_value());
        // Each repository reports the unusable id with its own exception type, so callers need no
        // extra catch for it.
        EXPECT_THROW(syncAwait(received.dismiss(id)), ConnectedBusinessException);
        EXPECT_THROW(syncAwait(accounts.confirm(id, QStringLiteral("confirmed"), std::nullopt)),
                     PortalException);
    }
    // The count has not moved since before the loop, so the calls failed before a request went
    // out.
    EXPECT_EQ(server.requestCount(), sent);
}

} // namespace
} // namespace orvane::connected_business_test

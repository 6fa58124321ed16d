// What the business does with a party's link and with many parties at once: the requests of
// enable, revoke and the bulk invitation, the card's actions and what each tells the user, and
// the bulk page's paging, picking limits and send.

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "parties/party_repository.h"
#include "portal/bulk_invite_controller.h"
#include "portal/party_portal_controller.h"
#include "portal/portal_providers.h"
#include "portal/portal_repository.h"
#include "support/session_fixture.h"

#include <QUrlQuery>

#include <chrono>

namespace orvane::portal_test {
namespace {

using testing::driveUntil;
using testing::syncAwait;
using testing::TestRequest;
using testing::TestResponse;

// Signs the tests in to one active business. Its name is the shop_name the tests expect in the
// bodies the controllers send.
class OneBusiness : public AuthController
{
public:
    // Returns the signed-in state straight away and sends nothing, so the request counts below
    // hold only what the tests themselves caused.
    AuthState build(Ref&) override
    {
        return AuthAuthenticated{
            {Tenant{4, QStringLiteral("کافه ترنج"), TenantStatus::active, TenantRole::owner}}, 4};
    }
};

class PortalActionsTest : public testing::SessionFixture
{
protected:
    // The base fixture is constructed first, so its server already has an address when the
    // container is built here.
    PortalActionsTest()
    {
        // The override goes in as the container is made, so whatever later reads
        // authControllerProvider from it gets OneBusiness.
        container = makeContainer(server.baseUrl(), {authControllerProvider.overrideWith([] {
                                      return std::make_shared<OneBusiness>();
                                  })});
    }

    // Reads through the container, so the tests drive the same repository the provider hands to
    // other readers. The caller gets a reference, not ownership, and should not keep it past the
    // container.
    PortalRepository& portal() { return *container->read(portalRepositoryProvider); }

    // Matches the method as well as the path, because enabling and revoking share one path and
    // differ only in POST and DELETE. The query string is kept apart in rawQuery and plays no part
    // in the match.
    std::vector<TestRequest> requestsTo(const std::string& method, const std::string& path) const
    {
        // Copies the matches in the order the server lists them. The send test reads its three
        // bodies by position, so sorting or regrouping here would break it.
        std::vector<TestRequest> found;
        for (const TestRequest& request : server.requests())
            if (request.method == method && request.path == path)
                found.push_back(request);
        return found;
    }

    // Builds a portal answer from two defaults and lays the given fields over them. A field named
    // again replaces the default, and a null value is sent as null, not left out.
    static std::string portalAnswer(const Json& fields)
    {
        Json portal{{"enabled", true}, {"link", "https://p.example/p/k"}};
        // Merging takes only an object, so passing the null on to update would throw.
        if (fields.is_object()) // `{}` arrives as null: nothing to change
            portal.update(fields);
        return Json{{"data", portal}}.dump();
    }
};

TEST_F(PortalActionsTest, EnableRevokeAndBulkInvitationSendWhatTheServerReads)
{
    // Each answer is queued before the call that uses it, because the server must have it ready
    // when the request comes in.
    server.enqueue(TestResponse(200, portalAnswer({{"view_count", 0}})));
    const PartyPortal enabled = syncAwait(portal().enable(12, QStringLiteral("کافه ترنج")));
    EXPECT_TRUE(enabled.enabled);
    const auto enables = requestsTo("POST", "/api/parties/12/portal");
    ASSERT_EQ(enables.size(), 1u);
    // Compares the whole body, so an extra key fails the test as surely as a missing one.
    EXPECT_EQ(bodyOf(enables[0]), (Json{{"shop_name", "کافه ترنج"}}));

    // The answer of a revoke is not read: a body that is no JSON does not fail it.
    server.enqueue(TestResponse(200, "ok", "text/plain"));
    syncAwait(portal().revoke(12));
    // The path is the one enable used, and only the method tells the two requests apart.
    EXPECT_EQ(requestsTo("DELETE", "/api/parties/12/portal").size(), 1u);

    // Covers three readings at once: eligible 2.9 is cut to 2 and not rounded to 3, the given
    // no_mobile count is taken, and the absent inactive and not_found counts become 0.
    server.enqueue(TestResponse(200, R"({"data":{"requested":3,"eligible":2.9,
        "skipped":{"no_mobile":1},"estimated_cost_toman":300,"queued":0}})"));
    const BulkInviteSummary dryRun =
        syncAwait(portal().bulkInvite({9, 3, 5}, true, QStringLiteral("کافه ترنج")));
    // The requested count of 3 is not among the fields compared here, yet an answer without it is
    // refused, as the next test shows.
    EXPECT_EQ(dryRun, (BulkInviteSummary{.eligible = 2,
                                         .noMobile = 1,
                                         .inactive = 0,
                                         .notFound = 0,
                                         .estimatedCostToman = 300,
                                         .queued = 0}));
    // With no_mobile at 1 and the other two counts at 0, the skipped total is 1.
    EXPECT_EQ(dryRun.skipped(), 1);
    const auto bulk = requestsTo("POST", "/api/party-portal/invitations");
    ASSERT_EQ(bulk.size(), 1u);
    // The ids go in the order given, not sorted.
    EXPECT_EQ(bodyOf(bulk[0]),
              (Json{{"party_ids", {9, 3, 5}}, {"shop_name", "کافه ترنج"}, {"dry_run", true}}));
}

// The strict and the optional keys of the business side's models, one answer each.
TEST_F(PortalActionsTest, StrictKeysFailTheAnswerAndOptionalOnesFallBack)
{
    // The name labels a failure, the body is the raw JSON placed under "data", and reads says
    // whether parsing must succeed or throw.
    struct Case
    {
        const char* name;
        std::string body;
        bool reads;
    };
    // The rule behind the table: enabled must be present and a boolean. Other keys may be absent
    // or null, but one with the wrong type fails the whole answer. The exception is confirmation:
    // a text there is passed over, while an object there must carry both its time and its balance.
    const std::vector<Case> portals{
        {"only enabled", R"({"enabled":false})", true},
        {"nulls for every optional key", R"({"enabled":true,"link":null,"phone":null,
            "view_count":null,"last_viewed_at":null,"last_invited_at":null,
            "last_invite_channel":null,"last_invite_status":null,"confirmation":null,
            "thank_you_opted_out":null,"invite_count":null})",
         true},
        {"a confirmation that is a text", R"({"enabled":true,"confirmation":"yes"})", true},
        {"no enabled", R"({"link":"x"})", false},
        {"enabled as a text", R"({"enabled":"true"})", false},
        {"a link that is a number", R"({"enabled":true,"link":5})", false},
        {"view count as a text", R"({"enabled":true,"view_count":"3"})", false},
        {"a view time that is no date", R"({"enabled":true,"last_viewed_at":"دیروز"})", false},
        {"a confirmation without its balance", R"({"enabled":true,"confirmation":
            {"status":"confirmed","at":"2025-05-02T09:00:00Z"}})",
         false},
        {"a confirmation without its time", R"({"enabled":true,"confirmation":
            {"status":"confirmed","balance":1}})",
         false},
        {"invite count as a text", R"({"enabled":true,"invite_count":"2"})", false},
        {"data that is a list", R"([])", false},
    };
    // Each round queues one answer and makes one call, so no answer is left over to be read by the
    // next case.
    for (const Case& c : portals) {
        SCOPED_TRACE(c.name);
        // The body is spliced in as text, so a wrong type reaches the parser exactly as the table
        // writes it.
        server.enqueue(TestResponse(200, R"({"data":)" + c.body + "}"));
        // The failing branch names MalformedAnswer, so an error of another type also fails the
        // case.
        if (c.reads)
            EXPECT_NO_THROW(syncAwait(portal().getPortal(1)));
        else
            EXPECT_THROW(syncAwait(portal().getPortal(1)), MalformedAnswer);
    }

    // Here requested and eligible are both required, though eligible may be 0. A null skipped
    // means no counts were given, but a list in its place is refused, and so is a count or cost
    // written as text.
    const std::vector<Case> summaries{
        {"counts only", R"({"requested":1,"eligible":1})", true},
        {"skipped null", R"({"requested":1,"eligible":0,"skipped":null})", true},
        {"no eligible", R"({"requested":1,"queued":1})", false},
        {"no requested", R"({"eligible":1})", false},
        {"skipped as a list", R"({"requested":1,"eligible":1,"skipped":[]})", false},
        {"a skipped count as a text", R"({"requested":1,"eligible":1,"skipped":{"inactive":"1"}})",
         false},
        {"a cost as a text", R"({"requested":1,"eligible":1,"estimated_cost_toman":"9"})", false},
    };
    for (const Case& c : summaries) {
        SCOPED_TRACE(c.name);
        server.enqueue(TestResponse(200, R"({"data":)" + c.body + "}"));
        // None of the readable cases carries a skipped count or a cost, so both must come out as
        // 0.
        if (c.reads) {
            const BulkInviteSummary summary = syncAwait(portal().bulkInvite({1}, true, QString()));
            EXPECT_EQ(summary.skipped(), 0);
            EXPECT_EQ(summary.estimatedCostToman, 0);
        } else {
            EXPECT_THROW(syncAwait(portal().bulkInvite({1}, true, QString())), MalformedAnswer);
        }
    }
}

// The server answers 200 in every case, so the HTTP status alone cannot tell a delivered link from
// an undelivered one. The text has to come from last_invite_status.
TEST_F(PortalActionsTest, TheInviteSaysSentOnlyWhenTheServerSaysTheLinkWent)
{
    // Status and channel are Json and not strings so that a case can send a real null.
    struct Case
    {
        Json status, channel;
        QString text;
    };
    // For "sent" the channel picks the wording, and a null channel gets a general word for
    // message. Otherwise the status decides: three have their own text, while an unknown one such
    // as "bounced" and a null share the general failure text.
    const std::vector<Case> cases{
        {"sent", "bale", QStringLiteral("لینک با بله فرستاده شد.")},
        {"sent", "sms", QStringLiteral("لینک با پیامک فرستاده شد.")},
        {"sent", nullptr, QStringLiteral("لینک با پیام فرستاده شد.")},
        {"daily_limit", "sms", QStringLiteral("سقف پیام امروز تمام شد.")},
        {"recently_sent", "bale",
         QStringLiteral("به‌تازگی به همین شماره پیام داده شده.")},
        {"unreachable", "sms", QStringLiteral("سرویس پیام در دسترس نبود.")},
        {"bounced", "sms", QStringLiteral("ارسال انجام نشد.")},
        {nullptr, nullptr, QStringLiteral("ارسال انجام نشد.")},
    };
    // One controller serves all the cases, so a busy flag left set by one would make the next
    // return without running.
    PartyPortalController controller(*container, 12);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status.dump());
        server.enqueue(TestResponse(200, portalAnswer({{"last_invite_status", c.status},
                                                       {"last_invite_channel", c.channel}})));
        const PartyPortalActionOutcome outcome = syncAwait(controller.invite());
        // ran tells that the request was made, not that the link went out, so it is true for the
        // failed deliveries too.
        EXPECT_TRUE(outcome.ran);
        EXPECT_EQ(outcome.message, c.text);
        EXPECT_FALSE(controller.busy());
    }
    const auto invites = requestsTo("POST", "/api/parties/12/portal/invite");
    // One request for each case, with no retry after an undelivered status.
    ASSERT_EQ(invites.size(), cases.size());
    EXPECT_EQ(bodyOf(invites[0]), (Json{{"shop_name", "کافه ترنج"}}));
}

// Holds the first action open with a delayed answer so that a second can be tried meanwhile, then
// checks that busy clears after a success, a refusal and a revoke.
TEST_F(PortalActionsTest, OneActionAtATimeAndEveryEndingClearsBusy)
{
    PartyPortalController controller(*container, 12);
    // Two quick taps: the second finds the first running and sends nothing.
    server.enqueue(TestResponse(200, portalAnswer({}), "application/json", {},
                                std::chrono::milliseconds(150)));
    // The task is kept and not awaited here, since awaiting it would finish the first action
    // before the second could overlap it.
    QCoro::Task<PartyPortalActionOutcome> first = controller.enable();
    // The overlap must be real before the second call. Without this wait, invite could find the
    // controller idle and send its own request.
    ASSERT_TRUE(driveUntil([&] { return controller.busy(); }));
    const PartyPortalActionOutcome second = syncAwait(controller.invite());
    EXPECT_FALSE(second.ran);
    // A QCoro task cannot be copied, so it is moved into the wait.
    const PartyPortalActionOutcome done = syncAwait(std::move(first));
    EXPECT_EQ(done.message, QStringLiteral("پورتال فعال شد. لینک را برای مشتری بفرستید."));
    EXPECT_FALSE(controller.busy());
    // Counts requests to every path, so a second action sent under any address would show up here.
    EXPECT_EQ(server.requestCount(), 1);

    // A refusal is told with the server's message; a revoke that goes says nothing.
    server.enqueue(TestResponse(422, R"({"message":"شماره ندارد.","error":"no_mobile"})"));
    // The text is the message from the 422 body, unchanged. The error code beside it does not
    // appear.
    EXPECT_EQ(syncAwait(controller.enable()).message, QStringLiteral("شماره ندارد."));
    EXPECT_FALSE(controller.busy());
    server.enqueue(TestResponse(200, "{}"));
    const PartyPortalActionOutcome revoked = syncAwait(controller.revoke());
    EXPECT_TRUE(revoked.ran);
    // An empty message means there is nothing to show. It differs from not having run, which ran
    // reports.
    EXPECT_FALSE(revoked.message.has_value());
}

// --- The bulk invitation ---

// A party as the list answers it; even ids have a mobile, odd ones a landline.
Json partyJson(qint64 id)
{
    // Id 2 gives "0912" followed by 1000002, which is the eleven digits 09121000002. Starting from
    // 1000000 keeps the tail at seven digits for the small ids used here.
    return Json{{"id", id},
                {"type", "customer"},
                {"name", "طرف " + std::to_string(id)},
                {"is_active", true},
                {"phone", id % 2 == 0 ? "0912" + std::to_string(1000000 + id) : "02188776655"},
                {"outstanding_balance", 1000 * id}};
}

// Adds a server that answers by the content of the request. A fixed queue would not do, since the
// answers depend on the page asked for and on the ids and dry_run flag sent.
class BulkInviteTest : public PortalActionsTest
{
protected:
    // `perPage` parties a page, ids counting on from 1, `pages` pages in all; with
    // `everyoneMobile` every party has a mobile, otherwise only the even ids.
    void serveParties(int perPage, int pages, bool everyoneMobile = false)
    {
        // Captures by value because the server keeps the handler after serveParties has returned
        // and its parameters are gone.
        server.setHandler([=](const TestRequest& request) {
            if (request.path == "/api/parties") {
                const QUrlQuery query(QString::fromStdString(request.rawQuery));
                // The page comes from the query, so a controller that asks for the wrong page gets
                // the wrong ids. A missing page reads as 0 and would give ids below 1.
                const int page = query.queryItemValue(QStringLiteral("page")).toInt();
                Json data = Json::array();
                for (int i = 1; i <= perPage; ++i) {
                    // With 20 a page, page 2 starts at (2 - 1) * 20 + 1 = 21, so ids never repeat
                    // between pages.
                    Json party = partyJson(qint64(page - 1) * perPage + i);
                    // Everyone shares one number, which is enough because the controller counts
                    // and picks parties by id, not by distinct phone.
                    if (everyoneMobile)
                        party["phone"] = "09121234567";
                    data.push_back(party);
                }
                return TestResponse(
                    200,
                    Json{{"data", data}, {"meta", {{"current_page", page}, {"last_page", pages}}}}
                        .dump());
            }
            if (request.path == "/api/party-portal/invitations") {
                const Json body = bodyOf(request);
                // A body without dry_run counts as a real send, so leaving the flag out would show
                // up as queued messages.
                const bool dryRun = body.value("dry_run", false);
                const auto count = static_cast<qint64>(body["party_ids"].size());
                // Every id sent is eligible at 150 each, so two ids cost 300. A dry run reports 0
                // queued and a real send reports them all.
                return TestResponse(200, Json{{"data",
                                               {{"requested", count},
                                                {"eligible", count},
                                                {"estimated_cost_toman", count * 150},
                                                {"queued", dryRun ? 0 : count}}}}
                                             .dump());
            }
            // Any other path gets a 404, so a request to an unexpected address fails instead of
            // passing for a good one.
            return TestResponse(404, "{}");
        });
    }

    // Waits for the first page to finish, so a test can check the list or pick from it right after
    // the call.
    BulkInviteController& load(BulkInviteController& controller)
    {
        syncAwait(controller.reload());
        return controller;
    }
};

TEST_F(BulkInviteTest, AsksForActiveDebtorsBiggestFirstAndSwitchingTheFilterStartsAfresh)
{
    serveParties(20, 3);
    BulkInviteController controller(*container);
    load(controller);
    ASSERT_EQ(controller.state().parties.size(), 20u);
    // The newest request is the list request just made by load.
    const QUrlQuery first(QString::fromStdString(server.requests().back().rawQuery));
    EXPECT_EQ(first.queryItemValue(QStringLiteral("balance")), QStringLiteral("debtor"));
    EXPECT_EQ(first.queryItemValue(QStringLiteral("sort")), QStringLiteral("balance"));
    EXPECT_EQ(first.queryItemValue(QStringLiteral("direction")), QStringLiteral("desc"));
    EXPECT_EQ(first.queryItemValue(QStringLiteral("page")), QStringLiteral("1"));
    // Of ids 1 to 20 only the ten even ones have a mobile.
    EXPECT_EQ(controller.reachableCount(), 10);

    // A further page keeps what was picked.
    controller.setTicked(2, true);
    // The second page is added to the first, giving 20 + 20 parties, and the pick made on page 1
    // survives.
    syncAwait(controller.loadMore());
    EXPECT_EQ(controller.state().parties.size(), 40u);
    EXPECT_EQ(controller.state().selection, (std::vector<qint64>{2}));
    EXPECT_EQ(QUrlQuery(QString::fromStdString(server.requests().back().rawQuery))
                  .queryItemValue(QStringLiteral("page")),
              QStringLiteral("2"));

    // "همه" drops the balance filter, the list and the picks.
    syncAwait(controller.setBalanceFilter(std::nullopt));
    // The key must be gone altogether, not sent with an empty value.
    EXPECT_FALSE(QUrlQuery(QString::fromStdString(server.requests().back().rawQuery))
                     .hasQueryItem(QStringLiteral("balance")));
    EXPECT_TRUE(controller.state().selection.empty());
    // Back to 20 and not 60: the new filter's first page replaces the 40 loaded before.
    EXPECT_EQ(controller.state().parties.size(), 20u);
    EXPECT_EQ(controller.state().page, 1);
}

TEST_F(BulkInviteTest, SelectAllTakesTheFirstHundredReachableAndHandPicksStopAtTwoHundred)
{
    // One page holds more than a hundred reachable parties, so the limit of select-all shows
    // without loading more.
    serveParties(150, 3, true);
    BulkInviteController controller(*container);
    load(controller);
    ASSERT_EQ(controller.reachableCount(), 150);
    controller.setAllTicked(true);
    EXPECT_EQ(controller.state().selection.size(), 100u);
    EXPECT_EQ(controller.state().selection.front(), 1);
    EXPECT_EQ(controller.state().selection.back(), 100);
    // Fifty reachable parties are still unpicked, so this means that all select-all would take are
    // picked, not that everyone is.
    EXPECT_TRUE(controller.allTicked());
    controller.setTicked(50, false);
    EXPECT_FALSE(controller.allTicked());
    controller.setAllTicked(false);
    EXPECT_TRUE(controller.state().selection.empty());

    // The second page brings the list to 300 parties, so id 201 is loaded and only the limit can
    // keep it from being picked.
    syncAwait(controller.loadMore());
    for (qint64 id = 1; id <= 200; ++id)
        controller.setTicked(id, true);
    ASSERT_EQ(controller.state().selection.size(), 200u);
    EXPECT_FALSE(controller.canTick(201));
    // A pick over the limit is dropped silently, and the selection stays as it was.
    controller.setTicked(201, true);
    EXPECT_EQ(controller.state().selection.size(), 200u);
    EXPECT_TRUE(controller.canTick(200)); // a picked one can still be dropped
    // Dropping one leaves 199 picked, which makes room for 201 again.
    controller.setTicked(200, false);
    EXPECT_TRUE(controller.canTick(201));
}

TEST_F(BulkInviteTest, PartiesWithoutAMobileCannotBePicked)
{
    serveParties(10, 1);
    BulkInviteController controller(*container);
    load(controller);
    EXPECT_FALSE(controller.canTick(1));
    // setTicked applies the rule itself, so a caller that did not ask canTick first still cannot
    // pick a landline.
    controller.setTicked(1, true);
    EXPECT_TRUE(controller.state().selection.empty());
    controller.setAllTicked(true);
    EXPECT_EQ(controller.state().selection, (std::vector<qint64>{2, 4, 6, 8, 10}));
}

TEST_F(BulkInviteTest, TheSendAsksForADryRunAndQueuesOnlyOnYes)
{
    serveParties(10, 1);
    BulkInviteController controller(*container);
    load(controller);
    // Picks 6 before 2 so that the order of picking can be told from the order of the list.
    controller.setTicked(6, true);
    controller.setTicked(2, true);

    std::optional<BulkInviteSummary> shown;
    // Makes a confirmation step with a fixed reply that also records the summary it was shown. The
    // reply is copied because the outer call ends before the step runs, while shown must be a
    // reference for the test to see it.
    const auto answer = [&](bool yes) {
        return [&shown, yes](BulkInviteSummary dryRun) -> QCoro::Task<bool> {
            shown = dryRun;
            co_return yes;
        };
    };
    // Saying no is not an error: nothing is queued, there is no message, and the picks stay for
    // another try.
    const BulkInviteSendOutcome cancelled = syncAwait(controller.send(answer(false)));
    EXPECT_FALSE(cancelled.queued);
    EXPECT_FALSE(cancelled.message.has_value());
    ASSERT_TRUE(shown.has_value());
    // Two picks at 150 each.
    EXPECT_EQ(shown->estimatedCostToman, 300);
    EXPECT_EQ(controller.state().selection, (std::vector<qint64>{6, 2}));
    EXPECT_FALSE(controller.state().sending);

    const BulkInviteSendOutcome sent = syncAwait(controller.send(answer(true)));
    EXPECT_TRUE(sent.queued);
    // The 2 in the text matches the queued count in the real send's answer, since the dry run
    // reported 0.
    EXPECT_EQ(sent.message, QStringLiteral("2 پیام در صف ارسال قرار گرفت."));
    std::vector<Json> bodies;
    for (const TestRequest& request : requestsTo("POST", "/api/party-portal/invitations"))
        bodies.push_back(bodyOf(request));
    // The cancelled send made one dry run. The confirmed one made its own dry run and then the
    // real send, so an earlier estimate is not reused.
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_EQ(bodies[0]["dry_run"], true);
    EXPECT_EQ(bodies[1]["dry_run"], true);
    EXPECT_EQ(bodies[2]["dry_run"], false);
    EXPECT_EQ(bodies[2]["party_ids"], Json({6, 2}));
    EXPECT_EQ(bodies[2]["shop_name"], "کافه ترنج");
}

TEST_F(BulkInviteTest, ARefusedSendKeepsThePicksAndARefusedPageReplacesTheList)
{
    // Two pages, so that loadMore at the end still has a page to ask for.
    serveParties(10, 2);
    BulkInviteController controller(*container);
    load(controller);
    controller.setTicked(4, true);
    // Replaces the handler, so from here on every request is refused, the dry run and the list
    // page alike.
    server.setHandler([](const TestRequest&) {
        return TestResponse(422,
                            R"({"message":"سهمیه‌ی پیام تمام شده است."})");
    });
    // The step would say yes, but the refusal already meets the dry run, which is the first
    // request of a send.
    const BulkInviteSendOutcome refused =
        syncAwait(controller.send([](BulkInviteSummary) -> QCoro::Task<bool> { co_return true; }));
    EXPECT_EQ(refused.message, QStringLiteral("سهمیه‌ی پیام تمام شده است."));
    EXPECT_FALSE(refused.queued);
    EXPECT_EQ(controller.state().selection, (std::vector<qint64>{4}));
    EXPECT_FALSE(controller.state().sending);

    // Nothing is sent with nothing picked.
    const int before = server.requestCount();
    controller.setTicked(4, false);
    syncAwait(controller.send([](BulkInviteSummary) -> QCoro::Task<bool> { co_return true; }));
    // With an empty selection even the dry run is left out.
    EXPECT_EQ(server.requestCount(), before);

    syncAwait(controller.loadMore());
    EXPECT_EQ(controller.state().error,
              QStringLiteral("سهمیه‌ی پیام تمام شده است."));
    // A failed page must clear loading as well as set the error.
    EXPECT_FALSE(controller.state().loading);
}

} // namespace
} // namespace orvane::portal_test

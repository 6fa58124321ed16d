// The business side of one party's portal: which numbers can get a link, the invitation's request
// and the portal it reads back, and the debt reminder's outcome for each way a send can end.

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "portal/party_debt_reminder_controller.h"
#include "portal/portal_invite.h"
#include "portal/portal_providers.h"
#include "portal/portal_repository.h"
#include "support/session_fixture.h"

#include <atomic>

namespace orvane::portal_test {
namespace {

using testing::driveUntil;
using testing::syncAwait;
using testing::TestRequest;
using testing::TestResponse;

// Spelling is set aside before the digits are judged: spaces, dashes, a plus sign and Persian or
// Arabic digits do not matter, nor does the form of the prefix.
TEST(PortalMobile, AcceptsEverySpellingOfAMobileAndRefusesTheRest)
{
    // Length decides whether a leading 98 is the country code. 989121234567 has twelve digits and
    // leaves ten after it, so it passes. 98912123456 leaves only nine and fails. 9821234567 has
    // just ten in all, so its 98 belongs to the number itself.
    const std::vector<std::pair<std::optional<QString>, bool>> cases{
        {QStringLiteral("09121234567"), true},
        {QStringLiteral("۰۹۱۲۱۲۳۴۵۶۷"), true},
        {QStringLiteral("٠٩١٢١٢٣٤٥٦٧"), true},
        {QStringLiteral("+98 912 123 4567"), true},
        {QStringLiteral("989121234567"), true},
        {QStringLiteral("0098-912-123-4567"), true},
        {QStringLiteral("9121234567"), true},
        {QStringLiteral(" 0912 123 45 67 "), true},
        {QStringLiteral("02188776655"), false},  // a landline
        {QStringLiteral("98912123456"), false},  // 98 and only nine digits
        {QStringLiteral("0912123456"), false},   // ten digits beginning with 0
        {QStringLiteral("091212345678"), false}, // one digit too many
        {QStringLiteral("0912123"), false},      // short
        {QStringLiteral("9821234567"), true},    // ten digits from 9: taken as 09…
        {QStringLiteral("1234567890"), false},
        {QString(), false},
        {std::nullopt, false},
    };
    for (const auto& [phone, mobile] : cases)
        EXPECT_EQ(isPortalMobile(phone), mobile)
            << phone.value_or(QStringLiteral("<none>")).toStdString();
}

// The session's businesses; the second one is active.
class TwoBusinesses : public AuthController
{
public:
    // The active business comes second on purpose: code that took the first in the list would send
    // the wrong shop name and fail the reminder test.
    AuthState build(Ref&) override
    {
        return AuthAuthenticated{
            {Tenant{1, QStringLiteral("نانوایی سحر"), TenantStatus::active, TenantRole::owner},
             Tenant{2, QStringLiteral("کافه ترنج"), TenantStatus::active, TenantRole::staff}},
            2};
    }
};

class PartyPortalTest : public testing::SessionFixture
{
protected:
    // As each test gets its own fixture, it also gets a fresh container, and no portal cached by
    // one test reaches another.
    PartyPortalTest()
    {
        container = makeContainer(server.baseUrl(), {authControllerProvider.overrideWith([] {
                                      return std::make_shared<TwoBusinesses>();
                                  })});
    }

    // The defaults describe an invitation that went out, so a case names only what differs from
    // success. Unlike a null, Json::object() can be merged, so callers pass that when nothing
    // changes.
    static std::string portalAnswer(const Json& changes)
    {
        Json portal{{"enabled", true},
                    {"link", "https://p.example/p/abc"},
                    {"phone", "09121234567"},
                    {"last_invite_channel", "bale"},
                    {"last_invite_status", "sent"},
                    {"last_invited_at", "2025-05-01T08:30:00Z"}};
        // Merges at the top level: a given key replaces the default whole. A null stays in the
        // answer as null, which is how the cases send a status or channel without a value.
        portal.update(changes);
        return Json{{"data", portal}}.dump();
    }

    // Matches on the path alone, which is enough here because reading the portal and inviting use
    // different paths.
    std::vector<TestRequest> requestsTo(const std::string& path) const
    {
        std::vector<TestRequest> found;
        for (const TestRequest& request : server.requests())
            if (request.path == path)
                found.push_back(request);
        return found;
    }
};

TEST_F(PartyPortalTest, AnInvitationSendsTheShopNameAndReadsThePortalAfterTheAttempt)
{
    // The view count is a fraction on purpose, to show how a number that is not whole is read.
    server.enqueue(
        TestResponse(200, portalAnswer({{"view_count", 3.9},
                                        {"invite_count", 2},
                                        {"confirmation",
                                         {{"status", "disputed"},
                                          {"at", "2025-05-02T09:00:00Z"},
                                          {"note", "فاکتور دوم را نگرفته‌ام"},
                                          {"balance", 120000}}}})));
    // The portal returned is the one in the invitation's own answer. No second read follows, and
    // only one answer was queued.
    const PartyPortal portal =
        syncAwait(container->read(portalRepositoryProvider)->invite(7, QStringLiteral("کافه")));
    const std::vector<TestRequest> sent = requestsTo("/api/parties/7/portal/invite");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(bodyOf(sent[0]), (Json{{"shop_name", "کافه"}}));
    EXPECT_TRUE(portal.enabled);
    EXPECT_EQ(portal.link, QStringLiteral("https://p.example/p/abc"));
    // 3.9 is cut to 3, not rounded to 4.
    EXPECT_EQ(portal.viewCount, 3);
    EXPECT_EQ(portal.lastInviteStatus, QStringLiteral("sent"));
    EXPECT_EQ(portal.lastInviteChannel, QStringLiteral("bale"));
    // Only the presence of the time is checked, which avoids tying the test to a time zone.
    ASSERT_TRUE(portal.lastInvitedAt.has_value());
    ASSERT_TRUE(portal.confirmation.has_value());
    EXPECT_TRUE(portal.confirmation->isDisputed());
    EXPECT_EQ(portal.confirmation->note,
              QStringLiteral("فاکتور دوم را نگرفته‌ام"));
    // The answer leaves this key out, and leaving it out means not opted out.
    EXPECT_FALSE(portal.thankYouOptedOut);

    // Without view_count the party has not looked; a confirmation that is no object is none.
    server.enqueue(TestResponse(200, R"({"data":{"enabled":false,"confirmation":"no"}})"));
    const PartyPortal closed = syncAwait(container->read(portalRepositoryProvider)->getPortal(7));
    EXPECT_FALSE(closed.enabled);
    EXPECT_EQ(closed.viewCount, 0);
    EXPECT_FALSE(closed.confirmation.has_value());
    EXPECT_FALSE(closed.lastInviteStatus.has_value());

    // One body for each way to fail: enabled missing, a time that is no date, and a confirmation
    // object without its balance. A confirmation that is no object was passed over above, but once
    // it is an object its keys are required.
    for (const std::string body :
         {R"({"data":{"link":"x"}})", R"({"data":{"enabled":true,"last_invited_at":"دیروز"}})",
          R"({"data":{"enabled":true,"confirmation":{"status":"confirmed",
                                       "at":"2025-05-02T09:00:00Z"}}})"}) {
        SCOPED_TRACE(body);
        server.enqueue(TestResponse(200, body));
        EXPECT_THROW(syncAwait(container->read(portalRepositoryProvider)->getPortal(7)),
                     MalformedAnswer);
    }
}

// A reminder goes out through the invitation request, so its outcome is read from
// last_invite_status even though the HTTP answer is 200 each time.
TEST_F(PartyPortalTest, TheReminderSaysSentOnlyForASentStatus)
{
    struct Case
    {
        Json changes;
        PartyDebtReminderOutcome::Kind kind;
        QString message;
    };
    using Kind = PartyDebtReminderOutcome::Kind;
    // The first case changes nothing and so takes the defaults, status "sent" and their channel.
    // Each of the others alters one key, so a failure points to that key. An unknown status and a
    // null one end alike, as not sent with the general text.
    const std::vector<Case> cases{
        {Json::object(), Kind::sent, QStringLiteral("یادآوری با بله فرستاده شد.")},
        {{{"last_invite_channel", "sms"}},
         Kind::sent,
         QStringLiteral("یادآوری با پیامک فرستاده شد.")},
        {{{"last_invite_channel", nullptr}},
         Kind::sent,
         QStringLiteral("یادآوری با پیام فرستاده شد.")},
        {{{"last_invite_status", "daily_limit"}},
         Kind::notSent,
         QStringLiteral("سقف پیام امروز تمام شد.")},
        {{{"last_invite_status", "recently_sent"}},
         Kind::notSent,
         QStringLiteral("به‌تازگی به همین شماره پیام داده شده.")},
        {{{"last_invite_status", "unreachable"}},
         Kind::notSent,
         QStringLiteral("سرویس پیام در دسترس نبود.")},
        {{{"last_invite_status", "blocked"}}, Kind::notSent, QStringLiteral("ارسال انجام نشد.")},
        {{{"last_invite_status", nullptr}}, Kind::notSent, QStringLiteral("ارسال انجام نشد.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.changes.dump());
        server.enqueue(TestResponse(200, portalAnswer(c.changes)));
        // A new controller for each case, so no state carries over from the send before.
        PartyDebtReminderController reminder(*container, 7);
        const PartyDebtReminderOutcome outcome = syncAwait(reminder.send());
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(outcome.message, c.message);
        // Must be clear after an undelivered reminder as well as a sent one, or the next could not
        // start.
        EXPECT_FALSE(reminder.sending());
    }
    // The name of the active business went with every send.
    for (const TestRequest& request : requestsTo("/api/parties/7/portal/invite"))
        EXPECT_EQ(bodyOf(request), (Json{{"shop_name", "کافه ترنج"}}));
}

// The server's portal changes only when the invitation arrives, so a read made too early would
// return the old null status and the last wait would fail.
TEST_F(PartyPortalTest, TheReminderReadsThePortalAgainOnlyAfterTheServerAnswered)
{
    // The server's copy of party 7's portal: no send until the invitation.
    auto invited = std::make_shared<std::atomic<bool>>(false);
    // The handler holds its own share of the flag, since the server keeps the handler. The flag is
    // atomic so that it may be set and read from different threads.
    server.setHandler([invited](const TestRequest& request) {
        if (request.method == "GET")
            return TestResponse(200, invited->load()
                                         ? portalAnswer(Json::object())
                                         : portalAnswer({{"last_invite_status", nullptr}}));
        // Only party 7 can be invited. An invitation for party 8 falls through to the 429 below.
        if (request.path == "/api/parties/7/portal/invite") {
            // Set before the answer is returned, so any read that follows the answer already sees
            // the sent status.
            invited->store(true);
            return TestResponse(200, portalAnswer(Json::object()));
        }
        return TestResponse(429, R"({"message":"صبر کنید.","error":"throttled"})");
    });
    std::vector<AsyncValue<PartyPortal>> seen;
    // The listener keeps the portal in use, so that a reload has someone to fetch for. Firing at
    // once puts a first value in seen, which makes seen.back() valid later. The subscription is
    // declared after seen and is therefore destroyed before it.
    Subscription watch = container->listen(
        partyPortalProvider(7),
        [&](const auto&, const AsyncValue<PartyPortal>& next) { seen.push_back(next); },
        FireImmediately::yes);
    // Waits for the first read to reach the server, so that a second one can be put down to the
    // reminder.
    ASSERT_TRUE(driveUntil([&] { return requestsTo("/api/parties/7/portal").size() == 1; }));

    // A refused request is told and reloads nothing.
    PartyDebtReminderController refused(*container, 8);
    // The 429 becomes an ordinary notSent outcome with the server's message and does not reach the
    // caller as an exception.
    const PartyDebtReminderOutcome failure = syncAwait(refused.send());
    EXPECT_EQ(failure.kind, PartyDebtReminderOutcome::Kind::notSent);
    EXPECT_EQ(failure.message, QStringLiteral("صبر کنید."));
    EXPECT_FALSE(refused.sending());

    PartyDebtReminderController reminder(*container, 7);
    EXPECT_EQ(syncAwait(reminder.send()).kind, PartyDebtReminderOutcome::Kind::sent);
    // Exactly two reads in all: the one from listening and the one after the sent reminder. The
    // refused send added none.
    ASSERT_TRUE(driveUntil([&] { return requestsTo("/api/parties/7/portal").size() == 2; }));
    // A separate wait, because the request reaching the server does not mean its answer has been
    // parsed and delivered to the listener.
    ASSERT_TRUE(driveUntil([&] {
        // There may be no value yet while the reload is under way, so the pointer is checked
        // before the status is read.
        const PartyPortal* portal = seen.back().valueOrNull();
        return portal && portal->lastInviteStatus == QStringLiteral("sent");
    }));
}

} // namespace
} // namespace orvane::portal_test

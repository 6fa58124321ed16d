// A business's invitations of its parties to their portal over HTTP: the outcome a test chooses,
// the message naming the business as the server stores it, and the parties it refuses.
#include "tools/stand_in_server/tests/invoicing_fixture.h"

namespace orvane::standin::testing {
namespace {

// Scripts the server's next invitation result and then checks it from three sides. A test posts a
// status and a channel to the control route, sends the invitation as the market business, and
// compares the answer with a later read of the portal and with the output lines the server wrote.
// Parties are found by name, because their ids are the server's own. The control call has to come
// before the invitation it is meant to decide.
class PartyPortalInvites : public InvoicingFixture
{
protected:
    std::int64_t partyNamed(const std::string& name)
    {
        const Answer list = call(m_market, "GET", "/api/parties?is_active=all");
        for (const Json& party : list.body["data"])
            if (party["name"] == name)
                return party["id"].get<std::int64_t>();
        // ADD_FAILURE marks the test failed but does not stop it, so the 0 goes on into the
        // caller's path and later checks may fail as well. The first failure is the one to read.
        ADD_FAILURE() << "no party " << name;
        return 0;
    }
    std::string invitePath(std::int64_t id)
    {
        return "/api/parties/" + std::to_string(id) + "/portal/invite";
    }
    std::vector<std::string> inviteLines() const
    {
        // The captured output also holds other kinds of line, such as sign-in codes, so only the
        // invitation prefix counts. Order is kept, which makes back() the newest invitation.
        std::vector<std::string> found;
        for (const std::string& line : lines())
            if (line.starts_with("portal invite to "))
                found.push_back(line);
        return found;
    }
};

TEST_F(PartyPortalInvites, EachChosenOutcomeIsAnsweredAndOnlyASentOneGoesOut)
{
    const std::int64_t hamid = partyNamed("حمید کریمی");
    const std::string portalPath = "/api/parties/" + std::to_string(hamid) + "/portal";
    // The portal starts disabled, so the enabled value checked in the loop comes from the first
    // invitation.
    EXPECT_EQ(call(m_market, "GET", portalPath).body["data"]["enabled"], false);

    struct Case
    {
        std::string status, channel;
    };
    // The order gives the expected count of lines: 1 after the first case, still 1 through the
    // four that are not sent, and 2 after the last. "sent" appears once for each channel.
    const std::vector<Case> cases{{"sent", "sms"},           {"daily_limit", "sms"},
                                  {"recently_sent", "bale"}, {"unreachable", "sms"},
                                  {"blocked", "bale"},       {"sent", "bale"}};
    std::string link;
    std::size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status + " via " + c.channel);
        // Fatal on purpose: without the new outcome the checks below would compare this case with
        // a result it never chose.
        ASSERT_EQ(send("POST", "/_stand-in/portal-invite",
                       Json{{"status", c.status}, {"channel", c.channel}})
                      .status,
                  200);
        // Whatever name the client sends, the message names the business it keeps.
        const Answer answer =
            call(m_market, "POST", invitePath(hamid), Json{{"shop_name", "فروشگاه قدیمی"}});
        // An invitation that did not go out is still a 200; its result is read from
        // last_invite_status.
        ASSERT_EQ(answer.status, 200);
        const Json& portal = answer.body["data"];
        EXPECT_EQ(portal["enabled"], true);
        EXPECT_EQ(portal["last_invite_status"], c.status);
        EXPECT_EQ(portal["last_invite_channel"], c.channel);
        EXPECT_EQ(portal["phone"], "09121234567");
        // One link for the party, made by its first invitation.
        if (link.empty())
            link = portal["link"].get<std::string>();
        EXPECT_EQ(portal["link"], link);
        EXPECT_EQ(call(m_market, "GET", portalPath).body["data"], portal);
        sent += c.status == "sent";
        const std::vector<std::string> out = inviteLines();
        // This has to be fatal and come before out.back(), which is undefined on an empty vector.
        // In a sent case the count is at least 1, so a last line exists.
        ASSERT_EQ(out.size(), sent);
        if (c.status == "sent") {
            EXPECT_TRUE(out.back().starts_with("portal invite to 09121234567 via " + c.channel +
                                               ": سوپرمارکت برادران رضایی | "))
                << out.back();
            EXPECT_TRUE(out.back().ends_with(link)) << out.back();
            EXPECT_EQ(out.back().find("فروشگاه قدیمی"), std::string::npos);
            EXPECT_TRUE(portal["last_invited_at"].is_string());
        }
    }
}

TEST_F(PartyPortalInvites, PartiesWithoutAMobileOrUnknownAreRefused)
{
    const Answer landline =
        call(m_market, "POST", invitePath(partyNamed("رستوران شب‌های تهران")),
             Json{{"shop_name", ""}});
    EXPECT_EQ(landline.status, 422);
    // The error code is compared exactly, while the message for people only has to be there.
    EXPECT_EQ(landline.body["error"], "no_mobile");
    EXPECT_FALSE(landline.body["message"].get<std::string>().empty());
    EXPECT_EQ(call(m_market, "POST", invitePath(999999), Json{{"shop_name", ""}}).status, 404);
    // The control route refuses a missing status and an unknown channel alike.
    EXPECT_EQ(send("POST", "/_stand-in/portal-invite", Json{{"channel", "sms"}}).status, 422);
    EXPECT_EQ(
        send("POST", "/_stand-in/portal-invite", Json{{"status", "sent"}, {"channel", "x"}}).status,
        422);
    // Each test has its own captured lines, so an empty list covers every request made above.
    EXPECT_TRUE(inviteLines().empty());
}

} // namespace
} // namespace orvane::standin::testing

// Remote card payments' realtime side over HTTP: the terminal list names the realtime socket,
// a payment request's channel is signed only for the business that holds the request, and the
// control route plays the terminal only for a request still open.
#include "tools/stand_in_server/tests/invoicing_fixture.h"

namespace orvane::standin::testing {
namespace {

// Checks who may follow a card payment request and how the control route settles it. Setup builds
// the chain a request depends on: a party, an issued sale, a cash account, a terminal tied to that
// account, and then the request. The tests use the request's id both as the end of a channel name
// and as part of the control path.
class PosRealtime : public InvoicingFixture
{
protected:
    void SetUp() override
    {
        // The base setup comes first, since the calls below need its running server and its
        // m_shop.
        InvoicingFixture::SetUp();
        const Json party =
            call(m_shop, "POST", "/api/parties", Json{{"type", "customer"}, {"name", "خریدار"}})
                .body["data"]["id"];
        const std::int64_t sale =
            createDraft(m_shop, draftBody(party, {line(productId(m_shop, "D-2103"), 1, 1'000)}));
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs on
        // a sale that was not issued.
        ASSERT_EQ(issue(m_shop, sale).status, 200);
        std::int64_t cash = 0;
        for (const Json& account : data(m_shop, "/api/treasury-accounts"))
            if (account["type"] == "cash")
                cash = account["id"];
        // The terminal has to exist before the request; without one the server answers 422.
        call(m_shop, "POST", "/api/pos-terminals",
             Json{{"name", "پیشخوان"}, {"treasury_account_id", cash}});
        // The last argument is the request's key, which this route requires.
        request =
            call(m_shop, "POST", "/api/pos-payment-requests", Json{{"invoice_id", sale}}, "k-1")
                .body["data"]["id"];
    }

    std::string request;
};

TEST_F(PosRealtime, TheListNamesTheSocketAndARequestsChannelIsSignedForItsBusinessOnly)
{
    const Answer list = call(m_shop, "GET", "/api/pos-terminals");
    // The port is asked of the running server, not written as a constant. The extra parentheses
    // keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(list.body["realtime"], (Json{{"key", "orvane-stand-in"},
                                           {"host", "127.0.0.1"},
                                           {"port", m_server->realtimePort()},
                                           {"scheme", "ws"}}));
    const auto auth = [&](const std::string& business, const std::string& socket,
                          const std::string& channel) {
        return call(business, "POST", "/api/pos-payment-requests/realtime-auth",
                    Json{{"socket_id", socket}, {"channel_name", channel}});
    };
    const std::string own = "private-pos-request." + request;
    const Answer signature = auth(m_shop, "1.7", own);
    ASSERT_EQ(signature.status, 200);
    // The socket id is part of what is signed: "1.7" twice gives equal bodies, and "2.7" on the
    // same channel gives another.
    EXPECT_EQ(auth(m_shop, "1.7", own).body, signature.body) << "a signature is stable";
    EXPECT_NE(auth(m_shop, "2.7", own).body, signature.body) << "and made for its connection";
    // Another business's request is not this one's to follow.
    EXPECT_EQ(auth(m_market, "1.7", own).status, 403);
}

TEST_F(PosRealtime, TheControlRoutePlaysTheTerminalOnlyForAnOpenRequest)
{
    const std::string control = "/_stand-in/pos-payment-requests/";
    // The refused status must leave the request open, or the "paid" below would be refused too.
    EXPECT_EQ(send("POST", control + request, Json{{"status", "refunded"}}).status, 422);
    EXPECT_EQ(send("POST", control + "pr-404", Json{{"status", "paid"}}).status, 404);
    const Answer paid = send("POST", control + request, Json{{"status", "paid"}});
    ASSERT_EQ(paid.status, 200);
    EXPECT_EQ(paid.body["data"]["status"], "paid");
    EXPECT_TRUE(paid.body["data"]["ref_num"].is_string());
    // Once paid, the request takes no further result, and the read below shows that the refused
    // call left the status alone.
    EXPECT_EQ(send("POST", control + request, Json{{"status", "failed"}}).status, 422);
    EXPECT_EQ(call(m_shop, "GET", "/api/pos-payment-requests/" + request).body["data"]["status"],
              "paid");
}

} // namespace
} // namespace orvane::standin::testing

// One reading run against a local server and outside shops answered from memory: what is
// claimed, read, reported and counted, the spacing between requests to one site, and the
// breaker that pauses a site after repeated refusals.

#include "platform/storage/preferences_store.h"
#include "price_radar/price_radar_providers.h"
#include "price_radar/radar_device_store.h"
#include "price_radar/radar_reading_engine.h"
#include "support/fake_page_transport.h"
#include "support/general_client_fixture.h"

namespace orvane::radar_reading_engine_test {
namespace {

using namespace std::chrono_literals;
using testing::bodyOf;
using testing::driveUntil;
using testing::pricedPage;
using testing::syncAwait;
using testing::TestResponse;

// Joins the parts without escaping, so they must hold no quotes or backslashes. The claim token is
// derived from the id: "a1" gives "t-a1".
std::string item(const std::string& id, const std::string& site, const std::string& url)
{
    return R"({"watch_id":")" + id + R"(","claim_token":"t-)" + id + R"(","url":")" + url +
           R"(","site":")" + site + R"("})";
}

// The two sites differ in price unit, and only mall sets its own spacing; shop leaves it to the
// engine's default. The slug "gone" is left out so that a test can use it as an unknown site.
const std::string kCatalog = R"({"data":{"sites":[
    {"slug":"shop","name":"Shop","domains":["shop.ir"],"price_unit":"rial"},
    {"slug":"mall","name":"Mall","domains":["mall.ir"],"price_unit":"toman",
     "limits":{"request_spacing_seconds":1}}]}})";

class RadarReadingEngineTest : public testing::GeneralClientFixture
{
protected:
    RadarReadingEngineTest()
    {
        // Stamps each page request with the fake clock, so the gaps measured between requests are
        // fake time and do not depend on the machine's speed.
        transport->now = [this] { return clock.now(); };
        setAnswers(R"({"data":{"items":[]}})");
    }
    ~RadarReadingEngineTest() override { server.stop(); }

    // Replaces the whole handler. `readingsStatus` answers every path other than claim and
    // catalog, so 500 makes the reports fail while the run can still claim and look up sites.
    void setAnswers(std::string claim, int readingsStatus = 200)
    {
        server.setHandler([claim, readingsStatus](const testing::TestRequest& request) {
            if (request.path == "/api/price-radar/claim")
                return TestResponse(200, claim);
            if (request.path == "/api/price-radar/catalog")
                return TestResponse(200, kCatalog);
            return TestResponse(readingsStatus, "{}");
        });
    }

    // Runs to the end, moving the fake clock over every wait.
    void run()
    {
        auto done = std::make_shared<bool>(false);
        // Activities are appended, not cleared, so a second run in the same test adds to those of
        // the first.
        record(engine.runOnce([this](const RadarActivity& a) { activities.push_back(a); }), done);
        while (!*done) {
            // Waits until the run has ended or sleeps on the fake clock. On a timeout the
            // assertion leaves this method, which keeps the loop from spinning forever.
            ASSERT_TRUE(driveUntil([&] { return *done || clock.pendingTimers() > 0; }));
            // Checked again because the wait may have ended with the run itself, when there may be
            // no pending delay to take the front of.
            if (!*done)
                clock.advance(clock.pendingDelays().front());
        }
    }

    // "status:price" of every reading sent, in order.
    std::vector<std::string> reports() const
    {
        // Each entry starts with the watch id: "a1:ok:1000" for a price, "x1:unsupported_site"
        // where the reading has none. The size check guards the use of index 0, as the engine is
        // expected to send one reading per request.
        std::vector<std::string> sent;
        for (const auto& request : server.requests()) {
            if (request.path != "/api/price-radar/readings")
                continue;
            const Json body = bodyOf(request);
            EXPECT_EQ(body["readings"].size(), 1u);
            const Json& reading = body["readings"][0];
            sent.push_back(reading["watch_id"].get<std::string>() + ":" +
                           reading["status"].get<std::string>() +
                           (reading.contains("price") ? ":" + reading["price"].dump() : ""));
        }
        return sent;
    }

    int requestsTo(const std::string& path) const
    {
        int count = 0;
        for (const auto& request : server.requests())
            count += request.path == path;
        return count;
    }

    // The declaration order matters from here to the engine: members are built top down, the store
    // takes `preferences`, and the engine takes the transport and the store.
    std::shared_ptr<testing::FakePageTransport> transport =
        std::make_shared<testing::FakePageTransport>();
    std::shared_ptr<MemoryPreferencesStore> preferences =
        std::make_shared<MemoryPreferencesStore>();
    std::shared_ptr<RadarDeviceStore> store =
        std::make_shared<SharedPrefsRadarDeviceStore>(preferences, clock);
    // Time and sleep both come from the fake clock, so a wait inside the engine ends only when
    // run() advances it.
    RadarReadingEngine engine{container->read(priceRadarRepositoryProvider),
                              std::make_shared<PricePageFetcher>(transport),
                              store,
                              [this] { return clock.now(); },
                              [this](std::chrono::milliseconds d) { return clock.sleep(d); },
                              7};
    std::vector<RadarActivity> activities;
    // Neither this nor `error` is cleared by run(), so a test that runs twice has to reset what it
    // checks again.
    std::optional<RadarRunSummary> summary;
    std::exception_ptr error;

private:
    // Sets `done` after a result and after an exception alike; without the catch, a failing run
    // would leave run() waiting until it timed out.
    QCoro::Task<> record(QCoro::Task<RadarRunSummary> task, std::shared_ptr<bool> done)
    {
        try {
            summary = co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
        *done = true;
    }
};

TEST_F(RadarReadingEngineTest, AClaimWithoutItemsAsksForNothingElse)
{
    // The only watch is listed as skipped, which counts as neither read nor failed but is passed
    // on in the summary with its reason.
    setAnswers(R"({"data":{"items":[],"skipped":[{"watch_id":"w9","reason":"hourly_cap",
                   "retry_after_seconds":60}]}})");
    run();
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->failed, 0);
    EXPECT_EQ(summary->read, 0);
    ASSERT_EQ(summary->skipped.size(), 1u);
    EXPECT_EQ(summary->skipped[0].reason, "hourly_cap");
    EXPECT_EQ(requestsTo("/api/price-radar/catalog"), 0);
    const Json claim = bodyOf(server.requests().front());
    EXPECT_EQ(claim["platform"], "windows");
    EXPECT_TRUE(claim["device_id"].get<std::string>().starts_with("dev-"));
    EXPECT_FALSE(claim.contains("watch_ids"));
}

TEST_F(RadarReadingEngineTest, ReadsEachItemInTurnAndSpacesOneSite)
{
    // The sites are interleaved so that spacing within shop can be told from the free passage to
    // mall. The order is also the order expected of the reports.
    setAnswers(R"({"data":{"items":[)" + item("a1", "shop", "https://shop.ir/1") + "," +
               item("m1", "mall", "https://mall.ir/1") + "," +
               item("a2", "shop", "https://shop.ir/2") + "," +
               item("x1", "gone", "https://gone.ir/1") + "," +
               item("a3", "shop", "https://shop.ir/3") + R"(]}})");
    transport->pages[QStringLiteral("https://shop.ir/1")] = {pricedPage(1000)};
    transport->pages[QStringLiteral("https://mall.ir/1")] = {pricedPage(1250000)};
    // The page offers two prices, 2000 and 5 IRT. The report is 50: the 5 toman turned into rials,
    // although the catalog gives this site's unit as rial.
    transport->pages[QStringLiteral("https://shop.ir/2")] = {pricedPage(
        2000, R"(,"x":[{"@type":"Product","offers":{"price":"5","priceCurrency":"IRT"}}])")};
    transport->pages[QStringLiteral("https://shop.ir/3")] = {{302, {"/a", "/b"}, {}}};
    run();
    ASSERT_FALSE(error);
    ASSERT_TRUE(summary);
    // Toman pages are reported in rials; an unknown site is failed without a request; a
    // redirect to several places fails that item only.
    EXPECT_EQ(reports(), (std::vector<std::string>{"a1:ok:1000", "m1:ok:12500000", "a2:ok:50",
                                                   "x1:unsupported_site", "a3:invalid_url"}));
    EXPECT_EQ(summary->failed, 2);
    EXPECT_EQ(summary->read, 3);
    EXPECT_EQ(summary->deferred, 0);
    // Counts the pages that gave a price, not the requests: four were sent, but a3's redirect
    // yielded no reading.
    EXPECT_EQ(syncAwait(store->readsToday()), 3);

    // The requests are a1, m1, a2 and a3 at indexes 0 to 3; x1 never reaches the transport. So
    // gap(0, 2) and gap(2, 3) both measure shop against shop.
    ASSERT_EQ(transport->requests.size(), 4u);
    const auto gap = [&](int from, int to) {
        return transport->requests[from].at.msecsTo(transport->requests[to].at);
    };
    EXPECT_EQ(gap(0, 1), 0); // another site does not wait
    // The wait is checked as a range of 8 to 11 seconds, not as one exact value.
    EXPECT_GE(gap(0, 2), 8000);
    EXPECT_LT(gap(0, 2), 11000);
    EXPECT_GE(gap(2, 3), 8000);
    EXPECT_EQ(activities.front(),
              (RadarActivity{RadarActivityKind::reading, QStringLiteral("https://shop.ir/1"), {}}));
}

TEST_F(RadarReadingEngineTest, APriceOfMoreRialsThanAnyAmountIsAnUnreadablePage)
{
    // Toman pages are made rials before they are judged, so the limit of 10^15 rials is 10^14
    // toman; a shop's 10^18 toman once wrapped around instead.
    struct Case
    {
        std::string id, site;
        PageAnswer page;
        std::string report;
    };
    // Wraps raw HTML for the price forms that need their own markup: an exponent in JSON-LD and a
    // meta tag.
    const auto page = [](const char* html) { return PageAnswer{200, {}, QByteArray(html)}; };
    // Each limit is tried at its edge and one above. For mall 100000000000000 toman make exactly
    // 10^15 rials and pass, and one toman more makes 10^15 + 10 and fails. The last two would
    // reach 10^19 and 5×10^19 rials, past the signed 64-bit maximum of about 9.2×10^18.
    const std::vector<Case> cases{
        {"m1", "mall", pricedPage(100'000'000'000'000), "m1:ok:1000000000000000"},
        {"m2", "mall", pricedPage(100'000'000'000'001), "m2:not_found"},
        {"a1", "shop", pricedPage(1'000'000'000'000'000), "a1:ok:1000000000000000"},
        {"a2", "shop", pricedPage(1'000'000'000'000'001), "a2:not_found"},
        {"a3", "shop",
         page(R"(<script type="application/ld+json">{"@type":"Product","name":"x",)"
              R"("offers":{"price":1e18,"priceCurrency":"IRT"}}</script>)"),
         "a3:not_found"},
        {"m3", "mall",
         page(R"(<meta property="product:price:amount" content="5000000000000000000">)"
              R"(<meta property="product:price:currency" content="TOMAN">)"),
         "m3:not_found"},
    };
    std::string items;
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        // The host is built from the slug, which fits the catalog because its domains are shop.ir
        // and mall.ir.
        const std::string url = "https://" + c.site + ".ir/" + c.id;
        items += (items.empty() ? "" : ",") + item(c.id, c.site, url);
        transport->pages[QString::fromStdString(url)] = {c.page};
        expected.push_back(c.report);
    }
    setAnswers(R"({"data":{"items":[)" + items + "]}}");
    run();
    ASSERT_FALSE(error);
    ASSERT_TRUE(summary);
    EXPECT_EQ(reports(), expected);
    // Only the two prices that lie exactly on the limit count as read; the other four pages count
    // as failed.
    EXPECT_EQ(summary->read, 2);
    EXPECT_EQ(summary->failed, 4);
    EXPECT_EQ(syncAwait(store->readsToday()), 2);
}

TEST_F(RadarReadingEngineTest, TheBreakerPausesASiteAfterRepeatedRefusals)
{
    std::string items;
    for (int i = 1; i <= 5; ++i)
        items += (i > 1 ? "," : "") +
                 item("a" + std::to_string(i), "shop", "https://shop.ir/" + std::to_string(i));
    // The limits come with the claim, not from the catalog: three refusals pause the site for 60
    // minutes. Five items leave two to be deferred after the third refusal.
    setAnswers(R"({"data":{"items":[)" + items +
               R"(],"sites":{"shop":{"limits":{"breaker_threshold":3,"breaker_pause_minutes":60,
                  "request_spacing_seconds":0}}}}})");
    transport->fallback = [](const QUrl&) { return PageAnswer{403, {}, {}}; };
    run();
    ASSERT_TRUE(summary);
    EXPECT_EQ(reports(), (std::vector<std::string>{"a1:blocked", "a2:blocked", "a3:blocked",
                                                   "a4:deferred", "a5:deferred"}));
    // Deferred items are reported and counted apart from failures, and no page request is made for
    // them: three requests for five items.
    EXPECT_EQ(summary->failed, 3);
    EXPECT_EQ(summary->read, 0);
    EXPECT_EQ(summary->deferred, 2);
    EXPECT_EQ(transport->requests.size(), 3u);
    EXPECT_EQ(activities.back(),
              (RadarActivity{RadarActivityKind::deferred, QStringLiteral("https://shop.ir/5"),
                             QStringLiteral("site_paused")}));
    const auto paused = syncAwait(store->pausedUntil());
    ASSERT_EQ(paused.count(QStringLiteral("shop")), 1u);
    // The pause is counted from the last refused request: 60 minutes are the 3600 seconds added
    // here.
    EXPECT_EQ(paused.at(QStringLiteral("shop")), transport->requests.back().at.addSecs(3600));
    EXPECT_EQ(syncAwait(store->readsToday()), 0);

    // The next run defers the site without reading it.
    transport->requests.clear();
    run();
    EXPECT_TRUE(transport->requests.empty());
}

TEST_F(RadarReadingEngineTest, ASuccessResetsTheRefusalsInARow)
{
    // Gives three refusals in all but never more than two in a row, because a3 succeeds between a2
    // and a4.
    setAnswers(R"({"data":{"items":[)" + item("a1", "shop", "https://shop.ir/1") + "," +
               item("a2", "shop", "https://shop.ir/2") + "," +
               item("a3", "shop", "https://shop.ir/3") + "," +
               item("a4", "shop", "https://shop.ir/4") + R"(]}})");
    // The page set for the third address takes precedence over this fallback, so only that item
    // succeeds. A 429 is reported as blocked, just as a 403 is.
    transport->fallback = [](const QUrl&) { return PageAnswer{429, {}, {}}; };
    transport->pages[QStringLiteral("https://shop.ir/3")] = {pricedPage(10)};
    run();
    EXPECT_EQ(reports(),
              (std::vector<std::string>{"a1:blocked", "a2:blocked", "a3:ok:10", "a4:blocked"}));
    EXPECT_TRUE(syncAwait(store->pausedUntil()).empty());
}

TEST_F(RadarReadingEngineTest, LostReportsDoNotStopTheRunButOtherErrorsDo)
{
    setAnswers(R"({"data":{"items":[)" + item("a1", "shop", "https://shop.ir/1") + "," +
                   item("m1", "mall", "https://mall.ir/1") + R"(]}})",
               500);
    transport->fallback = [](const QUrl&) { return pricedPage(7); };
    run();
    ASSERT_TRUE(summary);
    // Both reports were tried although the first one failed, and both pages still count as read
    // today.
    EXPECT_EQ(requestsTo("/api/price-radar/readings"), 2);
    EXPECT_EQ(syncAwait(store->readsToday()), 2);

    // Cleared by hand so that the check below proves the second run produced no summary, not
    // merely that an old one remained.
    summary.reset();
    transport->fallback = [](const QUrl&) -> PageAnswer { throw std::runtime_error("boom"); };
    run();
    EXPECT_TRUE(error);
    EXPECT_FALSE(summary);
    // Still the two from the first run: the exception ended the second one before it reported or
    // counted anything.
    EXPECT_EQ(requestsTo("/api/price-radar/readings"), 2);
    EXPECT_EQ(syncAwait(store->readsToday()), 2);
}

} // namespace
} // namespace orvane::radar_reading_engine_test

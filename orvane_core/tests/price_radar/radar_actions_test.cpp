// Acting on suggestions and changes reloads exactly the lists the action made stale, and
// nothing when the server refused.

#include "price_radar/price_radar_exception.h"
#include "price_radar/price_radar_providers.h"
#include "price_radar/radar_actions.h"
#include "support/general_client_fixture.h"

#include <set>

namespace orvane::radar_actions_test {
namespace {

using testing::driveUntil;
using testing::syncAwait;
using testing::TestResponse;

// Serves both the reads of w1 and every accepted write under "/watches", so create and update also
// come back with the id w1.
const std::string kWatchAnswer =
    R"({"data":{"id":"w1","source_kind":"url","source_key":"k","label":"L"}})";

// The constructor installs the handler, subscribes to five providers and waits for their first
// reads. A test then takes a snapshot of the read counts, acts, settles and compares; a path whose
// count grew was reloaded.
class RadarActionsTest : public testing::GeneralClientFixture
{
protected:
    RadarActionsTest()
    {
        // The order of the checks matters. A refusal has to come first, and the "/watches" writes
        // must be caught before the general POST, or create would receive a price change in place
        // of a watch.
        server.setHandler([this](const testing::TestRequest& request) {
            // Reads are still answered during a refusal, so a reload made by mistake would succeed
            // and be counted.
            if (request.method != "GET" && refuse)
                return TestResponse(403, R"({"error":"consent_required","message":"x"})");
            if (request.method != "GET" && request.path.find("/watches") != std::string::npos)
                return TestResponse(200, kWatchAnswer);
            if (request.method == "POST")
                return TestResponse(200, R"({"data":{"id":"c9","old_price":1,"new_price":2}})");
            // The summary and the single watch are objects; the remaining reads are lists and
            // share the empty array at the end.
            if (request.path.ends_with("/summary"))
                return TestResponse(200, R"({"data":{"watches":1}})");
            if (request.path.ends_with("/watches/w1"))
                return TestResponse(200, kWatchAnswer);
            return TestResponse(200, R"({"data":[]})");
        });
        // Watched, as the page watches them.
        keep.push_back(
            container->listen(priceRadarSuggestionsProvider, [](const auto&, const auto&) {}));
        keep.push_back(
            container->listen(priceRadarChangesProvider, [](const auto&, const auto&) {}));
        keep.push_back(
            container->listen(priceRadarWatchesProvider, [](const auto&, const auto&) {}));
        keep.push_back(
            container->listen(priceRadarSummaryProvider, [](const auto&, const auto&) {}));
        keep.push_back(container->listen(priceRadarWatchProvider(QStringLiteral("w1")),
                                         [](const auto&, const auto&) {}));
        settle();
    }

    // With nothing expected, this waits for the first load in the constructor, and later simply
    // leaves time for stray reads.
    void settle() { settleAfter({}, {}); }

    // Waits for each expected path to be read again since `before` (a rebuild is queued, so its
    // read can come after the lists are done loading), then a little longer for any unexpected one.
    void settleAfter(const std::map<std::string, int>& before,
                     const std::set<std::string>& expected)
    {
        driveUntil(
            [&] {
                // Counts must exceed the snapshot, because after the first load each path has
                // already been read and its mere presence proves nothing. The size of five stands
                // for the five watched paths; a GET to a sixth path would keep the condition false
                // until the time limit.
                const auto now = readsNow();
                for (const auto& path : expected) {
                    if (countOf(now, path) <= countOf(before, path))
                        return false;
                }
                return now.size() == 5 && !loading();
            },
            2000);
        // The condition is never true, so the whole wait is used. Ending it early could let an
        // unexpected reload arrive after the comparison.
        driveUntil([] { return false; }, 50);
    }

    bool loading() const
    {
        return container->read(priceRadarSuggestionsProvider).isLoading() ||
               container->read(priceRadarSummaryProvider).isLoading() ||
               container->read(priceRadarChangesProvider).isLoading();
    }

    // Reads per path, from the server's own record: the handler runs on the server's thread.
    std::map<std::string, int> readsNow() const
    {
        std::map<std::string, int> reads;
        // Only GETs are counted, which keeps the action's own POST, PATCH or DELETE from looking
        // like a reload. The key is the path without its query, so the list's paging does not
        // matter.
        for (const auto& request : server.requests()) {
            if (request.method == "GET")
                ++reads[request.path];
        }
        return reads;
    }

    static int countOf(const std::map<std::string, int>& reads, const std::string& path)
    {
        // A path not in the snapshot counts as zero, so its first read already registers as
        // growth.
        const auto found = reads.find(path);
        return found == reads.end() ? 0 : found->second;
    }

    RadarActions& actions() { return *container->read(priceRadarActionsProvider); }

    // The watch id equals that of the watched single-watch provider, so reloading the suggestion's
    // watch shows up as `kWatch`.
    RadarSuggestion suggestion()
    {
        RadarSuggestion s;
        s.id = QStringLiteral("s1");
        s.priceWatchId = QStringLiteral("w1");
        return s;
    }

    // Looked up by the handler at each request, so it must be set before the action is called.
    bool refuse = false;
    // Keeps the subscriptions for the length of the test. As a member of the derived class it is
    // destroyed before the base fixture, and so before the container.
    std::vector<Subscription> keep;
};

const std::string kSuggestions = "/api/price-radar/suggestions";
const std::string kSummary = "/api/price-radar/summary";
const std::string kWatches = "/api/price-radar/watches";
const std::string kChanges = "/api/price-radar/changes";
const std::string kWatch = "/api/price-radar/watches/w1";

TEST_F(RadarActionsTest, EachActionReloadsWhatItChanged)
{
    struct Case
    {
        const char* name;
        // Receives everything it needs as arguments, so the table's lambdas capture nothing.
        std::function<void(RadarActions&, const RadarSuggestion&)> act;
        std::set<std::string> reloaded;
    };
    // Apply and dismiss reload all five paths, undo only the summary and the changes. Create and
    // remove leave out `kWatch`, although w1 is still being watched here; a read of it would put
    // an additional path in the set and fail the case.
    const std::vector<Case> cases{
        {"apply",
         [](RadarActions& a, const RadarSuggestion& s) {
             // The id c9 comes from the server's answer, which shows that the action hands back
             // the resulting change.
             EXPECT_EQ(syncAwait(a.apply(s, false)).id, QStringLiteral("c9"));
         },
         {kSuggestions, kSummary, kWatches, kChanges, kWatch}},
        {"dismiss",
         [](RadarActions& a, const RadarSuggestion& s) { syncAwait(a.dismiss(s)); },
         {kSuggestions, kSummary, kWatches, kChanges, kWatch}},
        {"undo",
         [](RadarActions& a, const RadarSuggestion&) { syncAwait(a.undo(QStringLiteral("c9"))); },
         {kSummary, kChanges}},
        {"create",
         [](RadarActions& a, const RadarSuggestion&) {
             PriceWatchDraft draft;
             draft.productId = 7;
             EXPECT_EQ(syncAwait(a.create(draft)).id, QStringLiteral("w1"));
         },
         {kSuggestions, kSummary, kWatches}},
        {"update",
         [](RadarActions& a, const RadarSuggestion&) {
             syncAwait(a.update(QStringLiteral("w1"), Json{{"is_active", false}}));
         },
         {kSuggestions, kSummary, kWatches, kWatch}},
        // The deleted watch's own entry leaves with its page.
        {"remove",
         [](RadarActions& a, const RadarSuggestion&) { syncAwait(a.remove(QStringLiteral("w1"))); },
         {kSuggestions, kSummary, kWatches}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture and the counts keep growing, so each needs a fresh snapshot
        // taken before it acts.
        const auto before = readsNow();
        c.act(actions(), suggestion());
        settleAfter(before, c.reloaded);
        std::set<std::string> reloaded;
        for (const auto& [path, count] : readsNow()) {
            // Any growth counts once: a path read twice is the same as one read a single time.
            if (count > countOf(before, path))
                reloaded.insert(path);
        }
        // Equal sets catch both directions, a stale list that was not read again and a list read
        // without need.
        EXPECT_EQ(reloaded, c.reloaded);
    }
}

TEST_F(RadarActionsTest, ARefusalReachesTheCallerAndReloadsNothing)
{
    // Switched on only now, after the constructor has loaded everything.
    refuse = true;
    const auto before = readsNow();
    EXPECT_THROW(syncAwait(actions().apply(suggestion(), true)), PriceRadarException);
    EXPECT_THROW(syncAwait(actions().dismiss(suggestion())), PriceRadarException);
    EXPECT_THROW(syncAwait(actions().undo(QStringLiteral("c9"))), PriceRadarException);
    EXPECT_THROW(syncAwait(actions().update(QStringLiteral("w1"), Json::object())),
                 PriceRadarException);
    EXPECT_THROW(syncAwait(actions().remove(QStringLiteral("w1"))), PriceRadarException);
    // Reloads are queued, so comparing straight after the exceptions could miss one that was still
    // on its way.
    settle();
    // Compares whole maps, so even one repeated read of a known path fails.
    EXPECT_EQ(readsNow(), before);
}

} // namespace
} // namespace orvane::radar_actions_test

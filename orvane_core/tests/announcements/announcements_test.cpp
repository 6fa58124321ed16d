/*
 * Takes announcements from JSON to an unread count, and checks when a changelog is offered after
 * an update. The model tests work on values alone. The controller tests store a starting value,
 * queue a server answer and then call the controller, in that order, and compare the state with
 * what was stored. The two can differ: the last-seen moment and the settled build outlive a
 * container, while a controller's state does not. The fixture's clock, platform and package values
 * stand in for the device.
 */
#include "announcements/announcement.h"
#include "announcements/announcements_controller.h"
#include "announcements/announcements_state.h"
#include "announcements/utc_time.h"
#include "announcements/whats_new_controller.h"
#include "api/json_read.h"
#include "build_info/build_info.h"
#include "support/account_services_fixture.h"

#include <chrono>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::json;
using testing::syncAwait;
using testing::TestResponse;

// Builds an announcement that can be read; tests then replace or remove single keys. The null link
// counts as no link.
Json announcement(const char* id, const char* publishedAt, const char* type = "feature")
{
    return Json{{"id", id},
                {"type", type},
                {"title", "عنوان"},
                {"body_fa", "**متن**"},
                {"deep_link", nullptr},
                {"published_at", publishedAt}};
}

// Wraps the items under "data", the key the controller reads. An empty argument gives an empty
// list, which is a valid answer and not a failure.
Json listOf(std::vector<Json> items)
{
    Json list = Json::array();
    for (Json& item : items)
        list.push_back(std::move(item));
    return Json{{"data", std::move(list)}};
}

UtcTime at(const char* text)
{
    // Dereferences the parse result unchecked, so it may be used only with text known to parse.
    // Tests of unreadable text call parse itself.
    return *UtcTime::parse(text);
}

TEST(AnnouncementModel, ReadsOneAnnouncement)
{
    const Announcement read = Announcement::fromJson(Json::parse(
        R"({"id":"a1","type":"fix","title":"T","body_fa":"B","deep_link":"/cheques/5",
            "published_at":"2025-03-20T10:00:00.000001+03:30"})"));
    // 10:00 at +03:30 is 06:30 UTC, and the last microsecond digit survives the conversion.
    EXPECT_EQ(read, (Announcement{"a1", AnnouncementType::fix, "T", "B", QString("/cheques/5"),
                                  at("2025-03-20T06:30:00.000001Z")}));

    struct TypeCase
    {
        Json wire;
        AnnouncementType type;
    };
    // The type never makes an announcement unreadable. An unfamiliar word, another letter case, a
    // number or a null falls back to notice, as does a missing key below.
    for (const TypeCase& c :
         {TypeCase{"feature", AnnouncementType::feature}, TypeCase{"fix", AnnouncementType::fix},
          TypeCase{"notice", AnnouncementType::notice},
          TypeCase{"Feature", AnnouncementType::notice}, TypeCase{3, AnnouncementType::notice},
          TypeCase{nullptr, AnnouncementType::notice}}) {
        Json item = announcement("a", "2025-01-01T00:00:00Z");
        item["type"] = c.wire;
        EXPECT_EQ(Announcement::fromJson(item).type, c.type) << c.wire.dump();
    }
    Json untyped = announcement("a", "2025-01-01T00:00:00Z");
    untyped.erase("type");
    untyped.erase("deep_link");
    EXPECT_EQ(Announcement::fromJson(untyped).type, AnnouncementType::notice);
    EXPECT_EQ(Announcement::fromJson(untyped).deepLink, std::nullopt);
}

TEST(AnnouncementModel, RequiredKeysMissingOrOfAnotherTypeMakeItUnreadable)
{
    // Values are not converted, so a numeric id is refused and not turned into text. 30 February
    // has the right form but is no real day, and it is refused instead of rolling over into March.
    const std::vector<std::pair<const char*, Json>> breaks = {
        {"id", 7},
        {"id", nullptr},
        {"title", nullptr},
        {"body_fa", false},
        {"published_at", 20250101},
        {"published_at", "yesterday"},
        {"published_at", "2025-02-30T00:00:00Z"},
    };
    for (const auto& [key, value] : breaks) {
        Json item = announcement("a", "2025-01-01T00:00:00Z");
        item[key] = value;
        EXPECT_THROW(Announcement::fromJson(item), MalformedAnswer) << key << " = " << value.dump();
        // The same key is then removed altogether, so each required key is tried both wrong and
        // absent.
        item.erase(key);
        EXPECT_THROW(Announcement::fromJson(item), MalformedAnswer) << key << " missing";
    }
}

TEST(AnnouncementModel, TimesKeepMicroseconds)
{
    EXPECT_EQ(at("2025-03-20T10:00:00.123456Z").toIsoString(), "2025-03-20T10:00:00.123456Z");
    // Three fraction digits are written when the time falls on a whole millisecond, and six
    // otherwise: none given becomes .000, and .5 becomes .500, but ,1234 becomes .123400.
    EXPECT_EQ(at("2025-03-20T10:00:00Z").toIsoString(), "2025-03-20T10:00:00.000Z");
    EXPECT_EQ(at("2025-03-20T10:00:00.5+01:00").toIsoString(), "2025-03-20T09:00:00.500Z");
    EXPECT_EQ(at("2025-03-20T10:00:00,1234Z").toIsoString(), "2025-03-20T10:00:00.123400Z");
    // The compact form is read too. Digits past the sixth are cut and not rounded, so .0000019
    // becomes .000001.
    EXPECT_EQ(at("20250320 100000.0000019 +0100").toIsoString(), "2025-03-20T09:00:00.000001Z");
    EXPECT_LT(at("2025-03-20T10:00:00.123456Z"), at("2025-03-20T10:00:00.123457Z"));
    // QDateTime holds milliseconds, so .123456 comes out as 123 and the rest is lost. Comparisons
    // that need the full precision must stay with UtcTime.
    EXPECT_EQ(at("2025-03-20T10:00:00.123456Z").toDateTime(),
              QDateTime(QDate(2025, 3, 20), QTime(10, 0, 0, 123), Qt::UTC));
    // Unreadable, not an overflowing count: years past four digits, and none before year 1.
    for (const char* text : {"not a time", "3220240320", "+999999-12-31T23:59:59.999999Z",
                             "-999999-01-01T00:00:00Z", "0000-12-31T23:59:59Z"})
        EXPECT_EQ(UtcTime::parse(text), std::nullopt) << text;
    EXPECT_EQ(at("9999-12-31T23:59:59.999999Z").toIsoString(), "9999-12-31T23:59:59.999999Z");
    EXPECT_EQ(at("0001-01-01T00:00:00Z").toIsoString(), "0001-01-01T00:00:00.000Z");
    // An offset carries a readable text past year 9999 (or before year 1) in UTC: what is
    // written still reads back, as the nearest moment that can be written.
    const struct
    {
        const char* given;
        const char* written;
    } edges[] = {
        {"9999-12-31T23:59:59.999999-14:00", "9999-12-31T23:59:59.999999Z"},
        {"9999-12-31T12:00:00-12:00", "9999-12-31T23:59:59.999999Z"},
        {"0001-01-01T00:00:00.5+14:00", "0001-01-01T00:00:00.000Z"},
    };
    // The first text is 13:59:59.999999 on 1 January 10000 in UTC, and the second is exactly the
    // start of that year, so both are written as the last moment of 9999. The third falls at
    // 10:00:00.5 on the day before year 1 and is written as its first moment.
    for (const auto& edge : edges) {
        SCOPED_TRACE(edge.given);
        const QString written = at(edge.given).toIsoString();
        EXPECT_EQ(written, edge.written);
        EXPECT_TRUE(UtcTime::parse(written));
    }
}

TEST(AnnouncementModel, UnreadMeansStrictlyAfterTheLastSeenMoment)
{
    AnnouncementsState state;
    // The three items lie a microsecond after, exactly at and a day before the moment set below.
    // While no moment is set nothing counts as unread.
    state.announcements = {Announcement::fromJson(announcement("a", "2025-01-01T10:00:00.000001Z")),
                           Announcement::fromJson(announcement("b", "2025-01-01T10:00:00Z")),
                           Announcement::fromJson(announcement("c", "2024-12-31T10:00:00Z"))};
    EXPECT_FALSE(state.isUnread(state.announcements[0])) << "no last-seen moment";
    EXPECT_EQ(state.unreadCount(), 0);
    state.lastSeen = at("2025-01-01T10:00:00Z");
    EXPECT_TRUE(state.isUnread(state.announcements[0])) << "a microsecond later";
    EXPECT_FALSE(state.isUnread(state.announcements[1])) << "exactly at the moment";
    EXPECT_EQ(state.unreadCount(), 1);
}

TEST(AnnouncementModel, OnlyInAppPathsAreDeepLinks)
{
    // An in-app path starts with exactly one slash. In URL syntax two leading slashes introduce a
    // host, so that text is refused although it also begins with one.
    for (const auto& [link, safe] :
         std::vector<std::pair<std::optional<QString>, bool>>{{"/cheques/5", true},
                                                              {"/whats-new", true},
                                                              {"/", true},
                                                              {"//evil.example/x", false},
                                                              {"cheques/5", false},
                                                              {"https://evil.example", false},
                                                              {"", false},
                                                              {std::nullopt, false}})
        EXPECT_EQ(isSafeDeepLink(link), safe) << link.value_or("(none)").toStdString();
}

class AnnouncementsControllerTest : public testing::AccountServicesFixture
{
protected:
    AnnouncementsController& controller()
    {
        return container->read(announcementsControllerProvider.notifier());
    }
    AnnouncementsState state() { return container->read(announcementsControllerProvider); }
    // Reads the preferences directly and not the controller's state, so a test can tell a moment
    // that was stored from one merely held in memory.
    std::optional<QString> storedLastSeen()
    {
        return preferences->getText(AnnouncementsController::kLastSeenKey);
    }

    // Queues the answer before refreshing, because the refresh asks for it at once. A failed
    // refresh does not throw; it is seen in the state.
    void refreshWith(TestResponse answer)
    {
        server.enqueue(std::move(answer));
        syncAwait(controller().refresh());
    }
    // Stores the moment that a refresh will start from. A text that is no time may be given too,
    // to see how it is handled.
    void seenUpTo(const char* moment)
    {
        syncAwait(preferences->setText(AnnouncementsController::kLastSeenKey, moment));
    }
};

TEST_F(AnnouncementsControllerTest, AFreshInstallationHasSeenEverythingPublishedBefore)
{
    refreshWith(json(200, listOf({announcement("a", "2024-12-31T23:59:59Z"),
                                  announcement("b", "2025-01-01T11:00:00Z")})));
    // The clock moves only when a test advances it, so reading it after the refresh gives the same
    // moment the controller used.
    const UtcTime now = UtcTime::fromDateTime(clock.nowUtc());
    EXPECT_EQ(storedLastSeen(), now.toIsoString());
    const AnnouncementsState loaded = state();
    // With nothing stored, the present moment is taken and also written down. Both items were
    // published before it, so a new user starts with no unread ones.
    EXPECT_EQ(loaded.lastSeen, now);
    EXPECT_EQ(loaded.announcements.size(), 2u);
    EXPECT_TRUE(loaded.loaded);
    EXPECT_FALSE(loaded.failed);
    EXPECT_EQ(loaded.unreadCount(), 0);

    const auto request = server.requests().back();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/api/apps/general/announcements");
}

TEST_F(AnnouncementsControllerTest, AnUnreadableStoredMomentIsTakenAfresh)
{
    seenUpTo("last tuesday");
    refreshWith(json(200, listOf({})));
    EXPECT_EQ(state().lastSeen, UtcTime::fromDateTime(clock.nowUtc()));
    EXPECT_EQ(storedLastSeen(), UtcTime::fromDateTime(clock.nowUtc()).toIsoString());

    // Stored with another type: the same.
    syncAwait(preferences->setInt(AnnouncementsController::kLastSeenKey, 5));
    // Moves the clock so that a freshly taken moment differs from the one the first refresh left
    // in the state. Without the step both would be equal and the last check would prove nothing.
    clock.advance(1h);
    refreshWith(json(200, listOf({})));
    EXPECT_EQ(state().lastSeen, UtcTime::fromDateTime(clock.nowUtc()));
}

TEST_F(AnnouncementsControllerTest, MarkingAllSeenMovesToTheFirstAnnouncement)
{
    seenUpTo("2025-01-01T00:00:00Z");
    refreshWith(json(200, listOf({announcement("c", "2025-01-04T00:00:00.000007Z"),
                                  announcement("b", "2025-01-03T00:00:00Z"),
                                  announcement("a", "2025-01-02T00:00:00Z"),
                                  announcement("old", "2024-06-01T00:00:00Z")})));
    // The fourth item is older than the stored moment, so three of the four are unread.
    ASSERT_EQ(state().unreadCount(), 3);

    syncAwait(controller().markAllSeen());
    EXPECT_EQ(state().unreadCount(), 0);
    EXPECT_EQ(state().lastSeen, at("2025-01-04T00:00:00.000007Z"));
    // The seven microseconds must survive storage. Cut to milliseconds, the stored moment would
    // fall just before item "c", and the refresh below would count that item as unread again.
    EXPECT_EQ(storedLastSeen(), "2025-01-04T00:00:00.000007Z");

    // Reopened later: the stored moment is read back to the microsecond.
    refreshWith(json(200, listOf({announcement("c", "2025-01-04T00:00:00.000007Z")})));
    EXPECT_EQ(state().unreadCount(), 0);
}

TEST_F(AnnouncementsControllerTest, ItemsNewerThanAFirstOneThatIsNotNewestStayUnread)
{
    seenUpTo("2025-01-01T00:00:00Z");
    // Marking takes the time of the first item and not the newest time in the list. It moves to 2
    // January, and the item of 5 January stays unread.
    refreshWith(json(200, listOf({announcement("pinned", "2025-01-02T00:00:00Z"),
                                  announcement("newer", "2025-01-05T00:00:00Z")})));
    syncAwait(controller().markAllSeen());
    EXPECT_EQ(state().unreadCount(), 1);
    EXPECT_TRUE(state().isUnread(state().announcements[1]));
}

TEST_F(AnnouncementsControllerTest, MarkingWithNothingUnreadWritesNothing)
{
    seenUpTo("2025-02-01T00:00:00Z");
    // The only item is older than the stored moment. Moving to it would take the moment back from
    // February to January and make items already seen unread again.
    refreshWith(json(200, listOf({announcement("a", "2025-01-02T00:00:00Z")})));
    syncAwait(controller().markAllSeen());
    EXPECT_EQ(state().lastSeen, at("2025-02-01T00:00:00Z"));
    EXPECT_EQ(storedLastSeen(), "2025-02-01T00:00:00Z");

    // An empty list has no first item to move to, so the stored moment stays as it was.
    refreshWith(json(200, listOf({})));
    syncAwait(controller().markAllSeen());
    EXPECT_EQ(storedLastSeen(), "2025-02-01T00:00:00Z");
}

TEST_F(AnnouncementsControllerTest, AFailedStoreStillMovesTheState)
{
    seenUpTo("2025-01-01T00:00:00Z");
    refreshWith(json(200, listOf({announcement("a", "2025-01-02T00:00:00Z")})));
    // Turned on only after the starting moment is stored, since that is a write as well. A write
    // that fails does not throw out of the marking call.
    preferences->setFailWrites(true);
    syncAwait(controller().markAllSeen());
    EXPECT_EQ(state().unreadCount(), 0);
}

TEST_F(AnnouncementsControllerTest, AFailedFetchKeepsWhatWasShown)
{
    seenUpTo("2025-01-01T00:00:00Z");
    refreshWith(TestResponse(500, "{}"));
    // The last two values are loaded and failed. A first fetch that fails sets only failed, so a
    // screen can tell "nothing yet" from an empty list.
    EXPECT_EQ(state(), (AnnouncementsState{{}, at("2025-01-01T00:00:00Z"), false, true}))
        << "no success yet";

    refreshWith(json(200, listOf({announcement("a", "2025-01-02T00:00:00Z")})));
    const auto shown = state().announcements;
    ASSERT_EQ(shown.size(), 1u);

    // A successful status is not enough. A "data" that is no list, a missing "data", an empty body
    // and a single item with a numeric id each fail the whole fetch, so no partial list is shown.
    for (const TestResponse& failure :
         {TestResponse(500, "{}"), TestResponse(200, R"({"data":{}})"),
          TestResponse(200, R"({"items":[]})"), TestResponse(200, ""),
          json(200, listOf({Json{{"id", 1},
                                 {"title", "t"},
                                 {"body_fa", "b"},
                                 {"published_at", "2025-01-02T00:00:00Z"}}}))}) {
        refreshWith(failure);
        // Loaded stays true because an earlier fetch succeeded, and failed is set beside it.
        EXPECT_EQ(state(), (AnnouncementsState{shown, at("2025-01-01T00:00:00Z"), true, true}))
            << failure.status << " " << failure.body;
    }

    cutHub();
    syncAwait(controller().refresh());
    EXPECT_TRUE(state().failed);
    EXPECT_EQ(state().announcements, shown);

    hubBase = server.baseUrl();
    // The container keeps the address it has read, so changing the variable alone would not reach
    // the controller.
    container->invalidate(hubBaseUrlProvider);
    refreshWith(json(200, listOf({})));
    // A success replaces the list even with an empty one and clears the failure mark.
    EXPECT_EQ(state(), (AnnouncementsState{{}, at("2025-01-01T00:00:00Z"), true, false}));
}

class WhatsNewTest : public testing::AccountServicesFixture
{
protected:
    WhatsNewController& controller()
    {
        return container->read(whatsNewControllerProvider.notifier());
    }
    std::optional<WhatsNew> state() { return container->read(whatsNewControllerProvider); }
    // Reads the stored build that decides whether the next start looks for a changelog. It is kept
    // in the preferences, so restart() does not clear it.
    std::optional<QString> settled()
    {
        return preferences->getText(WhatsNewController::kSeenBuildKey);
    }
    void settle(const char* build)
    {
        syncAwait(preferences->setText(WhatsNewController::kSeenBuildKey, build));
    }
    // A later start of the program: a new scope on the same device.
    void restart() { container = makeContainer(); }
};

// Installed 1.22.3+112 throughout.
TEST_F(WhatsNewTest, OffersTheChangelogOnceAfterAnUpdate)
{
    struct Case
    {
        const char* name;
        std::optional<const char*> settledBefore;
        std::optional<const char*> answer; // none: no request expected
        std::optional<WhatsNew> offered;
    };
    // A request goes out only when a readable stored build is older than the installed one. Build
    // numbers count within the same version: 1.22.3+100 is older than 1.22.3+112. The changelog is
    // offered only if the hub's latest build is the installed one, and its text is kept as sent,
    // blanks included.
    const std::vector<Case> cases = {
        {"a fresh installation", std::nullopt, std::nullopt, std::nullopt},
        {"an unreadable stored build", "1.22", std::nullopt, std::nullopt},
        {"updated to the hub's latest", "1.22.2+111",
         R"({"latest_version":"1.22.3","latest_build_number":112,"changelog_fa":" - x \n"})",
         WhatsNew{"1.22.3", " - x \n"}},
        {"updated, but the hub is at a newer build", "1.22.2+111",
         R"({"latest_version":"1.22.3","latest_build_number":113,"changelog_fa":"- x"})",
         std::nullopt},
        {"updated, changelog only blanks", "1.22.3+100",
         R"({"latest_version":"1.22.3","latest_build_number":112,"changelog_fa":"  \n "})",
         std::nullopt},
        {"updated, no changelog", "1.22.3+100",
         R"({"latest_version":"1.22.3","latest_build_number":112})", std::nullopt},
        {"an older build installed", "1.23.0+120", std::nullopt, std::nullopt},
        {"the same build", "1.22.3+112", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // A new container drops the offer left by the previous case. The preferences carry over,
        // so the stored build has to be removed separately.
        restart();
        syncAwait(preferences->remove(WhatsNewController::kSeenBuildKey));
        if (c.settledBefore)
            settle(*c.settledBefore);
        // The server counts requests over the whole loop, so each case compares against its own
        // starting count.
        const int before = server.requestCount();
        if (c.answer)
            server.enqueue(json(200, Json::parse(*c.answer)));
        syncAwait(controller().check());
        EXPECT_EQ(state(), c.offered) << c.name;
        // The installed build is settled in each case, offer or not, so a later start does not ask
        // about the same update again.
        EXPECT_EQ(settled(), "1.22.3+112") << c.name;
        EXPECT_EQ(server.requestCount() - before, c.answer ? 1 : 0) << c.name;
        if (c.answer) {
            EXPECT_EQ(server.requests().back().rawQuery, "platform=windows") << c.name;
        }
    }
}

TEST_F(WhatsNewTest, TheNextStartOffersNothingAndDismissClears)
{
    settle("1.22.2+111");
    server.enqueue(json(200, Json::parse(R"({"latest_version":"1.22.3","latest_build_number":112,
                                             "changelog_fa":"- x"})")));
    syncAwait(controller().check());
    ASSERT_EQ(state(), (WhatsNew{"1.22.3", "- x"}));
    // Dismissing clears the offer on screen. The check has already settled the build, so an offer
    // left undismissed would not return at the next start either.
    controller().dismiss();
    EXPECT_EQ(state(), std::nullopt);

    restart();
    syncAwait(controller().check());
    EXPECT_EQ(state(), std::nullopt);
    // The stored build now equals the installed one, so the second start ends without a request.
    EXPECT_EQ(server.requestCount(), 1);
}

TEST_F(WhatsNewTest, AFailedCheckIsTriedAgainAtTheNextStart)
{
    settle("1.22.2+111");
    server.enqueue(TestResponse(500, "{}"));
    syncAwait(controller().check());
    EXPECT_EQ(state(), std::nullopt);
    // An answer that fails leaves the stored build at 111. Settling it here would lose the
    // changelog, because the next start would see no update.
    EXPECT_EQ(settled(), "1.22.2+111");

    restart();
    cutHub();
    syncAwait(controller().check());
    EXPECT_EQ(settled(), "1.22.2+111");

    // The address is restored before the restart, so the new container reads it and nothing has to
    // be invalidated.
    hubBase = server.baseUrl();
    restart();
    package = PackageInfo{"1.22.3", "x"};
    // A build number that is no number leaves nothing to compare or settle, so the stored build
    // stays. The package is set after the restart and before the check, the call that needs it.
    syncAwait(controller().check());
    EXPECT_EQ(settled(), "1.22.2+111");

    restart();
    package = PackageInfo{"1.22.3", "112"};
    server.enqueue(json(200, Json::parse(R"({"latest_version":"1.22.3","latest_build_number":112,
                                             "changelog_fa":"- x"})")));
    syncAwait(controller().check());
    // The offer still comes after three starts that settled nothing, because each of them left the
    // old build in place.
    EXPECT_EQ(state(), (WhatsNew{"1.22.3", "- x"}));
    EXPECT_EQ(settled(), "1.22.3+112");
}

TEST_F(WhatsNewTest, WithoutAnUpdateChannelTheBuildIsSettledQuietly)
{
    // Set before the controller is first read. On this platform the check makes no request, yet it
    // settles the installed build as if the changelog had been dealt with.
    platform = AppPlatform::ios;
    settle("1.22.2+111");
    syncAwait(controller().check());
    EXPECT_EQ(state(), std::nullopt);
    EXPECT_EQ(settled(), "1.22.3+112");
    EXPECT_EQ(server.requestCount(), 0);
}

} // namespace
} // namespace orvane

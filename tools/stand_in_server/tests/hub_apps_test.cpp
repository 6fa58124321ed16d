// The app on the hub: announcements newest first, a published one joining at the top, the version
// check and the download links, and the refused inputs of the demo's controls.
#include "tools/stand_in_server/tests/stand_in_test_support.h"

#include <algorithm>

namespace orvane::standin::testing {
namespace {

using namespace std::chrono_literals;

// Collects the times in the order the answer gives them, without sorting, because that order is
// what the test checks. An item whose time is not a string makes the conversion throw.
std::vector<std::string> publishedTimes(const Json& data)
{
    std::vector<std::string> times;
    for (const Json& item : data)
        times.push_back(item["published_at"]);
    return times;
}

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
class HubApps : public StandInFixture
{
};

TEST_F(HubApps, AnnouncementsComeNewestFirstAndAPublishedOneJoinsAtTheTop)
{
    Answer listed = get("/api/apps/general/announcements");
    ASSERT_EQ(listed.status, 200);
    // This refers into the first answer, which is not touched by the later requests, so its size
    // and first id can still be compared after publishing.
    const Json& data = listed.body["data"];
    // Stopping here on a short list also keeps the later reads of the first item and the first
    // time within bounds.
    ASSERT_GE(data.size(), 3u);
    std::vector<std::string> times = publishedTimes(data);
    // Walking backwards, the times must never go down, which means newest first when read
    // forwards. Two equal times are allowed. They are compared as text, so they need one common
    // format in which text order is time order.
    EXPECT_TRUE(std::is_sorted(times.rbegin(), times.rend())) << listed.body.dump();
    for (const Json& item : data) {
        EXPECT_TRUE(item["id"].is_string()) << item.dump();
        for (const char* key : {"type", "title", "body_fa", "published_at"})
            EXPECT_TRUE(item[key].is_string()) << key << " in " << item.dump();
        EXPECT_TRUE(item["deep_link"].is_null() || item["deep_link"].is_string());
    }

    // The clock has to move before publishing, because the new item is later required to have a
    // strictly greater time than the former first one.
    advance(60s);
    Answer made = send(
        "POST", "/_stand-in/announcements",
        Json{{"type", "fix"}, {"title", "تازه"}, {"body_fa", "متن"}, {"deep_link", "/products"}});
    ASSERT_EQ(made.status, 201) << made.body.dump();
    const Json after = get("/api/apps/general/announcements").body["data"];
    ASSERT_EQ(after.size(), data.size() + 1);
    EXPECT_EQ(after[0]["title"], "تازه");
    EXPECT_EQ(after[0]["deep_link"], "/products");
    EXPECT_GT(after[0]["published_at"].get<std::string>(), times.front());
    EXPECT_NE(after[0]["id"], data[0]["id"]);

    // Announcements belong to a named app, and an unknown name is a 404 instead of an empty list.
    EXPECT_EQ(get("/api/apps/other/announcements").status, 404);
}

TEST_F(HubApps, ControlsRefuseWhatTheyCannotPublish)
{
    struct Case
    {
        const char* path;
        Json body;
        const char* field;
    };
    // Each row spoils one field, which must then appear among the errors. A title of spaces is
    // treated like a missing one, and a build number sent as the text "3" is refused, not
    // converted.
    const Case cases[] = {
        {"/_stand-in/announcements", Json{{"body_fa", "متن"}}, "title"},
        {"/_stand-in/announcements", Json{{"title", "  "}, {"body_fa", "متن"}}, "title"},
        {"/_stand-in/announcements", Json{{"title", "عنوان"}}, "body_fa"},
        {"/_stand-in/release", Json{{"build_number", 3}}, "version"},
        {"/_stand-in/release", Json{{"version", "1.0.0"}, {"build_number", "3"}}, "build_number"},
    };
    const std::size_t before = get("/api/apps/general/announcements").body["data"].size();
    for (const Case& c : cases) {
        Answer refused = send("POST", c.path, c.body);
        EXPECT_EQ(refused.status, 422) << c.body.dump();
        EXPECT_TRUE(refused.body["errors"].contains(c.field)) << refused.body.dump();
    }
    // The refusals must leave nothing behind: the list has its former length, and the build number
    // is still 1, not the 3 that two of the refused releases carried.
    EXPECT_EQ(get("/api/apps/general/announcements").body["data"].size(), before);
    EXPECT_EQ(get("/api/apps/general/version-check?platform=windows").body["latest_build_number"],
              1);
}

TEST_F(HubApps, VersionCheckAndDownloadsFollowTheRelease)
{
    Answer first = get("/api/apps/general/version-check?platform=windows");
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(first.body["latest_version"], "0.1.0");
    EXPECT_TRUE(first.body["minimum_version"].is_null());
    // An unknown platform and a missing one are both refused, so there is no default platform.
    EXPECT_EQ(get("/api/apps/general/version-check?platform=amiga").status, 422);
    EXPECT_EQ(get("/api/apps/general/version-check").status, 422);

    // The release names no platform, so one request has to change the answer for both of those
    // checked below.
    ASSERT_EQ(send("POST", "/_stand-in/release",
                   Json{{"version", "1.2.0"},
                        {"build_number", 7},
                        {"changelog_fa", "- تازه"},
                        {"minimum_version", "1.0.0"}})
                  .status,
              200);
    for (const char* platform : {"windows", "android"}) {
        Answer check = get(std::string("/api/apps/general/version-check?platform=") + platform);
        EXPECT_EQ(check.body["latest_version"], "1.2.0") << platform;
        EXPECT_EQ(check.body["latest_build_number"], 7) << platform;
        EXPECT_EQ(check.body["changelog_fa"], "- تازه") << platform;
        EXPECT_EQ(check.body["minimum_version"], "1.0.0") << platform;
    }
    // Unlike the version check, the downloads take no platform and list them all in one answer,
    // which must show the same version and build number as the check.
    Answer links = get("/api/apps/general/downloads");
    ASSERT_EQ(links.status, 200);
    for (const char* platform : {"windows", "android"}) {
        const Json& entry = links.body["platforms"][platform];
        EXPECT_EQ(entry["version"], "1.2.0") << platform;
        EXPECT_EQ(entry["build_number"], 7) << platform;
        EXPECT_TRUE(entry["download_url"].is_string()) << platform;
    }
    EXPECT_TRUE(links.body["web_url"].is_string());
    EXPECT_EQ(get("/api/apps/other/downloads").status, 404);
}

TEST_F(HubApps, TheVersionCheckSwitchesBetweenNoOptionalAndRequiredUpdates)
{
    // The last column says whether a minimum version is expected. The cases run in order on one
    // server, and "ok" comes last: it must bring 9.0.0 back to 0.1.0 and clear the minimum, and
    // the check at the end of the test counts on that state.
    const struct
    {
        const char* answer;
        const char* latest;
        bool minimum;
    } cases[] = {
        {"required", "9.0.0", true},
        {"optional", "9.0.0", false},
        {"ok", "0.1.0", false},
    };
    for (const auto& c : cases) {
        // Names the case in any failure inside the loop, since the checks themselves do not print
        // it.
        SCOPED_TRACE(c.answer);
        ASSERT_EQ(send("POST", "/_stand-in/version-check", Json{{"answer", c.answer}}).status, 200);
        Answer check = get("/api/apps/general/version-check?platform=windows");
        ASSERT_EQ(check.status, 200);
        EXPECT_EQ(check.body["latest_version"], c.latest);
        EXPECT_EQ(check.body["minimum_version"].is_string(), c.minimum);
        // An update is required by setting the minimum equal to the latest version: with both at
        // 9.0.0 anything older falls below it. The optional case raises only the latest version
        // and leaves the minimum out.
        if (c.minimum)
            EXPECT_EQ(check.body["minimum_version"], c.latest);
        EXPECT_EQ(get("/api/apps/general/downloads").body["platforms"]["windows"]["version"],
                  c.latest);
    }
    // An unknown answer is refused and the state left by the last case stays as it was.
    Answer refused = send("POST", "/_stand-in/version-check", Json{{"answer", "maybe"}});
    EXPECT_EQ(refused.status, 422);
    EXPECT_TRUE(refused.body["errors"].contains("answer"));
    EXPECT_EQ(get("/api/apps/general/version-check?platform=windows").body["latest_version"],
              "0.1.0");
}

} // namespace
} // namespace orvane::standin::testing

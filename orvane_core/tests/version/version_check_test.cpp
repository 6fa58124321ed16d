/*
 * Runs the version check controller against a test server whose answers are queued in advance,
 * with the clock, platform, installed package, release text and preferences set by each test. A
 * test queues an answer, runs check() to its end and compares the state read back from the
 * container. State carries over from one check to the next within a test, and several tests rely
 * on this to tell "kept" from "reset". Inputs that an earlier check has already read must be
 * invalidated in the container after they are changed.
 */
#include "build_info/build_info.h"
#include "build_info/build_info_providers.h"
#include "support/account_services_fixture.h"
#include "version/app_downloads.h"
#include "version/version_check_controller.h"
#include "version/version_check_repository.h"

#include <chrono>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::json;
using testing::processEvents;
using testing::syncAwait;
using testing::TestResponse;

class VersionCheckTest : public testing::AccountServicesFixture
{
protected:
    VersionCheckController& controller()
    {
        return container->read(versionCheckControllerProvider.notifier());
    }
    VersionCheckState state() { return container->read(versionCheckControllerProvider); }

    // Queues one answer, waits for the check that consumes it and returns the resulting state.
    // Tests that expect no request call check() directly instead, so that no unused answer is left
    // for a later request.
    VersionCheckState checkWith(const Json& answer)
    {
        server.enqueue(json(200, answer));
        syncAwait(controller().check());
        return state();
    }

    // Test time in the unit of the stored dismissal moment, which is milliseconds since the epoch.
    qint64 nowMs() const { return clock.now().toMSecsSinceEpoch(); }
};

// Installed 1.22.3+112 throughout.
TEST_F(VersionCheckTest, DecidesBetweenRequiredOfferedAndNothing)
{
    struct Case
    {
        const char* name;
        const char* answer;
        VersionCheckState expected;
    };
    // Offers need both a version and a build. With 1.22.3+112 installed, 1.22.3 build 113 is
    // offered, while 1.22.2 build 500 is not because the version is compared first. The values of
    // an offer are changelog, version, build, the dismissed flag and one further flag.
    const std::vector<Case> cases = {
        {"same version, higher build",
         R"({"latest_version":"1.22.3","latest_build_number":113,"changelog_fa":"- x"})",
         VersionCheckUpdateAvailable{"- x", "1.22.3", 113, false, false}},
        {"the same build", R"({"latest_version":"1.22.3","latest_build_number":112})",
         VersionCheckOk{}},
        {"a lower version with a higher build",
         R"({"latest_version":"1.22.2","latest_build_number":500})", VersionCheckOk{}},
        {"minimum above, no latest version", R"({"minimum_version":"1.23","changelog_fa":"- y"})",
         VersionCheckUpdateRequired{"- y", false}},
        {"minimum wins over an offer",
         R"({"minimum_version":"1.23.0","latest_version":"1.24.0","latest_build_number":1})",
         VersionCheckUpdateRequired{"", false}},
        {"minimum equal to the installed version",
         R"({"minimum_version":"1.22.3","latest_version":"1.22.3","latest_build_number":112})",
         VersionCheckOk{}},
        {"latest version without a build number", R"({"latest_version":"1.30.0"})",
         VersionCheckOk{}},
        {"an offer without a changelog", R"({"latest_version":"1.23.0","latest_build_number":1})",
         VersionCheckUpdateAvailable{"", "1.23.0", 1, false, false}},
        {"released_at is not kept",
         R"({"latest_version":"1.23.0","latest_build_number":1,"released_at":"2025-01-01"})",
         VersionCheckUpdateAvailable{"", "1.23.0", 1, false, false}},
        {"an empty answer", "{}", VersionCheckOk{}},
    };
    // The same controller handles the whole table, so each answer must also replace the result of
    // the row before it. The second row, for example, has to clear the offer made by the first.
    for (const Case& c : cases)
        EXPECT_EQ(checkWith(Json::parse(c.answer)), c.expected) << c.name;

    const auto request = server.requests().front();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/api/apps/general/version-check");
    // The whole query is compared, so a check that also sent the installed version or build would
    // fail here.
    EXPECT_EQ(request.rawQuery, "platform=windows");
}

// Build 1 is far below any real one, yet a minimum equal to the installed version requires
// nothing. The package is replaced before the first check reads it, so no invalidation is needed.
TEST_F(VersionCheckTest, MinimumIgnoresBuildNumbers)
{
    package = PackageInfo{"1.22.3", "1"};
    EXPECT_EQ(checkWith(Json::parse(R"({"minimum_version":"1.22.3"})")), VersionCheckState{});
}

TEST_F(VersionCheckTest, TheReleaseTextIsTheInstalledBuild)
{
    release = "1.23.0+120";
    package = std::nullopt; // not even asked for
    EXPECT_EQ(checkWith(Json::parse(R"({"latest_version":"1.23.0","latest_build_number":120})")),
              VersionCheckState{});
    // This is the expectation that proves the release text was used. The default state above would
    // also remain after a check that could not read its installed build, but an offer of 121 needs
    // 120 to have been read.
    EXPECT_EQ(checkWith(Json::parse(R"({"latest_version":"1.23.0","latest_build_number":121})")),
              VersionCheckState(VersionCheckUpdateAvailable{"", "1.23.0", 121, false, false}));
}

// Starts from a required update because a failed check would be indistinguishable from a
// successful empty one if the state were still the default.
TEST_F(VersionCheckTest, FailuresLeaveTheStateAsItWas)
{
    const Json required = Json::parse(R"({"minimum_version":"1.23.0","changelog_fa":"must"})");
    const VersionCheckState mustUpdate = VersionCheckUpdateRequired{"must", false};
    ASSERT_EQ(checkWith(required), mustUpdate);

    // The minimum of 1.0 would lift the requirement if it were read alone. One field of the wrong
    // type makes the whole answer unreadable, so nothing in it is applied.
    EXPECT_EQ(
        checkWith(Json::parse(
            R"({"latest_version":"1.22.3","latest_build_number":"113","minimum_version":"1.0"})")),
        mustUpdate)
        << "build number sent as a text";
    // An error status, an empty body, JSON that is not an object and a body that is not JSON are
    // all treated alike: the check ends without throwing and the state stays.
    for (const TestResponse& answer :
         {TestResponse(500, "{}"), TestResponse(200, ""), TestResponse(200, "[]"),
          TestResponse(200, "oops", "text/plain")}) {
        server.enqueue(answer);
        syncAwait(controller().check());
        EXPECT_EQ(state(), mustUpdate) << answer.status << " " << answer.body;
    }

    cutHub();
    syncAwait(controller().check());
    EXPECT_EQ(state(), mustUpdate) << "hub unreachable";

    // The server lowers its minimum: the next check that gets through lets the user out.
    hubBase = server.baseUrl();
    // The address was already read by earlier checks, so the restored one is only picked up after
    // invalidation.
    container->invalidate(hubBaseUrlProvider);
    EXPECT_EQ(checkWith(Json::parse(R"({"minimum_version":"1.0.0"})")), VersionCheckState{});
}

// Without an installed build there is nothing to compare with, so the check stops before the
// request and keeps the earlier state, as it does for a failed request.
TEST_F(VersionCheckTest, AnUnreadableInstalledBuildSendsNothing)
{
    ASSERT_EQ(checkWith(Json::parse(R"({"minimum_version":"9.0.0"})")),
              VersionCheckState(VersionCheckUpdateRequired{}));
    const int before = server.requestCount();
    // One package has a build text that is not a number, the other is missing altogether.
    for (const auto& unreadable :
         {std::optional<PackageInfo>(PackageInfo{"1.22.3", "11a"}), std::optional<PackageInfo>()}) {
        package = unreadable;
        container->invalidate(packageInfoProvider);
        syncAwait(controller().check());
        EXPECT_EQ(state(), VersionCheckState(VersionCheckUpdateRequired{}));
    }
    EXPECT_EQ(server.requestCount(), before);
}

// A platform without a hub name is not a failure: the check sends nothing but sets the state back
// to the default, so an earlier required update does not stay in place.
TEST_F(VersionCheckTest, IosHasNoCheck)
{
    ASSERT_EQ(checkWith(Json::parse(R"({"minimum_version":"9.0.0"})")),
              VersionCheckState(VersionCheckUpdateRequired{}));
    platform = AppPlatform::ios;
    container->invalidate(currentAppPlatformProvider);
    syncAwait(controller().check());
    EXPECT_EQ(state(), VersionCheckState{});
    // The single request belongs to the first check, made before the platform changed.
    EXPECT_EQ(server.requestCount(), 1);
}

// An unknown platform asks as windows. The answer is an empty object because only the query
// matters here.
TEST_F(VersionCheckTest, OtherPlatformsAskForTheirHubName)
{
    for (const auto& [appPlatform, query] : {std::pair{AppPlatform::android, "platform=android"},
                                             std::pair{AppPlatform::other, "platform=windows"}}) {
        platform = appPlatform;
        container->invalidate(currentAppPlatformProvider);
        checkWith(Json::object());
        EXPECT_EQ(server.requests().back().rawQuery, query);
    }
}

// A dismissal counts when its stored text equals the offered version and build, and its age is at
// least zero and below seven days.
TEST_F(VersionCheckTest, AStoredDismissalCoversOnlyItsReleaseForSevenDays)
{
    struct Case
    {
        const char* name;
        std::optional<QString> release;
        // Time between the dismissal and now. A negative age puts the stored moment in the future,
        // and no value leaves the moment unstored.
        std::optional<std::chrono::milliseconds> age;
        bool dismissed;
    };
    const std::vector<Case> cases = {
        {"6 days 23 hours ago", "1.23.0+120", 6 * 24h + 23h, true},
        {"just now", "1.23.0+120", 0ms, true},
        {"exactly 7 days ago", "1.23.0+120", 7 * 24h, false},
        {"for the build before", "1.23.0+119", 1h, false},
        {"for another version", "1.22.9+120", 1h, false},
        {"in the future (clock set back)", "1.23.0+120", -1h, false},
        {"no moment", "1.23.0+120", std::nullopt, false},
        {"nothing stored", std::nullopt, 1h, false},
    };
    const Json offer = Json::parse(R"({"latest_version":"1.23.0","latest_build_number":120})");
    for (const Case& c : cases) {
        // Both keys are cleared for each row, because rows with a missing value skip the write and
        // would otherwise inherit the one from the row before.
        syncAwait(preferences->remove(VersionCheckController::kDismissedKey));
        syncAwait(preferences->remove(VersionCheckController::kDismissedAtKey));
        if (c.release)
            syncAwait(preferences->setText(VersionCheckController::kDismissedKey, *c.release));
        // An age of 6 days 23 hours is 167 hours, so the stored moment is 601,200,000 ms before
        // now; the limit lies at 604,800,000 ms.
        if (c.age)
            syncAwait(preferences->setInt(VersionCheckController::kDismissedAtKey,
                                          nowMs() - c.age->count()));
        EXPECT_EQ(checkWith(offer), VersionCheckState(VersionCheckUpdateAvailable{
                                        "", "1.23.0", 120, c.dismissed, false}))
            << c.name;
    }

    // Stored with other types: read failures count as not dismissed.
    syncAwait(preferences->setInt(VersionCheckController::kDismissedKey, 5));
    // The moment is fresh, so only the number stored as the release can make this fail to count.
    syncAwait(preferences->setInt(VersionCheckController::kDismissedAtKey, nowMs()));
    EXPECT_FALSE(std::get<VersionCheckUpdateAvailable>(checkWith(offer)).dismissed);
    // Now the release matches and the unreadable moment is the only obstacle.
    syncAwait(preferences->setText(VersionCheckController::kDismissedKey, "1.23.0+120"));
    syncAwait(preferences->setText(VersionCheckController::kDismissedAtKey, "yesterday"));
    EXPECT_FALSE(std::get<VersionCheckUpdateAvailable>(checkWith(offer)).dismissed);
}

TEST_F(VersionCheckTest, DismissingStoresTheReleaseAndLapsesAfterSevenDays)
{
    const Json offer = Json::parse(R"({"latest_version":"1.23.0","latest_build_number":120,
                                       "changelog_fa":"- x"})");
    ASSERT_EQ(checkWith(offer),
              VersionCheckState(VersionCheckUpdateAvailable{"- x", "1.23.0", 120, false, false}));

    // Another release: stored, but the offer stays as it is.
    syncAwait(controller().dismiss("1.23.0", 119));
    // The release just stored is build 119 while the offer is build 120, so the shown offer must
    // not be marked.
    EXPECT_FALSE(std::get<VersionCheckUpdateAvailable>(state()).dismissed);

    // Matches the offer, so the state changes at once without another check, and the stored 119 is
    // overwritten.
    syncAwait(controller().dismiss("1.23.0", 120));
    EXPECT_EQ(state(),
              VersionCheckState(VersionCheckUpdateAvailable{"- x", "1.23.0", 120, true, false}));
    EXPECT_EQ(preferences->getText(VersionCheckController::kDismissedKey), "1.23.0+120");
    EXPECT_EQ(preferences->getInt(VersionCheckController::kDismissedAtKey), nowMs());
    // A dismissed update is still an available one; the provider does not look at the flag.
    EXPECT_TRUE(container->read(updateAvailableProvider));

    // One millisecond short of seven days still counts. The next step of 1 ms reaches the limit
    // exactly and ends the dismissal.
    clock.advance(7 * 24h - 1ms);
    EXPECT_TRUE(std::get<VersionCheckUpdateAvailable>(checkWith(offer)).dismissed);
    clock.advance(1ms);
    EXPECT_FALSE(std::get<VersionCheckUpdateAvailable>(checkWith(offer)).dismissed);
    // A newer build is never covered by the older dismissal.
    syncAwait(controller().dismiss("1.23.0", 120));
    // The dismissal was renewed at the present clock time, so only the different build can stop it
    // from covering this offer.
    Json newer = offer;
    newer["latest_build_number"] = 121;
    EXPECT_FALSE(std::get<VersionCheckUpdateAvailable>(checkWith(newer)).dismissed);
}

// The write error passes through dismiss() to its caller, and the offer is not marked, so the
// state never claims a dismissal that was not stored.
TEST_F(VersionCheckTest, AFailedDismissalWriteReachesTheCallerAndChangesNothing)
{
    ASSERT_TRUE(std::holds_alternative<VersionCheckUpdateAvailable>(
        checkWith(Json::parse(R"({"latest_version":"1.23.0","latest_build_number":120})"))));
    preferences->setFailWrites(true);
    EXPECT_THROW(syncAwait(controller().dismiss("1.23.0", 120)), PreferencesWriteError);
    EXPECT_FALSE(std::get<VersionCheckUpdateAvailable>(state()).dismissed);
}

// The first false comes from firing immediately, true from the offer and the second false from the
// required update. The empty answer changes the state again but the derived value stays false, so
// no fourth entry appears.
TEST_F(VersionCheckTest, UpdateAvailableFollowsTheState)
{
    std::vector<bool> seen;
    const auto subscription = container->listen(
        updateAvailableProvider, [&](const auto&, bool next) { seen.push_back(next); },
        FireImmediately::yes);
    checkWith(Json::parse(R"({"latest_version":"1.23.0","latest_build_number":1})"));
    checkWith(Json::parse(R"({"minimum_version":"1.23.0"})"));
    checkWith(Json::object());
    processEvents();
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
}

TEST_F(VersionCheckTest, ACheckOutlivedByItsControllerTouchesNothing)
{
    // The 100 ms delay keeps the answer outstanding while the container is destroyed.
    server.enqueue(
        TestResponse(200, R"({"minimum_version":"9.0"})", "application/json", {}, 100ms));
    controller().check();
    // Waits until the request has reached the server; resetting earlier could end the check before
    // there was an answer to outlive it.
    ASSERT_TRUE(testing::driveUntil([&] { return server.requestCount() == 1; }));
    container.reset();
    // The answer arrives after the scope is gone.
    testing::driveUntil([] { return false; }, 200);
    // Getting here without a crash is the result being tested; no state is left to compare.
    SUCCEED();
}

TEST_F(VersionCheckTest, DownloadsComeFromTheHubOrAreDerived)
{
    server.enqueue(json(200, Json::parse(R"({"web_url":"https://w","platforms":{
        "windows":{"download_url":"https://w.exe","version":"1.23.0"}}})")));
    const auto hub = container->read(versionCheckRepositoryProvider);
    const AppDownloads listed = syncAwait(hub->fetchDownloads());
    EXPECT_EQ(listed.downloadUrlFor(AppPlatform::windows), "https://w.exe");
    EXPECT_FALSE(listed.isFallback);
    EXPECT_EQ(server.requests().back().path, "/api/apps/general/downloads");

    // Subscribes until the first value arrives and drops the subscription on return. The wait can
    // also run out, in which case the result is empty, so callers in the loop below test it before
    // use.
    const auto watch = [&] {
        std::optional<AppDownloads> value;
        const auto subscription = container->listen(
            appDownloadsProvider,
            [&](const auto&, const AsyncValue<AppDownloads>& next) {
                // Notices without a value, such as the one while loading, are passed over.
                if (next.hasValue())
                    value = next.value();
            },
            FireImmediately::yes);
        testing::driveUntil([&] { return value.has_value(); });
        return value;
    };

    server.enqueue(json(200, Json::parse(R"({"get_url":"https://g"})")));
    EXPECT_EQ(watch()->getUrl, "https://g");

    // The provider turns each of these failures into links built from the hub address, marked as a
    // fallback, rather than into an error.
    for (const TestResponse& failure :
         {TestResponse(500, "{}"), TestResponse(200, "[]"), TestResponse(200, "")}) {
        processEvents(); // the unwatched entry is freed, so the next watch fetches again
        server.enqueue(failure);
        const auto derived = watch();
        ASSERT_TRUE(derived) << failure.status << " " << failure.body;
        EXPECT_TRUE(derived->isFallback);
        EXPECT_EQ(derived->webUrl, std::nullopt);
        EXPECT_EQ(derived->getUrl, server.baseUrl() + "/get/general");
        EXPECT_EQ(derived->downloadUrlFor(AppPlatform::windows),
                  server.baseUrl() + "/general/windows");
    }
}

} // namespace
} // namespace orvane

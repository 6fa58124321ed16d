/*
 * Checks the rules beneath the version check without a server or container: comparing versions,
 * parsing the installed build, naming platforms for the hub and reading the two JSON answers. The
 * answers differ in strictness. A version check answer is rejected as a whole when one field has
 * the wrong type, while a downloads answer drops the bad field and keeps the rest. Both reject a
 * root that is not an object.
 */
#include "api/json_read.h"
#include "version/app_downloads.h"
#include "version/app_version.h"
#include "version/version_check_response.h"
#include "version/version_check_state.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// Reduces a comparison result to -1, 0 or 1, so the tests depend on its sign and not on its size.
int sign(int value)
{
    return (value > 0) - (value < 0);
}

// Three pieces are compared as numbers, and whatever is missing, empty or not wholly numeric
// counts as 0. So "1.2.3-beta" equals "1.2.0", because its last piece "3-beta" is not read as 3.
TEST(VersionRules, ComparesVersionsNumericallyPartByPart)
{
    struct Case
    {
        const char* a;
        const char* b;
        int expected;
    };
    for (const Case& c : {
             Case{"1.10.0", "1.9.9", 1}, // numbers, not text order
             Case{"1.2.3", "1.2.4", -1},
             Case{"2.0.0", "1.99.99", 1},
             Case{"1.2", "1.2.0", 0}, // a missing piece is 0
             Case{"2", "2.0.0", 0},
             Case{"1.2.x", "1.2.0", 0}, // not a number: 0
             Case{"1.2.3-beta", "1.2.0", 0},
             Case{"1..3", "1.0.3", 0},    // an empty piece: 0
             Case{"1.2.3.9", "1.2.3", 0}, // past the third piece: ignored
             Case{"", "0.0.0", 0},
             Case{"1.23", "1.22.3", 1},
         }) {
        EXPECT_EQ(sign(compareVersions(c.a, c.b)), c.expected) << c.a << " vs " << c.b;
        // Swapping the arguments must flip the sign, and equal versions must stay equal.
        EXPECT_EQ(sign(compareVersions(c.b, c.a)), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST(VersionRules, OlderThanReleaseWeighsTheBuildOnlyOnEqualVersions)
{
    struct Case
    {
        int installedBuild;
        const char* installedVersion;
        int releaseBuild;
        const char* releaseVersion;
        bool older;
    };
    for (const Case& c : {
             Case{112, "1.22.3", 113, "1.22.3", true},
             Case{112, "1.22.3", 112, "1.22.3", false},
             Case{112, "1.22.3", 500, "1.22.2", false},
             Case{900, "1.22.3", 1, "1.23.0", true},
             Case{1, "1.23.0", 900, "1.22.3", false},
             Case{112, "1.22.3", 111, "1.22.3.0", false},
         }) {
        EXPECT_EQ(isOlderThanRelease(c.installedBuild, c.installedVersion, c.releaseBuild,
                                     c.releaseVersion),
                  c.older)
            << c.installedVersion << "+" << c.installedBuild << " vs " << c.releaseVersion << "+"
            << c.releaseBuild;
    }
}

// Unlike the comparison, parsing is strict: exactly three numeric parts, one plus sign and a
// numeric build, with only surrounding whitespace tolerated. Anything else yields no value instead
// of a partly read build.
TEST(VersionRules, ParsesInstalledBuildTextsWhole)
{
    const std::vector<std::pair<QString, std::optional<InstalledBuild>>> cases = {
        {"1.22.3+112", InstalledBuild{"1.22.3", 112}},
        {"  1.22.3+112\n", InstalledBuild{"1.22.3", 112}},
        {"0.0.0+0", InstalledBuild{"0.0.0", 0}},
        {"1.22+112", std::nullopt},
        {"1.22.3", std::nullopt},
        {"1.22.3+", std::nullopt},
        {"1.22.3.4+5", std::nullopt},
        {"v1.22.3+112", std::nullopt},
        {"1.22.3+112 beta", std::nullopt},
        {"1.22.3+-1", std::nullopt},
        {"1.22.3++1", std::nullopt},
        {"1.22.3+1+2", std::nullopt},
        {"1..3+1", std::nullopt},
        {".22.3+1", std::nullopt},
        {"1.22.3.+1", std::nullopt},
        {"1.2 2.3+1", std::nullopt},
        {"+1", std::nullopt},
        {QStringLiteral("۱.۲۲.۳+۱۱۲"), std::nullopt}, // ASCII digits only
        {"1.22.3+99999999999", std::nullopt},         // no build number that large
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(InstalledBuild::tryParse(text), expected) << text.toStdString();
    // Writing gives the same form that parsing accepts, which is also the form in which a
    // dismissed release is stored.
    EXPECT_EQ((InstalledBuild{"1.22.3", 112}).toString(), "1.22.3+112");
}

TEST(VersionRules, TheReleaseTextStandsForThePackage)
{
    // Both sources are readable here, and the release text wins.
    EXPECT_EQ(installedBuildFrom("1.23.0+120", "1.22.3", "112"), (InstalledBuild{"1.23.0", 120}));
    EXPECT_EQ(installedBuildFrom("", "1.22.3", "112"), (InstalledBuild{"1.22.3", 112}));
    // A release text that does not parse is passed over.
    EXPECT_EQ(installedBuildFrom("1.23.0", "1.22.3", "112"), (InstalledBuild{"1.22.3", 112}));
    // With no usable release text and a package build that is not a number, there is nothing left
    // to fall back on, so the caller gets an error instead of a made-up build.
    EXPECT_THROW(installedBuildFrom("", "1.22.3", "11a"), InstalledBuildError);
    EXPECT_THROW(installedBuildFrom("", "1.22.3", ""), InstalledBuildError);
}

// An unknown platform borrows the windows name, while ios has none, which is how callers learn
// that there is nothing to ask for.
TEST(VersionRules, HubPlatformNames)
{
    EXPECT_EQ(hubPlatformFor(AppPlatform::android), "android");
    EXPECT_EQ(hubPlatformFor(AppPlatform::windows), "windows");
    EXPECT_EQ(hubPlatformFor(AppPlatform::web), "web");
    EXPECT_EQ(hubPlatformFor(AppPlatform::other), "windows");
    EXPECT_EQ(hubPlatformFor(AppPlatform::ios), std::nullopt);
}

TEST(VersionCheckAnswer, NullIsMissingAndAnyOtherWrongTypeIsUnreadable)
{
    const auto full = VersionCheckResponse::fromJson(Json::parse(
        R"({"latest_version":"1.23.0","latest_build_number":120,"changelog_fa":"- x",
            "minimum_version":"1.20","released_at":"2025-01-01"})"));
    // Only four of the five fields are kept; released_at is checked for its type and then dropped.
    EXPECT_EQ(full, (VersionCheckResponse{"1.23.0", 120, "- x", "1.20"}));
    EXPECT_EQ(VersionCheckResponse::fromJson(Json::parse(
                  R"({"latest_version":null,"latest_build_number":null,"changelog_fa":null,
                      "minimum_version":null,"released_at":null})")),
              VersionCheckResponse{});

    // Numbers must be JSON integers that fit the build's type. 113.0 is refused although its value
    // is whole, 4294967296 is 2 to the power of 32 and would become 0 if cut to 32 bits, and
    // -2147483649 is one below the smallest 32-bit value. A bad released_at also rejects the
    // answer, even though its value is never kept.
    for (const char* body : {
             R"({"latest_build_number":"113"})",
             R"({"latest_build_number":113.0})",
             R"({"latest_build_number":4294967296})",
             R"({"latest_version":"1.23.0","latest_build_number":-2147483649})",
             R"({"latest_build_number":true})",
             R"({"minimum_version":1.23})",
             R"({"latest_version":"1.23.0","latest_build_number":[120]})",
             R"({"latest_version":1})",
             R"({"minimum_version":["1.2"]})",
             R"({"changelog_fa":{}})",
             R"({"released_at":5})",
             R"([])",
             R"("text")",
             "null",
         })
        EXPECT_THROW(VersionCheckResponse::fromJson(Json::parse(body)), MalformedAnswer) << body;
}

// Downloads are read field by field, so one bad value costs only itself, except that a platform
// entry without a usable download address is dropped entirely.
TEST(AppDownloadsAnswer, WrongTypesCountAsMissing)
{
    const auto read = [](const char* body) { return AppDownloads::fromJson(Json::parse(body)); };

    const AppDownloads full = read(R"({"web_url":"https://w","get_url":"https://g","platforms":{
        "android":{"version":"1.23.0","build_number":120,"released_at":"2025-01-02",
                   "download_url":"https://a.apk","size_bytes":1048576},
        "windows":{"download_url":"https://w.exe"},
        "ios":{"download_url":"https://i"}}})");
    EXPECT_EQ(full.webUrl, "https://w");
    EXPECT_EQ(full.getUrl, "https://g");
    EXPECT_EQ(full.android,
              (PlatformDownload{"1.23.0", 120, "2025-01-02", "https://a.apk", 1048576}));
    // Optional details may be absent; the address alone is enough to keep the entry. The values
    // are version, build, release date, address and size.
    EXPECT_EQ(full.windows, (PlatformDownload{{}, {}, {}, "https://w.exe", {}}));
    EXPECT_FALSE(full.isFallback);

    // A list for platforms, or an empty download address: no download, the rest still read.
    for (const char* body :
         {R"({"web_url":"https://w","platforms":[{"download_url":"https://w.exe"}]})",
          R"({"web_url":"https://w","platforms":{"windows":{"download_url":""}}})",
          R"({"web_url":"https://w","platforms":{"windows":{"download_url":7}}})",
          R"({"web_url":"https://w","platforms":{"windows":"https://w.exe"}})"}) {
        const AppDownloads downloads = read(body);
        EXPECT_EQ(downloads.windows, std::nullopt) << body;
        EXPECT_EQ(downloads.downloadUrlFor(AppPlatform::windows), std::nullopt) << body;
        EXPECT_EQ(downloads.webUrl, "https://w") << body;
    }

    // Every detail here has the wrong type, but the address is good, so the entry survives with
    // the address alone. An empty web address counts as missing, just like one of the wrong type.
    const AppDownloads odd = read(R"({"web_url":"","get_url":5,"platforms":{"windows":{
        "download_url":"https://w.exe","size_bytes":1.5,"build_number":"7","version":1,
        "released_at":false}}})");
    EXPECT_EQ(odd.windows, (PlatformDownload{{}, {}, {}, "https://w.exe", {}}));
    EXPECT_EQ(odd.webUrl, std::nullopt);
    EXPECT_EQ(odd.getUrl, std::nullopt);

    // Leniency ends at the root: without an object there are no fields to read.
    EXPECT_THROW(read("[]"), MalformedAnswer);
    EXPECT_THROW(read("null"), MalformedAnswer);
}

// Android and windows use their own entries, web and ios use the web address, and an unknown
// platform gets nothing, although it borrows the windows name when asking the hub.
TEST(AppDownloadsAnswer, DownloadAddressPerPlatform)
{
    AppDownloads downloads;
    downloads.webUrl = "https://w";
    downloads.android = PlatformDownload{{}, {}, {}, "https://a.apk", {}};
    downloads.windows = PlatformDownload{{}, {}, {}, "https://w.exe", {}};
    EXPECT_EQ(downloads.downloadUrlFor(AppPlatform::android), "https://a.apk");
    EXPECT_EQ(downloads.downloadUrlFor(AppPlatform::windows), "https://w.exe");
    EXPECT_EQ(downloads.downloadUrlFor(AppPlatform::web), "https://w");
    EXPECT_EQ(downloads.downloadUrlFor(AppPlatform::ios), "https://w");
    EXPECT_EQ(downloads.downloadUrlFor(AppPlatform::other), std::nullopt);
}

// All trailing slashes of the base are removed before joining, so three give the same links as
// none. The android link ends in "apk" rather than in the platform's name, and no web address is
// derived.
TEST(AppDownloadsAnswer, DerivedLinksJoinTheBaseWithOneSlash)
{
    for (const char* base :
         {"https://hub.example", "https://hub.example/", "https://hub.example///"}) {
        const AppDownloads derived = AppDownloads::fallback(base, "general");
        EXPECT_EQ(derived.getUrl, "https://hub.example/get/general") << base;
        EXPECT_EQ(derived.android,
                  (PlatformDownload{{}, {}, {}, "https://hub.example/general/apk", {}}))
            << base;
        EXPECT_EQ(derived.windows,
                  (PlatformDownload{{}, {}, {}, "https://hub.example/general/windows", {}}))
            << base;
        EXPECT_EQ(derived.webUrl, std::nullopt);
        EXPECT_TRUE(derived.isFallback);
    }
}

// The copy differs from the offer in the dismissed flag alone. An offer, dismissed or not, is
// never a required update.
TEST(VersionCheckStates, DismissedCopyKeepsEveryOtherField)
{
    const VersionCheckUpdateAvailable offered{"- x", "1.23.0", 120, false, false};
    EXPECT_EQ(offered.asDismissed(),
              (VersionCheckUpdateAvailable{"- x", "1.23.0", 120, true, false}));
    EXPECT_TRUE(isUpdateRequired(VersionCheckUpdateRequired{}));
    EXPECT_FALSE(isUpdateRequired(offered));
}

} // namespace
} // namespace orvane

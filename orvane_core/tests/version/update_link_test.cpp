/*
 * Checks where the update link comes from: the hub's list when it names this platform, otherwise
 * an address built from the server's own. Each case builds a container, queues one answer and
 * awaits the lookup. A refused or unreadable list is no error for the caller, only a reason to
 * fall back.
 */
#include "build_info/build_info.h"
#include "build_info/build_info_providers.h"
#include "handoff/handoff_providers.h"
#include "support/account_services_fixture.h"
#include "version/update_link.h"

namespace orvane {
namespace {

using testing::json;
using testing::syncAwait;
using testing::TestResponse;

class UpdateLinkTest : public testing::AccountServicesFixture
{
};

TEST_F(UpdateLinkTest, TheHubsLinkElseTheOneDerivedFromItsAddress)
{
    const QString hubs = QStringLiteral("https://dl.orvane.example/general/setup-1.4.0.exe");
    // Built from the test server's address, so it follows wherever that server listens.
    const QString derived = server.baseUrl() + QStringLiteral("/general/windows");
    const struct
    {
        const char* name;
        TestResponse answer;
        QString expected;
    } cases[] = {
        {"listed",
         json(200, {{"platforms", {{"windows", {{"download_url", hubs.toStdString()}}}}}}), hubs},
        {"not listed for this platform",
         json(200, {{"platforms", {{"android", {{"download_url", "https://x.example/a.apk"}}}}}}),
         derived},
        {"refused", TestResponse(500, R"({"message":"نشد"})"), derived},
        {"unreadable", TestResponse(200, "[1]"), derived},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new container for each case, so no value read in the case before is reused.
        container = makeContainer();
        server.enqueue(c.answer);
        EXPECT_EQ(syncAwait(updateDownloadLink(*container)), std::optional<QString>(c.expected));
    }
}

TEST_F(UpdateLinkTest, NothingWhenNoLinkNamesThisPlatform)
{
    // Neither the hub's list nor the derived links have a download for another platform.
    platform = AppPlatform::other;
    // Built after `platform` is set, so it starts with the changed value.
    container = makeContainer();
    server.enqueue(json(200, {{"platforms", Json::object()}}));
    EXPECT_EQ(syncAwait(updateDownloadLink(*container)), std::nullopt);
}

} // namespace
} // namespace orvane

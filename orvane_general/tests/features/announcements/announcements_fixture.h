/*
 * Runs the announcements code against a local HTTP server, with the clock, router, session and
 * link opener replaced through provider overrides. A test scripts the hub with answer() or fail(),
 * and the next request to the announcements path gets that list or a 500 and is counted either
 * way. The server's handler and the test share the list, the failure flag and the counter under
 * one mutex. What the code under test did is then read back from the container, the preferences,
 * the router's location or the list `openedLinks` points to. Answers and the last-seen moment have
 * to be set before the fetch they are meant for.
 */
#pragma once

// A scope whose hub answers the announcements the test puts in, on a fake clock, with a router of
// plain pages that records where it was sent.

#include "announcements/announcements_controller.h"
#include "announcements/announcements_providers.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "foundation/foundation_providers.h"
#include "links/links_providers.h"
#include "platform/router/router.h"
#include "platform/storage/preferences_store.h"
#include "platform/testing/kept_clock.h"
#include "platform/testing/sync_await.h"
#include "platform/testing/test_http_server.h"
#include "platform/time/clock.h"
#include "router/router_provider.h"
#include "support/local_scope.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <mutex>

namespace orvane::announcements_test {

inline Json announcementJson(const QString& id, const QString& publishedAt,
                             const QString& type = QStringLiteral("feature"),
                             std::optional<QString> deepLink = std::nullopt)
{
    Json item{{"id", id.toStdString()},
              {"type", type.toStdString()},
              {"title", "عنوان " + id.toStdString()},
              {"body_fa", "متن **" + id.toStdString() + "**"},
              {"published_at", publishedAt.toStdString()}};
    // The key is written as an explicit null when there is no link, so it is present in each item.
    item["deep_link"] = deepLink ? Json(deepLink->toStdString()) : Json(nullptr);
    return item;
}

// The session, set by the test.
class ScriptedSession : public AuthController
{
public:
    // Each container starts signed out; a test that needs a signed-in user calls set().
    AuthState build(Ref&) override { return AuthUnauthenticated{}; }
    void set(AuthState state) { setState(std::move(state)); }
};

class AnnouncementsFixture : public ::testing::Test
{
protected:
    AnnouncementsFixture()
    {
        server.setHandler([this](const testing::TestRequest& request) {
            // Held for the whole request, so a reply is built from one consistent list and flag
            // even if the test is changing them.
            std::lock_guard lock(m_mutex);
            if (request.path == "/api/apps/general/announcements")
                ++m_fetches;
            else
                return testing::TestResponse(404, R"({"message":"x"})");
            // Checked after the counter has gone up, so a failed fetch counts too. Other paths get
            // a 404 and leave the counter alone.
            if (m_failing)
                return testing::TestResponse(500, R"({"message":"x"})");
            return testing::TestResponse(200, Json{{"data", m_list}}.dump());
        });
        RouterConfig config;
        config.initialLocation = QStringLiteral("/home");
        // These are the places the tests go to or link to; the last pattern takes a parameter, so
        // "/cheques/5" matches it.
        for (const char* pattern : {"/home", "/whats-new", "/products", "/cheques/:id"})
            config.routes.push_back(
                Route::page(QString::fromLatin1(pattern),
                            [](const RouteState& s) { return new QLabel(s.location); }));
        router = std::make_shared<Router>(std::move(config));
        router->start();
        container = std::make_unique<ProviderContainer>(testing::localScopeOverrides(
            server.baseUrl(),
            {clockProvider.overrideWithValue(&clock), routerProvider.overrideWithValue(router),
             authControllerProvider.overrideWith([] {
                 return std::unique_ptr<AuthController>(std::make_unique<ScriptedSession>());
             }),
             linkOpenerProvider.overrideWithValue(LinkOpener([this](const QString& link, bool) {
                 // The pointer is read at the moment a link is opened, so a test may set it after
                 // the container exists. While it is null, links are accepted and dropped.
                 if (openedLinks)
                     *openedLinks << link;
                 return true;
             }))}));
    }
    ~AnnouncementsFixture() override
    {
        // The container goes while the server is still up, and the server is stopped before the
        // members its handler uses are destroyed.
        container.reset();
        server.stop();
    }

    void answer(std::vector<Json> items)
    {
        std::lock_guard lock(m_mutex);
        m_list = Json::array();
        for (Json& item : items)
            m_list.push_back(std::move(item));
        // Giving a new list also ends an earlier fail(), so a retry after it succeeds.
        m_failing = false;
    }
    void fail()
    {
        std::lock_guard lock(m_mutex);
        // The list is kept but not served until answer() is called again.
        m_failing = true;
    }
    int fetches()
    {
        std::lock_guard lock(m_mutex);
        return m_fetches;
    }
    ScriptedSession& session()
    {
        // The cast holds because the constructor overrides the provider with a ScriptedSession.
        return static_cast<ScriptedSession&>(container->read(authControllerProvider.notifier()));
    }
    PreferencesStore& preferences() { return *container->read(sharedPreferencesProvider); }
    void lastSeenAt(const QString& moment)
    {
        // Waits for the write to finish, so code started afterwards reads the new moment.
        testing::syncAwait(preferences().setText(AnnouncementsController::kLastSeenKey, moment));
    }
    AnnouncementsState state() { return container->read(announcementsControllerProvider); }
    void refresh()
    {
        testing::syncAwait(container->read(announcementsControllerProvider.notifier()).refresh());
    }

    testing::TestHttpServer server;
    // The tests' "now" is noon UTC on 1 March 2025; the dates in the tests are chosen against it.
    FakeClock& clock = testing::keptFakeClock(QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC));
    std::shared_ptr<Router> router;
    // Where the links handed to the opener go, when a test looks.
    QStringList* openedLinks = nullptr;
    std::unique_ptr<ProviderContainer> container;

private:
    std::mutex m_mutex;
    Json m_list = Json::array();
    bool m_failing = false;
    int m_fetches = 0;
};

} // namespace orvane::announcements_test

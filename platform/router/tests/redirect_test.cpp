/*
 * Checks how a Router follows redirects: the limit on a chain, loops, routes that only redirect,
 * and the second look that refresh takes. The fixture's redirect callback is both a sign-in guard
 * and a generator of chains. It reads signedIn and length at each call, so a test steers it by
 * setting them before it navigates, and asked records the locations it was given. A location it
 * answers with is put to it again until it returns nothing, repeats the location or passes the
 * limit.
 */
#include "platform/router/tests/router_test_support.h"
#include "platform/testing/sync_await.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace orvane::router_test {
namespace {

// A chain "/hop/0" -> "/hop/1" -> ... that stops at "/hop/<length>"; "/ping" and "/pong" send
// to each other; "/private" needs the user signed in.
class RedirectTest : public ::testing::Test
{
protected:
    RedirectTest() : router(config()) {}

    RouterConfig config()
    {
        RouterConfig config;
        config.routes = {
            builds.page("/login"),
            builds.page("/private"),
            builds.page("/hop/:n"),
            builds.page("/ping"),
            builds.page("/pong"),
            builds.page("/settings/invoicing"),
            Route::redirectOnly("/settings/stock",
                                [](const RouteState&) {
                                    return std::optional<QString>("/settings/invoicing?tab=stock");
                                }),
            Route::redirectOnly("/nothing-here",
                                [](const RouteState&) { return std::optional<QString>(); }),
        };
        // Gets the whole location, query included. Only the path is compared, while the full
        // location goes into "from", so the way back keeps its query.
        config.redirect = [this](const QString& location) -> std::optional<QString> {
            asked << location;
            const QString path = locationPath(location);
            if (path == "/private" && !signedIn)
                return QStringLiteral("/login?from=") + formEncode(location);
            // The target is put to this callback again; with signedIn set, "/private" then stands
            // and the chain ends.
            if (path == "/login" && signedIn)
                return queryParameter(location, "from").value_or("/private");
            if (path.startsWith("/hop/")) {
                // Skips the five characters of "/hop/". With length 2, "/hop/0" leads to 1 and 1
                // leads to 2, where 2 < 2 fails and the chain ends.
                const int n = path.mid(5).toInt();
                if (n < length)
                    return QStringLiteral("/hop/%1").arg(n + 1);
            }
            if (path == "/ping")
                return QStringLiteral("/pong");
            if (path == "/pong")
                return QStringLiteral("/ping");
            if (path == "/same")
                return location;
            return std::nullopt;
        };
        return config;
    }

    ProbePage* top() { return probe(router.currentPage()); }

    // Builds and the fields below it stand before router, so they are ready before it and outlive
    // it: its routes and redirect callback point back into them.
    Builds builds;
    bool signedIn = false;
    int length = 0;
    QStringList asked;
    Router router;
};

struct ChainCase
{
    int length;
    // Where the router ends up; on failure, the address the error screen names.
    QString lands;
    RouteError error;
};

void PrintTo(const ChainCase& c, std::ostream* os)
{
    *os << c.length << " redirects";
}

class RedirectLimitTest : public RedirectTest, public ::testing::WithParamInterface<ChainCase>
{
};

TEST_P(RedirectLimitTest, FollowsAtMostFiveRedirectsInARow)
{
    const ChainCase& c = GetParam();
    length = c.length;
    router.go("/hop/0");
    EXPECT_EQ(router.location(), c.lands);
    EXPECT_EQ(router.state().error, c.error);
    if (c.error == RouteError::none)
        EXPECT_EQ(top()->built.pathParam("n"), QString::number(c.length));
    else
        EXPECT_EQ(errorText(router.currentPage()), c.lands);
}

// Five redirects are the most that pass. With 6, "/hop/5" still answers "/hop/6", the sixth
// redirect, and the router stops there and reports that target. With 40 it stops at the same
// place.
INSTANTIATE_TEST_SUITE_P(Router, RedirectLimitTest,
                         ::testing::Values(ChainCase{0, "/hop/0", RouteError::none},
                                           ChainCase{1, "/hop/1", RouteError::none},
                                           ChainCase{5, "/hop/5", RouteError::none},
                                           ChainCase{6, "/hop/6", RouteError::tooManyRedirects},
                                           ChainCase{40, "/hop/6", RouteError::tooManyRedirects}));

TEST_F(RedirectTest, ALoopEndsOnTheErrorScreen)
{
    router.go("/ping");
    EXPECT_EQ(router.state().error, RouteError::tooManyRedirects);
    // Ping and pong are asked about in turn: five answers are followed, and the sixth breaks the
    // limit without a question about its own target.
    EXPECT_EQ(asked.size(), 6);
    EXPECT_EQ(router.currentPage()->objectName(), "router-error-screen");
}

TEST_F(RedirectTest, ARedirectToTheSameLocationIsNoRedirect)
{
    // The callback returns its argument unchanged. Counted as a redirect, that would run to the
    // limit; instead it is asked once, and the location fails only because no route has it.
    router.go("/same");
    EXPECT_EQ(router.location(), "/same");
    EXPECT_EQ(router.state().error, RouteError::unknownLocation);
    EXPECT_EQ(asked, QStringList{"/same"});
}

TEST_F(RedirectTest, RunsBeforeEveryKindOfNavigation)
{
    router.go("/private");
    EXPECT_EQ(router.location(), "/login?from=%2Fprivate");
    // The address is encoded into a single value, so "?tab=2" becomes %3Ftab%3D2 and does not turn
    // into a parameter of the login page.
    auto pushed = router.push("/private?tab=2");
    EXPECT_EQ(router.location(), "/login?from=%2Fprivate%3Ftab%3D2");
    // The top now has the same address as the entry below, yet they stay two entries, as the pop
    // shows.
    router.replace("/private");
    EXPECT_EQ(router.stack(), (QStringList{"/login?from=%2Fprivate", "/login?from=%2Fprivate"}));
    router.pop();
    EXPECT_EQ(router.stack(), QStringList{"/login?from=%2Fprivate"});
}

TEST_F(RedirectTest, ARedirectedLocationLosesTheExtra)
{
    signedIn = true;
    // An extra belongs to the address that was asked for: the page the redirect leads to must not
    // receive the 42.
    router.go("/login?from=%2Fprivate", QVariant(42));
    EXPECT_EQ(router.location(), "/private");
    EXPECT_FALSE(top()->built.extra.isValid());
}

TEST_F(RedirectTest, ARouteThatOnlyRedirects)
{
    router.go("/settings/stock");
    EXPECT_EQ(router.location(), "/settings/invoicing?tab=stock");
    EXPECT_EQ(top()->built.query("tab"), "stock");

    // Such a route has no page to fall back on, so an answer of nothing ends as an unknown
    // location.
    router.go("/nothing-here");
    EXPECT_EQ(router.state().error, RouteError::unknownLocation);
    EXPECT_EQ(errorText(router.currentPage()), "/nothing-here");
}

TEST_F(RedirectTest, RefreshRunsTheChainAgainForTheCurrentLocation)
{
    router.go("/private");
    ASSERT_EQ(router.location(), "/login?from=%2Fprivate");
    QPointer<QWidget> login = router.currentPage();
    QSignalSpy heard(&router, &Router::locationChanged);

    router.refresh(); // nothing changed: the page stays
    EXPECT_EQ(router.currentPage(), login.data());
    EXPECT_EQ(heard.size(), 0);

    // Setting the flag moves nothing by itself. The refresh asks again about
    // "/login?from=%2Fprivate", which now leads to "/private".
    signedIn = true;
    router.refresh();
    EXPECT_EQ(router.location(), "/private");
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(heard.front().front(), "/private");

    flushDeletes();
    EXPECT_TRUE(login.isNull());
}

TEST_F(RedirectTest, RefreshDropsPushedPagesWhenTheTopIsSentAway)
{
    signedIn = true;
    router.go("/hop/0");
    auto pushed = router.push("/private");
    signedIn = false;
    // Only the top entry, "/private", is redirected, yet "/hop/0" below it goes too: a single
    // login entry remains, as after a go().
    router.refresh();
    EXPECT_EQ(router.stack(), QStringList{"/login?from=%2Fprivate"});
    EXPECT_EQ(testing::syncAwait(std::move(pushed)), std::nullopt);
}

} // namespace
} // namespace orvane::router_test

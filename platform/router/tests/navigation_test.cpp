/*
 * Drives a Router through go, push, replace, pop, refresh and start, and checks the stack, the
 * current page and the task a push returns. The fixture fills a route table with pages from
 * Builds, which record the state they were built with and the updates they were told, so a test
 * can tell a kept page from a rebuilt one. Dropped pages go by deferred delete, so tests hold them
 * in a QPointer and call flushDeletes before expecting null. Two parameterized suites take tables
 * of cases, one for pattern matching and one for page identity.
 */
#include "platform/router/tests/router_test_support.h"
#include "platform/testing/sync_await.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace orvane::router_test {
namespace {

class NavigationTest : public ::testing::Test
{
protected:
    // config() runs while router is being initialised and uses builds. The view is shown because
    // isVisible() is true only for a widget whose ancestors are shown, and several tests check it.
    NavigationTest() : router(config())
    {
        router.view()->resize(400, 300);
        router.view()->show();
    }

    RouterConfig config()
    {
        RouterConfig config;
        config.initialLocation = QStringLiteral("/home");
        Route products = builds.page("/products");
        // The key leaves the other parameters out: "/products?category=1&sort=name" gives
        // "products-list-1", the same as without the sort, so going between the two keeps the
        // page, while category=2 gives another key and a new page.
        products.pageKey = [](const RouteState& state) {
            return QStringLiteral("products-list-") + state.query("category").value_or("");
        };
        // Order decides a match: "/invoices/new" stands before "/invoices/:id" and wins for its
        // own address. Swapped, it would open the second pattern with the id "new", as happens
        // with the cheques pair.
        config.routes = {
            builds.page("/home"),
            builds.page("/invoices/new"),
            builds.page("/invoices/:id"),
            builds.page("/invoices"),
            builds.page("/cheques/:id"),
            builds.page("/cheques/new"), // never reached: the pattern above takes it
            builds.page("/parties/:partyId/notes/:noteId"),
            products,
        };
        return config;
    }

    // Null when the error screen is current, since probe() is a dynamic_cast; the matching test
    // asserts on it before reading built.
    ProbePage* top() { return probe(router.currentPage()); }

    // Declared before router so that it is constructed first and destroyed last: the page builders
    // in the routes hold a pointer to it.
    Builds builds;
    Router router;
};

struct MatchCase
{
    const char* location;
    const char* pattern; // empty: the error screen
    // Decoded values by parameter name, without the colon of the pattern.
    QHash<QString, QString> params;
};

// gtest finds this through argument-dependent lookup, so it has to stay in the namespace of
// MatchCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const MatchCase& c, std::ostream* os)
{
    *os << c.location;
}

class MatchTest : public NavigationTest, public ::testing::WithParamInterface<MatchCase>
{
};

// Each case has a fresh router without a page, so the go builds one and built holds the state of
// this very match.
TEST_P(MatchTest, TakesTheFirstMatchingPattern)
{
    const MatchCase& c = GetParam();
    router.go(c.location);
    EXPECT_EQ(router.location(), c.location);
    if (QString(c.pattern).isEmpty()) {
        EXPECT_EQ(errorText(router.currentPage()), c.location);
        EXPECT_EQ(router.state().error, RouteError::unknownLocation);
        return;
    }
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->built.pattern, c.pattern);
    EXPECT_EQ(top()->built.pathParams, c.params);
    EXPECT_EQ(top()->built.location, c.location);
}

// The table fixes how an address is cut and decoded. "/invoices/a%2Fb%20c+d" is cut at its slashes
// before decoding, so %2F yields a slash inside one id, and a plus stays a plus: "a/b c+d". The
// query takes no part in the match. A trailing slash, an extra segment or another letter case
// matches no pattern, and the error screen then names the address as it was given.
INSTANTIATE_TEST_SUITE_P(
    Router, MatchTest,
    ::testing::Values(MatchCase{"/invoices/new", "/invoices/new", {}},
                      MatchCase{"/invoices/42", "/invoices/:id", {{"id", "42"}}},
                      MatchCase{"/invoices", "/invoices", {}},
                      MatchCase{"/invoices?tab=returns", "/invoices", {}},
                      MatchCase{"/cheques/new", "/cheques/:id", {{"id", "new"}}},
                      MatchCase{"/invoices/a%2Fb%20c+d", "/invoices/:id", {{"id", "a/b c+d"}}},
                      MatchCase{"/parties/3/notes/9",
                                "/parties/:partyId/notes/:noteId",
                                {{"partyId", "3"}, {"noteId", "9"}}},
                      MatchCase{"/invoices/", "", {}}, MatchCase{"/invoices/42/print", "", {}},
                      MatchCase{"/Invoices", "", {}}, MatchCase{"/nowhere?x=<b>1</b>", "", {}}));

// Constructing the router opens nothing: the location stays empty until the first start() or go().
// A second start() leaves the stack as it is, so "/invoices" is not replaced by "/home".
TEST_F(NavigationTest, StartsAtTheInitialLocationOnce)
{
    EXPECT_EQ(router.location(), QString());
    router.start();
    EXPECT_EQ(router.location(), "/home");
    router.go("/invoices");
    router.start();
    EXPECT_EQ(router.stack(), QStringList{"/invoices"});
}

TEST_F(NavigationTest, QueryParametersReachTheBuilderDecoded)
{
    // In a query a plus means a space, so "two+words" arrives as "two words", unlike in a path
    // segment, where it stays a plus.
    router.go("/invoices?tab=returns&q=two+words&from=%2Fhome");
    const QHash<QString, QString> expected{
        {"tab", "returns"}, {"q", "two words"}, {"from", "/home"}};
    EXPECT_EQ(top()->built.queryParams, expected);
    EXPECT_EQ(top()->built.path, "/invoices");
}

TEST_F(NavigationTest, AnExtraTravelsOnlyWithItsOwnNavigation)
{
    router.go("/invoices/5", QVariant(QStringLiteral("the invoice")));
    EXPECT_EQ(top()->built.extra, QVariant(QStringLiteral("the invoice")));
    // Going home drops the first "/invoices/5" page, so the next go builds a new one. Its invalid
    // extra shows that the router does not remember extras by address.
    router.go("/home");
    router.go("/invoices/5");
    EXPECT_FALSE(top()->built.extra.isValid());
    auto pushed = router.push("/invoices/6", QVariant(6));
    EXPECT_EQ(top()->built.extra, QVariant(6));
}

TEST_F(NavigationTest, PushCompletesWithThePopResult)
{
    router.go("/home");
    QPointer<QWidget> home = router.currentPage();
    auto task = router.push("/invoices/new");
    QPointer<QWidget> form = router.currentPage();

    EXPECT_EQ(router.stack(), (QStringList{"/home", "/invoices/new"}));
    EXPECT_TRUE(router.canPop());
    EXPECT_TRUE(home->isHidden());
    EXPECT_TRUE(form->isVisible());

    EXPECT_TRUE(router.pop(QVariant(true)));
    EXPECT_EQ(testing::syncAwait(std::move(task)), std::optional<QVariant>(QVariant(true)));
    EXPECT_EQ(router.currentPage(), home.data());
    EXPECT_TRUE(home->isVisible());
    // The form was only queued for deletion by the pop and goes with this flush; home is on the
    // stack again and must survive the same flush.
    flushDeletes();
    EXPECT_TRUE(form.isNull());
    EXPECT_TRUE(home);
}

TEST_F(NavigationTest, PopWithoutResultCompletesWithNothing)
{
    router.go("/home");
    auto task = router.push("/invoices/1");
    router.pop();
    // Nothing, not an invalid QVariant: the caller can tell a page closed without an answer from
    // one that gave an answer.
    EXPECT_EQ(testing::syncAwait(std::move(task)), std::nullopt);
}

TEST_F(NavigationTest, TheLastPageCannotBePopped)
{
    router.go("/home");
    EXPECT_FALSE(router.canPop());
    // A refused pop returns false and leaves the stack alone, so the router keeps a page to show.
    EXPECT_FALSE(router.pop(QVariant(1)));
    EXPECT_EQ(router.stack(), QStringList{"/home"});
}

TEST_F(NavigationTest, PagesUnderTheTopStayAliveUntilDropped)
{
    router.go("/home");
    QPointer<QWidget> home = router.currentPage();
    auto first = router.push("/invoices/1");
    QPointer<QWidget> one = router.currentPage();
    auto second = router.push("/invoices/2");
    // The flush comes while both pages are covered: a page must not be queued for deletion just
    // because another lies on top.
    flushDeletes();
    EXPECT_TRUE(home && one);
    EXPECT_TRUE(home->isHidden() && one->isHidden());

    // One go() drops all three pages. Both waiting pushes must complete with nothing, or their
    // callers would wait for pops that can no longer come.
    router.go("/invoices");
    EXPECT_EQ(testing::syncAwait(std::move(first)), std::nullopt);
    EXPECT_EQ(testing::syncAwait(std::move(second)), std::nullopt);
    EXPECT_EQ(router.stack(), QStringList{"/invoices"});
    flushDeletes();
    EXPECT_TRUE(home.isNull());
    EXPECT_TRUE(one.isNull());
}

TEST_F(NavigationTest, ReplaceSwapsTheTopAndKeepsTheStackBelow)
{
    router.go("/home");
    QPointer<QWidget> home = router.currentPage();
    auto formTask = router.push("/invoices/new");
    QPointer<QWidget> form = router.currentPage();

    router.replace("/invoices/77");
    EXPECT_EQ(router.stack(), (QStringList{"/home", "/invoices/77"}));
    // The replaced page can no longer be popped, so its push completes now, with nothing.
    EXPECT_EQ(testing::syncAwait(std::move(formTask)), std::nullopt);
    flushDeletes();
    EXPECT_TRUE(form.isNull());
    ASSERT_TRUE(home);

    router.pop();
    EXPECT_EQ(router.currentPage(), home.data());
}

TEST_F(NavigationTest, AReplaceThatKeepsTheTopPageKeepsItsPushWaiting)
{
    router.go("/home");
    auto pushed = router.push("/invoices/7");
    QPointer<QWidget> invoice = router.currentPage();

    // This route sets no pageKey, and "/invoices/7" with and without a query is then one page. So
    // replace updates it in place, and its push goes on waiting.
    router.replace("/invoices/7?type=purchase");
    EXPECT_EQ(router.currentPage(), invoice.data()) << "the same page, told its new address";
    EXPECT_EQ(router.stack(), (QStringList{"/home", "/invoices/7?type=purchase"}));
    // A task completed by mistake might show it only on a later turn, so a few turns pass before
    // the check.
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
    EXPECT_FALSE(pushed.isReady()) << "still waiting for the page's pop";

    router.pop(QVariant(QStringLiteral("done")));
    EXPECT_EQ(testing::syncAwait(std::move(pushed)),
              std::optional(QVariant(QStringLiteral("done"))));
}

struct IdentityCase
{
    // Also part of the test's name, so it has to be unique in the table and made of letters,
    // digits and underscores, as gtest requires.
    const char* name;
    QString from;
    QString to;
    bool rebuilt;
};

void PrintTo(const IdentityCase& c, std::ostream* os)
{
    *os << c.name;
}

class IdentityTest : public NavigationTest, public ::testing::WithParamInterface<IdentityCase>
{
};

TEST_P(IdentityTest, AGoRebuildsOnlyWhenTheKeyChanges)
{
    const IdentityCase& c = GetParam();
    router.go(c.from);
    QPointer<QWidget> before = router.currentPage();

    router.go(c.to);
    // A dropped page may or may not be deleted by now. The comparison holds either way, since a
    // null before also differs from a new page.
    EXPECT_EQ(router.currentPage() != before.data(), c.rebuilt);
    EXPECT_EQ(router.location(), c.to);
    EXPECT_EQ(router.state().location, c.to);
    // Summed over the patterns, since the second page may belong to another route: "/home" to
    // "/invoices" counts 1 + 1 = 2.
    int built = 0;
    for (const auto& [pattern, count] : builds.count)
        built += count;
    EXPECT_EQ(built, c.rebuilt ? 2 : 1);
    if (!c.rebuilt) {
        // A kept page hears one update even when the location is the very same; its first build
        // counts as none.
        ASSERT_EQ(top()->updates.size(), 1);
        EXPECT_EQ(top()->updates.front().location, c.to);
    }
}

// Without a pageKey the filled-in path decides: "/invoices/1" and "/invoices/2" share a pattern
// and are still two pages, while another query alone keeps the page.
INSTANTIATE_TEST_SUITE_P(
    Router, IdentityTest,
    ::testing::Values(
        IdentityCase{"sameLocation", "/invoices", "/invoices", false},
        IdentityCase{"otherQuerySamePath", "/invoices?tab=returns", "/invoices", false},
        IdentityCase{"otherParameter", "/invoices/1", "/invoices/2", true},
        IdentityCase{"ownKeyChanges", "/products?category=1", "/products?category=2", true},
        IdentityCase{"ownKeyStays", "/products?category=1", "/products?category=1&sort=name",
                     false},
        IdentityCase{"otherRoute", "/home", "/invoices", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavigationTest, AGoKeepsAMatchingPageFromBelowAndDropsTheRest)
{
    router.go("/home");
    QPointer<QWidget> home = router.currentPage();
    auto pushed = router.push("/invoices/3");
    QPointer<QWidget> invoice = router.currentPage();

    // Home's key matches an entry below the top, so that page comes back and the invoice above it
    // is dropped, which ends its push with nothing. The build count of 1 shows that home was not
    // made again.
    router.go("/home");
    EXPECT_EQ(router.currentPage(), home.data());
    EXPECT_EQ(testing::syncAwait(std::move(pushed)), std::nullopt);
    flushDeletes();
    EXPECT_TRUE(invoice.isNull());
    EXPECT_EQ(builds.count["/home"], 1);
}

TEST_F(NavigationTest, PushAlwaysBuildsAFreshPage)
{
    router.go("/invoices/1");
    QWidget* first = router.currentPage();
    // A go() to the same address would keep the page; push stacks a second one, so it has a page
    // of its own to wait for.
    auto pushed = router.push("/invoices/1");
    EXPECT_NE(router.currentPage(), first);
    EXPECT_EQ(router.stack(), (QStringList{"/invoices/1", "/invoices/1"}));
}

TEST_F(NavigationTest, ListenersHearEveryChangeOfTheCurrentLocation)
{
    QSignalSpy heard(&router, &Router::locationChanged);
    router.go("/home");
    auto pushed = router.push("/invoices/1");
    router.replace("/invoices/2");
    router.pop();
    router.go("/nowhere");
    router.refresh(); // nothing redirects: no change

    QStringList locations;
    for (const QList<QVariant>& call : heard)
        locations << call.front().toString();
    // Six calls, five signals: the pop tells the uncovered "/home", an unknown address is told
    // like the others, and the refresh is silent.
    EXPECT_EQ(locations, (QStringList{"/home", "/invoices/1", "/invoices/2", "/home", "/nowhere"}));
}

TEST_F(NavigationTest, TheCurrentLocationIsSetWhenListenersRun)
{
    QStringList seen;
    QObject::connect(&router, &Router::locationChanged, [&](const QString& location) {
        // Three parts per signal: the router's own location, the argument, and the page's object
        // name, which ProbePage sets to its pattern. All three must already belong to the new
        // entry.
        seen << router.location() + " " + location + " " + router.currentPage()->objectName();
    });
    router.go("/invoices/9");
    EXPECT_EQ(seen, QStringList{"/invoices/9 /invoices/9 /invoices/:id"});
}

TEST_F(NavigationTest, ANavigationAskedForWhileBuildingRunsRightAfter)
{
    // A pointer, because the builder that uses it is written before its router exists; it has to
    // be set before the first go().
    Router* routerOf = nullptr;
    RouterConfig config;
    config.routes = {
        Route::page("/old",
                    [&](const RouteState&) -> QWidget* {
                        // A page that moves on as soon as it is made.
                        return new QLabel("old");
                    }),
        Route::page("/moving",
                    [&](const RouteState&) -> QWidget* {
                        // Asked for while "/moving" is still being built, so it must wait until
                        // that page is in place. Both locations are then heard in order, and the
                        // stack ends with "/old" alone.
                        routerOf->go("/old");
                        return new QLabel("moving");
                    }),
    };
    Router other(config);
    routerOf = &other;
    QSignalSpy heard(&other, &Router::locationChanged);
    other.go("/moving");
    EXPECT_EQ(other.stack(), QStringList{"/old"});
    ASSERT_EQ(heard.size(), 2);
    EXPECT_EQ(heard.at(0).front(), "/moving");
    EXPECT_EQ(heard.at(1).front(), "/old");
}

// A listener that navigates while the change is told: its step runs once every listener has
// heard the change, so the others hear both in order, not the second inside the first.
TEST_F(NavigationTest, AListenersNavigationRunsAfterEveryListenerHeardTheChange)
{
    QObject::connect(&router, &Router::locationChanged, [this](const QString& location) {
        if (location == QStringLiteral("/invoices"))
            router.go("/home");
    });
    // Connected second, so Qt calls it after the listener that navigates. Were that go() run at
    // once, this one would record "/home /home" first and "/invoices /home" after it.
    QStringList heard;
    QObject::connect(&router, &Router::locationChanged,
                     [&](const QString& location) { heard << location + " " + router.location(); });
    router.go("/invoices");
    EXPECT_EQ(heard, (QStringList{"/invoices /invoices", "/home /home"}));
    EXPECT_EQ(router.stack(), QStringList{"/home"});
}

// The pusher resumes on a later turn, not inside the step that popped its page.
TEST_F(NavigationTest, APushResumesAfterThePopThatCompletedIt)
{
    router.go("/home");
    // The outer optional tells whether the pusher has resumed, the inner one whether the pop
    // carried a result. A single level could not tell "not yet" from "popped with nothing".
    auto result = std::make_shared<std::optional<std::optional<QVariant>>>();
    // No captures: the closure is a temporary that dies with this statement while the coroutine is
    // still suspended. Parameters are moved into the coroutine's frame and live as long as it
    // does.
    auto pusher =
        [](QCoro::Task<std::optional<QVariant>> push,
           std::shared_ptr<std::optional<std::optional<QVariant>>> into) -> QCoro::Task<> {
        into->emplace(co_await std::move(push));
    }(router.push("/invoices/new"), result);
    ASSERT_TRUE(router.pop(QVariant(7)));
    EXPECT_FALSE(*result) << "resumed inside the pop";
    testing::processEvents();
    ASSERT_TRUE(*result);
    EXPECT_EQ(**result, std::optional<QVariant>(QVariant(7)));
}

} // namespace
} // namespace orvane::router_test

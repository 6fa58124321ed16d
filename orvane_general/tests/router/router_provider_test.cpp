/*
 * Runs the router that routerProvider makes inside a ProviderContainer and checks that it follows
 * the session, the version check and the preferences. The fixture sets states directly on the
 * controllers, and the tests read the router's location, stack and error right after each change.
 * The start cases replay a list of steps on one router and compare both the location after every
 * step and the whole series of locationChanged signals. The other tests cover the single creation
 * of the router, the pages dropped at sign-out and where the error screen is shown.
 */
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "features/auth/login_page.h"
#include "platform/router/error_screen.h"
#include "platform/router/router.h"
#include "preferences/preferences_providers.h"
#include "preferences/user_preferences_controller.h"
#include "preferences/user_preferences_state.h"
#include "router/redirect_states.h"
#include "router/router_provider.h"
#include "version/version_check_controller.h"
#include "version/version_providers.h"
#include "widgets/app_shell.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace orvane::router_test {
namespace {

// Preferences that change only when the test says so: nothing is loaded from a server.
class HeldPreferences : public UserPreferencesController
{
public:
    // Starting as loading means that a session with an active business waits at /starting until a
    // test calls setPreferences.
    UserPreferencesState build(Ref&) override { return UserPreferencesLoading{}; }
};

// GoogleTest builds a new fixture for each test, so no session or router carries over from one to
// the next. The members are public because the steps reach them from lambdas outside the class.
class RouterProviderTest : public ::testing::Test
{
public:
    // The override is passed in while the container is built, so it is in place before any
    // provider is read. Only the preferences controller is replaced; the session and the version
    // check keep their own controllers and are changed through setState.
    RouterProviderTest()
        : container({userPreferencesControllerProvider.overrideWith(
              [] { return std::make_shared<HeldPreferences>(); })})
    {
    }

    // The first call makes the router. The reference owns nothing and relies on the container to
    // hold the router.
    Router& router() { return *container.read(routerProvider); }
    void setSession(AuthState state)
    {
        container.read(authControllerProvider.notifier()).setState(std::move(state));
    }
    void setVersionCheck(VersionCheckState state)
    {
        container.read(versionCheckControllerProvider.notifier()).setState(std::move(state));
    }
    void setPreferences(UserPreferencesState state)
    {
        container.read(userPreferencesControllerProvider.notifier()).setState(std::move(state));
    }

    ProviderContainer container;
};

TEST_F(RouterProviderTest, IsMadeOnceAndStartsAtLogin)
{
    const std::shared_ptr<Router> first = container.read(routerProvider);
    EXPECT_EQ(first->location(), "/login");
    EXPECT_EQ(first->stack(), QStringList{"/login"});
    EXPECT_NE(qobject_cast<LoginPage*>(first->currentPage()), nullptr);
    EXPECT_EQ(first->state().error, RouteError::none);

    setSession(restoring());
    setVersionCheck(updateAvailable());
    setPreferences(preferencesFailed());
    // Compares pointers: a router made anew by a state change would have lost its stack of pages.
    // As first still holds the earlier router, a new one could not have the same address.
    EXPECT_EQ(container.read(routerProvider), first);
}

// One change and the location where the router must stand right after it, with the redirects
// already followed. The text in what appears in the trace of a failure.
struct Step
{
    const char* what;
    std::function<void(RouterProviderTest&)> change;
    QString location;
    bool navigates = false; // a navigation is heard even when it ends where it started
};

// The steps share one router and run in order, so each starts from the states and the location
// that the earlier ones left.
struct StartCase
{
    const char* name;
    std::vector<Step> steps;
};

void PrintTo(const StartCase& c, std::ostream* os)
{
    *os << c.name;
}

// RouterProviderTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class RouterStartTest : public RouterProviderTest, public ::testing::WithParamInterface<StartCase>
{
};

// Each change of the session, the version check or the preferences runs the chain again.
TEST_P(RouterStartTest, FollowsTheStatesToTheRightScreen)
{
    // Reading the router here creates it, so its start at /login is over before the spy listens
    // and is not among the signals.
    QSignalSpy heard(&router(), &Router::locationChanged);
    QStringList expected;
    for (const Step& step : GetParam().steps) {
        SCOPED_TRACE(step.what);
        step.change(*this);
        EXPECT_EQ(router().location(), step.location);
        // A redirect replaces the page; were it pushed instead, the stack would grow with the
        // steps.
        EXPECT_EQ(router().stack().size(), 1);
        // Rules that sent the router back and forth between two places would end in this error.
        EXPECT_NE(router().state().error, RouteError::tooManyRedirects);
        // A state change that leaves the location as it was should not be heard, while a go always
        // is. In anUpdateRequiredWhileSignedOut, go to /login ends at /force-update again, so the
        // expected series is /force-update, /force-update, /login.
        if (step.navigates || expected.isEmpty() || expected.back() != step.location)
            expected << step.location;
    }
    QStringList locations;
    for (const QList<QVariant>& call : heard)
        locations << call.front().toString();
    // Joined into one text so that a failure shows both series in full, including their order and
    // repeats.
    EXPECT_EQ(locations.join(" | ").toStdString(), expected.join(" | ").toStdString());
}

// The lambda keeps its own copy of the state, because the step runs long after the table is built.
Step session(const char* what, AuthState state, QString location)
{
    return {what, [state](RouterProviderTest& t) { t.setSession(state); }, location};
}
Step versionCheck(const char* what, VersionCheckState state, QString location)
{
    return {what, [state](RouterProviderTest& t) { t.setVersionCheck(state); }, location};
}
Step preferences(const char* what, UserPreferencesState state, QString location)
{
    return {what, [state](RouterProviderTest& t) { t.setPreferences(state); }, location};
}
// The target is what is asked for and the location is where the router ends: go("/invoices",
// "/my-accounts") is a portal-only user being turned back.
Step go(QString target, QString location)
{
    return {"go", [target](RouterProviderTest& t) { t.router().go(target); }, location, true};
}

// In aDeepLinkSurvivesSignIn the place passes from the login's from to that of /starting and is
// opened once the preferences are loaded. /force-update carries no from, so lifting the
// requirement leads to plain /login or /home, not to the earlier place. A newcomer who completes
// the welcome stays at /setup, as the chain only leads there and does not lead away.
INSTANTIATE_TEST_SUITE_P(
    AppRouter, RouterStartTest,
    ::testing::Values(
        StartCase{"restoredIntoAWelcomedBusiness",
                  {session("restoring", restoring(), "/starting?from=%2Fhome"),
                   session("signed in", signedIn(), "/starting?from=%2Fhome"),
                   preferences("loaded", preferencesLoaded(true), "/home")}},
        StartCase{"restoredIntoANewBusiness",
                  {session("restoring", restoring(), "/starting?from=%2Fhome"),
                   session("signed in", signedIn(), "/starting?from=%2Fhome"),
                   preferences("loaded", preferencesLoaded(false), "/setup"),
                   preferences("welcome done", preferencesLoaded(true), "/setup")}},
        StartCase{"restoreEndsSignedOut",
                  {session("restoring", restoring(), "/starting?from=%2Fhome"),
                   session("signed out", signedOut(), "/login?from=%2Fhome")}},
        StartCase{"restoreFails",
                  {session("restoring", restoring(), "/starting?from=%2Fhome"),
                   session("error", sessionError(), "/login?from=%2Fhome")}},
        StartCase{"aDeepLinkSurvivesSignIn",
                  {go("/invoices?tab=returns", "/login?from=%2Finvoices%3Ftab%3Dreturns"),
                   session("signing in", signingIn(), "/login?from=%2Finvoices%3Ftab%3Dreturns"),
                   session("signed in", signedIn(), "/starting?from=%2Finvoices%3Ftab%3Dreturns"),
                   preferences("loaded", preferencesLoaded(true), "/invoices?tab=returns")}},
        StartCase{"aPortalUserOnlyHasThePortal",
                  {session("signed in", portalOnly(), "/my-accounts"),
                   go("/my-accounts/abc", "/my-accounts/abc"), go("/invoices", "/my-accounts")}},
        StartCase{"anUpdateRequiredWhileSignedOut",
                  {versionCheck("required", updateRequired(), "/force-update"),
                   go("/login", "/force-update"), versionCheck("lifted", upToDate(), "/login")}},
        StartCase{"anUpdateRequiredWhileRestoring",
                  {session("restoring", restoring(), "/starting?from=%2Fhome"),
                   versionCheck("required", updateRequired(), "/force-update"),
                   session("signed out", signedOut(), "/force-update"),
                   versionCheck("lifted", upToDate(), "/login")}},
        StartCase{"anUpdateRequiredWhileSignedIn",
                  {session("signed in", signedIn(), "/starting?from=%2Fhome"),
                   preferences("loaded", preferencesLoaded(true), "/home"),
                   versionCheck("required", updateRequired(), "/force-update"),
                   go("/invoices", "/force-update"),
                   versionCheck("lifted", updateAvailable(), "/home")}}),
    [](const auto& info) { return std::string(info.param.name); });

// Nothing of an ended session is kept, not even as the place to return to after the next sign-in:
// that may be someone else's.
TEST_F(RouterProviderTest, ARefreshDropsThePagesOfTheSessionThatEnded)
{
    // The session alone would leave the router waiting at /starting; the loaded preferences take
    // it on to /home.
    setSession(signedIn());
    setPreferences(preferencesLoaded(true));
    ASSERT_EQ(router().location(), "/home");
    auto pushed = router().push("/invoices/5");
    ASSERT_EQ(router().stack(), (QStringList{"/home", "/invoices/5"}));

    setSession(signedOut());
    // The comparison is exact, so a login with any from would fail here, although restoring that
    // ends signed out does give /login?from=%2Fhome.
    EXPECT_EQ(router().stack(), QStringList{"/login"});
}

// Signed in with a business, the error screen stands in the shell and leads back; a portal-only
// user has no shell to stand in.
TEST_F(RouterProviderTest, TheErrorScreenStaysInTheShellOfAUserWithBusinesses)
{
    // Climbs from the current page through its parents and looks at the page afresh on each call,
    // since the router changes it between the two checks.
    const auto inShell = [this] {
        for (QWidget* w = router().currentPage(); w; w = w->parentWidget())
            if (qobject_cast<AppShell*>(w))
                return true;
        return false;
    };
    setSession(signedIn());
    setPreferences(preferencesLoaded(true));
    ASSERT_EQ(router().location(), "/home");
    router().go("/purchases/received/5/nowhere");
    ASSERT_EQ(router().state().error, RouteError::unknownLocation);
    EXPECT_TRUE(inShell());
    auto* back = router().currentPage()->findChild<QPushButton*>(ErrorScreen::kBackKey);
    // Ends the test here if the button is not found, since the next line would otherwise go
    // through a null pointer.
    ASSERT_NE(back, nullptr);
    back->click();
    EXPECT_EQ(router().stack(), QStringList{"/home"});

    setSession(portalOnly());
    // The path lies below /my-accounts, which the portal rule leaves alone. Any other unknown path
    // would be redirected to /my-accounts and never show the error screen.
    router().go("/my-accounts/5/nowhere");
    ASSERT_EQ(router().state().error, RouteError::unknownLocation);
    EXPECT_FALSE(inShell());
}

} // namespace
} // namespace orvane::router_test

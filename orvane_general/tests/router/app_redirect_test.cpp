/*
 * Checks the redirect rules as plain functions, with no router or widget in play. A row of a table
 * gives the session, the version check, the preferences and the current location, and the answer
 * expected for them: the next location, or nothing when the current one may stand. One test body
 * serves the four suites, and the row's rule decides whether a single rule or the whole chain is
 * called. Rows for a single rule pin down its own answer, while rows for the chain also settle
 * which rule wins when several could speak. A separate test covers intendedLocation, which takes
 * the wanted place out of a waiting location.
 */
#include "router/app_router.h"
#include "router/redirect_states.h"

#include <gtest/gtest.h>

namespace orvane::router_test {
namespace {

// The first four values call one rule alone, so a row can show its answer even where another rule
// would speak first in the chain.
enum class Rule { version, portal, auth, onboarding, chain };

// Rows fill this struct by position, so the order of the fields is part of every table below. A
// row must give all the states even when its rule takes fewer: the version rule is never handed
// the preferences, so the loading in its rows is only a filler.
struct RedirectCase
{
    // Becomes the last part of the test's name, so it must be unique within its suite and hold
    // only letters, digits and underscores. The same name may appear in two suites, as
    // signedOutNothing does.
    const char* name;
    Rule rule;
    AuthState session;
    VersionCheckState versionCheck;
    UserPreferencesState preferences;
    QString location;
    // The answer of one call, not the place where a router would come to rest. In
    // noneActiveLeavesLoginForFromFirst the answer is /parties, although the same session is sent
    // from /invoices on to /tenants by a further call.
    std::optional<QString> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RedirectCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const RedirectCase& c, std::ostream* os)
{
    *os << c.name;
}

std::optional<QString> apply(const RedirectCase& c)
{
    switch (c.rule) {
    case Rule::version:
        // While an update is required the whole text is compared, so /force-update stays but
        // /force-update?x=1 is sent to /force-update. Once it is lifted, the session chooses the
        // way out of that screen: /home for the authenticated rows, portal-only included, and
        // /login for the signed out and restoring ones.
        return versionCheckRedirect(c.session, c.versionCheck, c.location);
    case Rule::portal:
        // Takes neither the version check nor the preferences, so those fields have no effect on
        // rows with this rule.
        return portalOnlyRedirect(c.session, c.location);
    case Rule::auth:
        // The version check matters here because of /force-update: a signed out session stays
        // there while the update is required, but with an up-to-date version it gets
        // /login?from=%2Fforce-update.
        return authRedirect(c.session, c.versionCheck, c.location);
    case Rule::onboarding:
        // Takes no version check, which is why /force-update has to be left alone here whatever
        // that state is.
        return onboardingRedirect(c.session, c.preferences, c.location);
    case Rule::chain:
        return appRedirect(c.session, c.versionCheck, c.preferences, c.location);
    }
    // Reached only for a value outside the enumerators. The switch has no default, so a compiler
    // can warn about a new Rule without a case; without that case its rows would see nothing as
    // the answer, and those expecting none would pass.
    return std::nullopt;
}

class RedirectRuleTest : public ::testing::TestWithParam<RedirectCase>
{
};

TEST_P(RedirectRuleTest, AnswersTheNextLocationOrNothing)
{
    const RedirectCase& c = GetParam();
    // Compares optionals: two empty ones are equal, an empty one never equals a text, and two
    // texts must match exactly, down to the percent encoding of from.
    EXPECT_EQ(apply(c), c.expected);
}

// Replaces GoogleTest's running index, so that a row can be picked by name in a test filter and
// keeps its name when rows are added above it.
std::string caseName(const ::testing::TestParamInfo<RedirectCase>& info)
{
    return info.param.name;
}

const auto none = std::nullopt;
const auto loading = preferencesLoading();
const auto welcomed = preferencesLoaded(true);
// welcomeCompleted is false here, which is what sends the newcomer rows from /home and /starting
// to /setup.
const auto newcomer = preferencesLoaded(false);

// clang-format off
INSTANTIATE_TEST_SUITE_P(VersionCheck, RedirectRuleTest, ::testing::Values(
    RedirectCase{"requiredSendsLoginAway", Rule::chain, signedOut(), updateRequired(), loading, "/login", "/force-update"},
    RedirectCase{"requiredSendsHomeAway", Rule::chain, signedIn(), updateRequired(), welcomed, "/home", "/force-update"},
    RedirectCase{"requiredSendsStartingAway", Rule::chain, restoring(), updateRequired(), loading, "/starting?from=%2Fhome", "/force-update"},
    RedirectCase{"requiredSendsPortalAway", Rule::chain, portalOnly(), updateRequired(), loading, "/my-accounts", "/force-update"},
    RedirectCase{"requiredStays", Rule::version, signedOut(), updateRequired(), loading, "/force-update", none},
    RedirectCase{"requiredComparesTheWholeText", Rule::version, signedIn(), updateRequired(), loading, "/force-update?x=1", "/force-update"},
    RedirectCase{"liftedSignedInGoesHome", Rule::version, signedIn(), upToDate(), loading, "/force-update", "/home"},
    RedirectCase{"liftedPortalOnlyGoesHome", Rule::version, portalOnly(), updateAvailable(), loading, "/force-update", "/home"},
    RedirectCase{"liftedSignedOutGoesToLogin", Rule::version, signedOut(), updateAvailable(), loading, "/force-update", "/login"},
    RedirectCase{"liftedRestoringGoesToLogin", Rule::version, restoring(), upToDate(), loading, "/force-update", "/login"},
    RedirectCase{"liftedElsewhereNothing", Rule::version, signedIn(), upToDate(), loading, "/home", none},
    RedirectCase{"updateAvailableIsNoBarrier", Rule::chain, signedIn(), updateAvailable(), welcomed, "/invoices", none}),
    caseName);

// A portal-only session is kept to /my-accounts and the places below it. The match respects the
// path segment: /my-accounts/abc-42 stays, while /my-accountsx is sent away. A from at the login
// is dropped, so /login?from=%2Fhome leads to /my-accounts and not to /home. An empty list of
// businesses is what counts, since withoutActiveBusiness, with one business and none active, gets
// no answer.
INSTANTIATE_TEST_SUITE_P(PortalOnly, RedirectRuleTest, ::testing::Values(
    RedirectCase{"homeGoesToMyAccounts", Rule::chain, portalOnly(), upToDate(), loading, "/home", "/my-accounts"},
    RedirectCase{"loginGoesToMyAccounts", Rule::chain, portalOnly(), upToDate(), loading, "/login?from=%2Fhome", "/my-accounts"},
    RedirectCase{"myAccountsStays", Rule::chain, portalOnly(), upToDate(), loading, "/my-accounts", none},
    RedirectCase{"anAccountStays", Rule::chain, portalOnly(), upToDate(), loading, "/my-accounts/abc-42", none},
    RedirectCase{"aLookalikeGoes", Rule::portal, portalOnly(), upToDate(), loading, "/my-accountsx", "/my-accounts"},
    RedirectCase{"forceUpdateIsLeft", Rule::portal, portalOnly(), upToDate(), loading, "/force-update", none},
    RedirectCase{"withBusinessesNothing", Rule::portal, withoutActiveBusiness(), upToDate(), loading, "/home", none},
    RedirectCase{"signedOutNothing", Rule::portal, signedOut(), upToDate(), loading, "/home", none}),
    caseName);

// The wanted location travels encoded in from: /invoices?tab=returns becomes
// %2Finvoices%3Ftab%3Dreturns, and a space becomes a plus. Moving between /login and /starting
// hands the inner location on instead of wrapping it again, so /starting?from=%2Fparties gives
// /login?from=%2Fparties. A session with businesses but none active is sent to /tenants, except
// from places that need no business, such as /account, /whats-new or the portal. At the login its
// from is honoured first.
INSTANTIATE_TEST_SUITE_P(Session, RedirectRuleTest, ::testing::Values(
    RedirectCase{"signedOutKeepsTheWholeLocation", Rule::chain, signedOut(), upToDate(), loading, "/invoices?tab=returns", "/login?from=%2Finvoices%3Ftab%3Dreturns"},
    RedirectCase{"signedOutAtLoginStays", Rule::auth, signedOut(), upToDate(), loading, "/login?from=%2Fparties", none},
    RedirectCase{"signedOutAtStartingIsNotNested", Rule::chain, signedOut(), upToDate(), loading, "/starting?from=%2Fparties", "/login?from=%2Fparties"},
    RedirectCase{"signedOutAtBareStartingGoesHomeLater", Rule::auth, signedOut(), upToDate(), loading, "/starting", "/login?from=%2Fhome"},
    RedirectCase{"errorIsSignedOut", Rule::chain, sessionError(), upToDate(), loading, "/home", "/login?from=%2Fhome"},
    RedirectCase{"restoringWaitsAtStarting", Rule::chain, restoring(), upToDate(), loading, "/login", "/starting?from=%2Fhome"},
    RedirectCase{"restoringKeepsTheIntendedLocation", Rule::auth, restoring(), upToDate(), loading, "/login?from=%2Finvoices%3Ftab%3Dreturns", "/starting?from=%2Finvoices%3Ftab%3Dreturns"},
    RedirectCase{"restoringEncodesTheLocation", Rule::auth, restoring(), upToDate(), loading, "/parties/5?q=a b", "/starting?from=%2Fparties%2F5%3Fq%3Da+b"},
    RedirectCase{"restoringAtStartingStays", Rule::auth, restoring(), upToDate(), loading, "/starting?from=%2Fhome", none},
    RedirectCase{"signingInLeavesHome", Rule::auth, signingIn(), upToDate(), loading, "/home", none},
    RedirectCase{"signingInLeavesLogin", Rule::chain, signingIn(), upToDate(), loading, "/login?from=%2Fparties", none},
    RedirectCase{"signingInLeavesStarting", Rule::chain, signingIn(), upToDate(), loading, "/starting", none},
    RedirectCase{"signedInLeavesLoginForFrom", Rule::auth, signedIn(), upToDate(), loading, "/login?from=%2Finvoices%3Ftab%3Dreturns", "/invoices?tab=returns"},
    RedirectCase{"signedInEmptyFromGoesHome", Rule::auth, signedIn(), upToDate(), loading, "/login?from=", "/home"},
    RedirectCase{"signedInLeavesLoginForHome", Rule::auth, signedIn(), upToDate(), loading, "/login", "/home"},
    RedirectCase{"signedInElsewhereNothing", Rule::auth, signedIn(), upToDate(), loading, "/invoices", none},
    RedirectCase{"noneActiveAtStartingPicksABusiness", Rule::chain, severalWithoutActiveBusiness(), upToDate(), loading, "/starting?from=%2Fhome", "/tenants"},
    RedirectCase{"noneActiveAtBareStartingPicksABusiness", Rule::auth, severalWithoutActiveBusiness(), upToDate(), welcomed, "/starting", "/tenants"},
    RedirectCase{"noneActiveAtHomePicksABusiness", Rule::chain, severalWithoutActiveBusiness(), upToDate(), loading, "/home", "/tenants"},
    RedirectCase{"noneActiveAtABusinessListPicksABusiness", Rule::chain, severalWithoutActiveBusiness(), upToDate(), welcomed, "/invoices?tab=returns", "/tenants"},
    RedirectCase{"noneActiveAtSetupPicksABusiness", Rule::chain, severalWithoutActiveBusiness(), upToDate(), newcomer, "/setup", "/tenants"},
    RedirectCase{"noneActiveAtALookalikePicksABusiness", Rule::auth, severalWithoutActiveBusiness(), upToDate(), loading, "/tenantsx", "/tenants"},
    RedirectCase{"noneActiveLeavesLoginForFromFirst", Rule::chain, severalWithoutActiveBusiness(), upToDate(), loading, "/login?from=%2Fparties", "/parties"},
    RedirectCase{"noneActiveAtTheirPickerNothing", Rule::chain, severalWithoutActiveBusiness(), upToDate(), loading, "/tenants", none},
    RedirectCase{"noneActiveAtTheirAccountNothing", Rule::chain, severalWithoutActiveBusiness(), upToDate(), loading, "/account", none},
    RedirectCase{"noneActiveAtWhatsNewNothing", Rule::chain, severalWithoutActiveBusiness(), upToDate(), loading, "/whats-new", none},
    RedirectCase{"noneActiveAtAppVersionsNothing", Rule::chain, severalWithoutActiveBusiness(), upToDate(), loading, "/settings/app-versions", none},
    RedirectCase{"noneActiveAtTheirPortalAccountNothing", Rule::chain, severalWithoutActiveBusiness(), upToDate(), loading, "/my-accounts/abc-42", none},
    RedirectCase{"noneActiveForceUpdateWhenRequired", Rule::chain, severalWithoutActiveBusiness(), updateRequired(), loading, "/force-update", none},
    RedirectCase{"signedOutForceUpdateWhenRequired", Rule::auth, signedOut(), updateRequired(), loading, "/force-update", none},
    RedirectCase{"restoringForceUpdateWhenRequired", Rule::auth, restoring(), updateRequired(), loading, "/force-update", none},
    RedirectCase{"signedOutForceUpdateWhenRequiredChain", Rule::chain, signedOut(), updateRequired(), loading, "/force-update", none},
    RedirectCase{"restoringForceUpdateWhenRequiredChain", Rule::chain, restoring(), updateRequired(), loading, "/force-update", none},
    RedirectCase{"signedOutForceUpdateWhenNotRequired", Rule::auth, signedOut(), upToDate(), loading, "/force-update", "/login?from=%2Fforce-update"}),
    caseName);

// Loading and failed preferences both hold a user with an active business at /starting, with the
// current location in from. Once loaded, from is followed unless it leads back to the waiting
// screen: %2Fstarting%3Ffrom%3D%252Fhome decodes to /starting?from=%2Fhome, so the answer is /home
// and no loop arises. Here even /startingpoint counts as waiting. A newcomer goes to /setup
// whatever from says, but may stay at /setup and /tenants. Without an active business the rule
// says nothing.
INSTANTIATE_TEST_SUITE_P(Onboarding, RedirectRuleTest, ::testing::Values(
    RedirectCase{"loadingWaitsWithTheLocationItself", Rule::chain, signedIn(), upToDate(), loading, "/invoices?tab=returns", "/starting?from=%2Finvoices%3Ftab%3Dreturns"},
    RedirectCase{"failedWaitsToo", Rule::onboarding, signedIn(), upToDate(), preferencesFailed(), "/home", "/starting?from=%2Fhome"},
    RedirectCase{"loadingAtStartingStays", Rule::chain, signedIn(), upToDate(), loading, "/starting?from=%2Fhome", none},
    RedirectCase{"loadingLeavesLogin", Rule::onboarding, signedIn(), upToDate(), loading, "/login", none},
    RedirectCase{"loadingLeavesTenants", Rule::chain, signedIn(), upToDate(), loading, "/tenants", none},
    RedirectCase{"loadingLeavesForceUpdate", Rule::onboarding, signedIn(), upToDate(), loading, "/force-update", none},
    RedirectCase{"loadedGoesOnToFrom", Rule::chain, signedIn(), upToDate(), welcomed, "/starting?from=%2Finvoices%3Ftab%3Dreturns", "/invoices?tab=returns"},
    RedirectCase{"loadedWithoutFromGoesHome", Rule::onboarding, signedIn(), upToDate(), welcomed, "/starting", "/home"},
    RedirectCase{"loadedEmptyFromGoesHome", Rule::onboarding, signedIn(), upToDate(), welcomed, "/starting?from=", "/home"},
    RedirectCase{"loadedFromStartingGoesHome", Rule::onboarding, signedIn(), upToDate(), welcomed, "/starting?from=%2Fstarting%3Ffrom%3D%252Fhome", "/home"},
    RedirectCase{"loadedFromStartingLookalikeGoesHome", Rule::onboarding, signedIn(), upToDate(), welcomed, "/starting?from=%2Fstartingpoint", "/home"},
    RedirectCase{"loadedElsewhereNothing", Rule::chain, signedIn(), upToDate(), welcomed, "/invoices?tab=returns", none},
    RedirectCase{"newcomerHomeGoesToSetup", Rule::chain, signedIn(), upToDate(), newcomer, "/home", "/setup"},
    RedirectCase{"newcomerStartingGoesToSetup", Rule::chain, signedIn(), upToDate(), newcomer, "/starting?from=%2Fparties", "/setup"},
    RedirectCase{"newcomerAtSetupStays", Rule::chain, signedIn(), upToDate(), newcomer, "/setup", none},
    RedirectCase{"newcomerAtLoginIsLeft", Rule::onboarding, signedIn(), upToDate(), newcomer, "/login", none},
    RedirectCase{"newcomerAtTenantsStays", Rule::chain, signedIn(), upToDate(), newcomer, "/tenants", none},
    RedirectCase{"newcomerAtForceUpdateIsLeft", Rule::onboarding, signedIn(), upToDate(), newcomer, "/force-update", none},
    RedirectCase{"noActiveBusinessLoadingNothing", Rule::onboarding, withoutActiveBusiness(), upToDate(), loading, "/home", none},
    RedirectCase{"noActiveBusinessNewcomerNothing", Rule::onboarding, withoutActiveBusiness(), upToDate(), newcomer, "/home", none},
    RedirectCase{"noActiveBusinessAtStartingNothing", Rule::onboarding, withoutActiveBusiness(), upToDate(), welcomed, "/starting?from=%2Fparties", none},
    RedirectCase{"signedOutNothing", Rule::onboarding, signedOut(), upToDate(), newcomer, "/home", none}),
    caseName);
// clang-format on

TEST(IntendedLocationTest, UnwrapsOnlyWaitingLocations)
{
    // Each pair holds a location and the place it stands for. Only the exact paths /login and
    // /starting are unwrapped, with an absent or empty from read as /home. Other locations come
    // back whole, so /parties keeps a from of its own and /loginx is not taken for the login.
    const std::vector<std::pair<QString, QString>> cases = {
        {"/login?from=%2Fparties", "/parties"},
        {"/login", "/home"},
        {"/login?from=", "/home"},
        {"/starting?from=%2Finvoices%3Ftab%3Dreturns", "/invoices?tab=returns"},
        {"/starting?tab=x", "/home"},
        {"/invoices?tab=returns", "/invoices?tab=returns"},
        {"/parties?from=%2Fhome", "/parties?from=%2Fhome"},
        {"/loginx?from=%2Fparties", "/loginx?from=%2Fparties"},
    };
    // The location is added to the message because all pairs share one test, and EXPECT_EQ lets
    // the remaining pairs run after a failure.
    for (const auto& [location, intended] : cases)
        EXPECT_EQ(intendedLocation(location), intended) << location.toStdString();
}

} // namespace
} // namespace orvane::router_test

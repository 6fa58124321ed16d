/*
 * Decides where a location leads. The redirect rules are functions of the session, the version
 * check, the preferences and the location; they touch no state, and an empty answer means that the
 * location may stay. appRedirect asks them in a fixed order and takes the first answer. The route
 * table then maps a path to a builder that makes the page when the router asks for it.
 * appRouterConfig joins both halves and reads the three states afresh on each redirect. A location
 * that has to wait for the session or the preferences travels in the `from` parameter of the
 * waiting screen.
 */
#include "router/app_router.h"

#include "features/account/account_page.h"
#include "features/accounting/account_form_page.h"
#include "features/accounting/account_ledger_page.h"
#include "features/accounting/accounts_home_page.h"
#include "features/accounting/chart_of_accounts_page.h"
#include "features/accounting/financial_reports_page.h"
#include "features/accounting/fiscal_year_page.h"
#include "features/accounting/journal_entry_form_page.h"
#include "features/accounting/journal_entry_list_page.h"
#include "features/announcements/whats_new_page.h"
#include "features/auth/login_page.h"
#include "features/catalog/product_categories_page.h"
#include "features/catalog/product_form_page.h"
#include "features/catalog/product_import_pages.h"
#include "features/catalog/product_insights_page.h"
#include "features/catalog/product_list_page.h"
#include "features/home/home_page.h"
#include "features/invoicing/invoice_detail_page.h"
#include "features/invoicing/invoice_form_page.h"
#include "features/invoicing/invoice_letterhead_page.h"
#include "features/invoicing/invoice_list_page.h"
#include "features/invoicing/invoicing_settings_page.h"
#include "features/invoicing/purchases_page.h"
#include "features/mudian/mudian_overview_page.h"
#include "features/mudian/mudian_settings_page.h"
#include "features/notifications/notification_settings_page.h"
#include "features/onboarding/permission_gate.h"
#include "features/onboarding/setup_wizard_page.h"
#include "features/onboarding/starting_page.h"
#include "features/parties/party_detail_page.h"
#include "features/parties/party_form_page.h"
#include "features/parties/party_list_page.h"
#include "features/portal/bulk_invite_page.h"
#include "features/portal/my_account_detail_page.h"
#include "features/portal/my_accounts_page.h"
#include "features/price_radar/add_watch_page.h"
#include "features/price_radar/price_radar_page.h"
#include "features/price_radar/radar_monitor_page.h"
#include "features/price_radar/watch_detail_page.h"
#include "features/printing/invoice_print_page.h"
#include "features/received_invoices/received_invoice_detail_page.h"
#include "features/received_invoices/received_invoices_page.h"
#include "features/team/team_page.h"
#include "features/tenant/tenant_picker_page.h"
#include "features/thank_you/thank_you_settings_page.h"
#include "features/treasury/cheque_detail_page.h"
#include "features/treasury/cheque_edit_page.h"
#include "features/treasury/cheque_form_page.h"
#include "features/treasury/cheque_list_page.h"
#include "features/treasury/pos_pairing_page.h"
#include "features/treasury/treasury_account_form_page.h"
#include "features/treasury/treasury_account_list_page.h"
#include "features/version/app_versions_page.h"
#include "features/version/force_update_page.h"

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "catalog/catalog_providers.h"
#include "nav/routes.h"
#include "platform/providers/providers.h"
#include "platform/router/location.h"
#include "preferences/models/user_preferences.h"
#include "preferences/preferences_providers.h"
#include "preferences/user_preferences_controller.h"
#include "version/version_check_controller.h"
#include "version/version_providers.h"
#include "widgets/app_shell.h"
#include "widgets/router_entry.h"

#include <QLabel>

#include <variant>

namespace orvane {
namespace {

// Another "?tab=" over an open two-tab invoice page (the palette's returns entry, say) brings that
// tab forward; the page may sit inside its permission gate.
void selectTabOfLocation(QWidget* page, const RouteState& state)
{
    // A route without a gate may hand over the tab page itself; with a gate the page is a
    // descendant, which findChild reaches at any depth. A null page, or a gate that shows its
    // locked page, yields no tabs and the call does nothing.
    auto* tabs = qobject_cast<InvoiceTabsPage*>(page);
    if (!tabs && page)
        tabs = page->findChild<InvoiceTabsPage*>();
    if (tabs)
        tabs->selectTab(InvoiceTabsPage::tabFromLocation(state.location));
}

// A page behind `permission`: the gate shows it, or, while the permission is missing, the
// locked page under `title` with the router's way back.
QWidget* gated(ProviderContainer& container, const QString& permission, const QString& title,
               PermissionGate::ScreenFactory makeScreen, QWidget* parent)
{
    // The screen comes as a factory, not as a finished widget, and the factories passed in this
    // file capture by value, so the gate may run them after the route's builder has returned. The
    // router is read when a page is built, not while the route table is put together.
    return new PermissionGate(container, permission, title, std::move(makeScreen),
                              container.read(routerProvider).get(), parent);
}

// What a record's page shows in its place when the location does not name one.
QWidget* missingRecord(const QString& text, QWidget* parent)
{
    auto* missing = new QLabel(text, parent);
    missing->setAlignment(Qt::AlignCenter);
    return missing;
}

// True for a finished sign-in only: a session still being restored or a sign-in under way counts
// as not signed in, just like a signed-out one.
bool isSignedIn(const AuthState& session)
{
    return std::holds_alternative<AuthAuthenticated>(session);
}

// The `from` query parameter when present and not empty.
std::optional<QString> fromOf(const QString& location)
{
    // An empty "?from=" is treated like a missing one, so that the callers' value_or falls back to
    // home instead of redirecting to an empty location.
    std::optional<QString> from = queryParameter(location, QStringLiteral("from"));
    if (from && from->isEmpty())
        return std::nullopt;
    return from;
}

// Encoding keeps the query of `from` inside this one parameter. Without it, the "&" in
// "/invoices?tab=returns&page=2" would end the value early and the rest would be lost on the way
// back.
QString waitingAt(const QString& screen, const QString& from)
{
    return screen + QStringLiteral("?from=") + formEncode(from);
}

// Locations of the user rather than of a business: open while no business is active.
bool needsNoBusiness(const QString& path)
{
    // Expects a bare path, without its query. The added slash lets "/my-accounts/7" through but
    // not a sibling such as "/my-accounts-old". "/starting" is left out on purpose of the rule in
    // authRedirect: a user with businesses but none active has to be moved on from there to the
    // picker.
    return path == routes::kTenants || path == routes::kAccount || path == routes::kWhatsNew ||
           path == routes::kSettingsAppVersions || path == routes::kForceUpdate ||
           path == routes::kMyAccounts || path.startsWith(routes::kMyAccounts + u'/');
}

} // namespace

// Unwraps the two screens that only stand in for another location, so that waiting never nests.
// From "/login?from=X" and from "/starting?from=X" the result is X, and home when `from` is
// missing or empty; any other location is its own answer, query included.
QString intendedLocation(const QString& location)
{
    const QString path = locationPath(location);
    if (path == routes::kLogin || path == routes::kStarting)
        return fromOf(location).value_or(routes::kHome);
    return location;
}

// Holds everyone on the forced-update page while an update is required, whatever the session, and
// clears that page once it is not. The test takes the whole location, so "/force-update?x=1" is
// first sent to the plain "/force-update", which then stays.
std::optional<QString> versionCheckRedirect(const AuthState& session,
                                            const VersionCheckState& versionCheck,
                                            const QString& location)
{
    if (isUpdateRequired(versionCheck))
        return location == routes::kForceUpdate ? std::nullopt
                                                : std::optional(routes::kForceUpdate);
    // The page has no purpose without a required update. While a session is still being restored
    // this answers "/login", and authRedirect turns that into "/starting" with home in `from`, so
    // the login page is not where the user ends up waiting.
    if (location == routes::kForceUpdate)
        return isSignedIn(session) ? routes::kHome : routes::kLogin;
    return std::nullopt;
}

// Confines a signed-in user without businesses to the portal pages: "/my-accounts/7" stays,
// "/invoices" becomes "/my-accounts". Sessions that are not signed in get no answer here and are
// left to authRedirect.
std::optional<QString> portalOnlyRedirect(const AuthState& session, const QString& location)
{
    const auto* signedIn = std::get_if<AuthAuthenticated>(&session);
    if (!signedIn || !signedIn->tenants.empty())
        return std::nullopt;
    const QString path = locationPath(location);
    // The forced-update page is exempt as well. Otherwise this rule would pull the user off it and
    // versionCheckRedirect would push them back, until the router's redirect limit is reached.
    if (path == routes::kMyAccounts || path == routes::kForceUpdate ||
        path.startsWith(routes::kMyAccounts + u'/'))
        return std::nullopt;
    // The location asked for is dropped, not kept in `from`: this also applies to "/login" and
    // "/starting", whose `from` may name a business page that such a user has no use for.
    return routes::kMyAccounts;
}

// Settles what the session alone decides: where to wait while it is being restored, when to ask
// for a sign-in, and when a business must be picked. It compares paths, so the `from` on a waiting
// screen does not disturb the tests.
std::optional<QString> authRedirect(const AuthState& session, const VersionCheckState& versionCheck,
                                    const QString& location)
{
    const QString path = locationPath(location);
    // Without this exemption a signed-out user would go from "/force-update" to "/login",
    // versionCheckRedirect would send them straight back, and the two rules would chase each other
    // up to the redirect limit.
    if (isUpdateRequired(versionCheck) && path == routes::kForceUpdate)
        return std::nullopt;
    // A sign-in under way moves nobody: the page it was started from stays in place until the
    // session settles, and the rules below then judge the outcome.
    if (std::holds_alternative<AuthAuthenticating>(session))
        return std::nullopt;
    if (std::holds_alternative<AuthRestoring>(session)) {
        if (path == routes::kStarting)
            return std::nullopt;
        // The location survives both outcomes. Opening X gives "/starting?from=X"; if the restore
        // fails, the last line of this function makes "/login?from=X" of it, and if it succeeds,
        // onboardingRedirect reads X back from "/starting".
        return waitingAt(routes::kStarting, intendedLocation(location));
    }
    if (const auto* signedIn = std::get_if<AuthAuthenticated>(&session)) {
        // Leaves the login page for the location that was asked for before signing in. That target
        // is a location like any other, so the business and onboarding rules still apply to it.
        if (path == routes::kLogin)
            return fromOf(location).value_or(routes::kHome);
        // With businesses but none active, nothing of a business can be shown, and nothing else
        // would move the user on from "/starting": the picker first.
        if (!signedIn->activeTenantId && !signedIn->tenants.empty() && !needsNoBusiness(path))
            return routes::kTenants;
        // No objection from the session. Someone signed in without businesses gets here too, but
        // within appRedirect portalOnlyRedirect has by then dealt with the pages they may not see.
        return std::nullopt;
    }
    // Signed out, or the last restore or sign-in failed.
    if (path == routes::kLogin)
        return std::nullopt;
    // Reached on a waiting "/starting" too, where intendedLocation takes out the inner `from`, so
    // the login page receives the real target and not the waiting screen.
    return waitingAt(routes::kLogin, intendedLocation(location));
}

// The last step before a page opens: waits for the preferences, then leads through the setup until
// the welcome is completed. It concerns only a session with an active business; without one there
// is nothing to wait for, and the earlier rules choose the location.
std::optional<QString> onboardingRedirect(const AuthState& session,
                                          const UserPreferencesState& preferences,
                                          const QString& location)
{
    if (!activeTenantIdOf(session))
        return std::nullopt;
    const QString path = locationPath(location);
    // These stay usable before the preferences are there. The picker in particular must not be
    // exchanged for the waiting screen or the setup while the user is switching to another
    // business.
    if (path == routes::kLogin || path == routes::kTenants || path == routes::kForceUpdate)
        return std::nullopt;
    // Any state other than loaded counts as waiting, so this rule does not let a page open on
    // preferences that are not there.
    const auto* loaded = std::get_if<UserPreferencesLoaded>(&preferences);
    if (!loaded) {
        if (path == routes::kStarting)
            return std::nullopt;
        // The location itself: the session is settled, only the preferences are awaited.
        return waitingAt(routes::kStarting, location);
    }
    const bool welcomeCompleted = loaded->preferences.welcomeCompleted;
    if (path == routes::kStarting) {
        // "/starting" is left as soon as the preferences are loaded. A `from` that points back at
        // "/starting" would lead to the very screen being left, so home takes its place;
        // "/starting?from=/cheques" leads to "/cheques".
        const std::optional<QString> from = fromOf(location);
        const QString target = from && !from->startsWith(routes::kStarting) ? *from : routes::kHome;
        // With the welcome still open the target is given up: "/setup" is opened without a `from`,
        // so the location first asked for is not remembered beyond this point.
        return welcomeCompleted ? target : routes::kSetup;
    }
    // "/setup" is accepted in both cases: before completion because it is where the user belongs,
    // afterwards because nothing here turns a finished user away from opening it again.
    if (welcomeCompleted || path == routes::kSetup)
        return std::nullopt;
    return routes::kSetup;
}

// The order carries meaning. The version check goes first, so no session state gets past a
// required update. The portal rule precedes the session rule, so a user without businesses goes
// from "/login" directly to "/my-accounts" instead of by way of `from` or home. Onboarding goes
// last because it builds on a settled session with an active business. For a signed-out user at
// "/invoices" the first two rules pass and the third answers "/login" with "/invoices" in `from`.
std::optional<QString> appRedirect(const AuthState& session, const VersionCheckState& versionCheck,
                                   const UserPreferencesState& preferences, const QString& location)
{
    if (auto next = versionCheckRedirect(session, versionCheck, location))
        return next;
    if (auto next = portalOnlyRedirect(session, location))
        return next;
    if (auto next = authRedirect(session, versionCheck, location))
        return next;
    return onboardingRedirect(session, preferences, location);
}

namespace {

// The shell route, which also frames the error screen of a user signed in with businesses: the
// navigation and the shortcuts stay at hand. A portal-only user has no business to navigate.
ShellRoute framedShell(ProviderContainer& container, std::vector<Route> routes)
{
    ShellRoute shell = appShellRoute(container, std::move(routes));
    // Captures a pointer to the container and reads the session when an error has to be shown, not
    // when the table is built, so a sign-in or sign-out in between is taken into account.
    shell.framesErrors = [c = &container](const RouteState&) {
        // Kept in a local so that the pointer from get_if below refers to a session that lives
        // until the return.
        const AuthState session = c->read(authControllerProvider);
        const auto* signedIn = std::get_if<AuthAuthenticated>(&session);
        return signedIn && !signedIn->tenants.empty();
    };
    return shell;
}

} // namespace

// Builds the table, not the pages: the lambdas run later, when the router opens a location. They
// hold the container's address, so the container must outlive the returned entries. Each builder
// receives the parent for its widget and hands it on to the page or to the text shown in its
// place.
std::vector<RouteEntry> appRoutes(ProviderContainer& container)
{
    // Added with their screens, one line each. Outside the shell, in this order: "/login",
    // "/starting", "/setup", "/my-accounts", "/my-accounts/:id", "/force-update"; then the shell
    // route, whose children (`shell`, framed by AppShell) come in the order of the navigation
    // (literal segments such as "/invoices/new" before "/invoices/:id"). Until a location's
    // route is here, it shows the router's error screen.
    ProviderContainer* c = &container;
    std::vector<Route> shell = {
        Route::page(routes::kHome,
                    [c](const RouteState&, QWidget* parent) { return new HomePage(*c, parent); }),
        Route::page(routes::kProducts,
                    [c](const RouteState& state, QWidget* parent) {
                        return new ProductListPage(
                            *c, ProductListPage::categoryFromLocation(state.location), parent);
                    }),
        Route::page(routes::kProductNew,
                    [c](const RouteState&, QWidget* parent) {
                        // Create mode goes with an empty product; the edit route below is the one
                        // that passes a product on.
                        return new ProductFormPage(*c, ProductFormMode::create, std::nullopt,
                                                   parent);
                    }),
        Route::page(routes::kProductEdit,
                    [c](const RouteState& state, QWidget* parent) -> QWidget* {
                        // The form edits the product it is handed; it never loads one itself.
                        if (!state.extra.canConvert<Product>()) {
                            // An empty `extra` cannot be converted, so a location opened without a
                            // product gets this text. Calling value<Product>() regardless would
                            // give a default-constructed product and a form that edits nothing
                            // real.
                            return missingRecord(ProductFormPage::kNotFoundText, parent);
                        }
                        return new ProductFormPage(*c, ProductFormMode::edit,
                                                   state.extra.value<Product>(), parent);
                    }),
        Route::page(routes::kProductInsights,
                    [c](const RouteState&, QWidget* parent) {
                        // The page starts on the month; the location has no say in the period.
                        return new ProductInsightsPage(*c, DashboardPeriod::month, parent);
                    }),
        Route::page(routes::kProductImport,
                    [c](const RouteState&, QWidget* parent) {
                        // The file picker and the saver are taken from the container when the page
                        // is built and handed to it, so replacing a provider reaches the page
                        // without a change here.
                        return new ProductImportPage(*c, c->read(importFilePickerProvider),
                                                     c->read(catalogExportSaverProvider), parent);
                    }),
        Route::page(routes::kProductImportMapping,
                    [c](const RouteState&, QWidget* parent) {
                        return new ProductImportMappingPage(*c, parent);
                    }),
        Route::page(routes::kProductImportValidation,
                    [c](const RouteState&, QWidget* parent) {
                        return productImportValidationPage(*c, parent);
                    }),
        Route::page(routes::kProductImportResult,
                    [c](const RouteState&, QWidget* parent) {
                        return productImportResultPage(*c, parent);
                    }),
        Route::page(routes::kProductCategories,
                    [c](const RouteState&, QWidget* parent) {
                        return new ProductCategoriesPage(*c, c->read(catalogExportSaverProvider),
                                                         parent);
                    }),
        Route::page(routes::kPartyNew,
                    [c](const RouteState&, QWidget* parent) {
                        // No id means a new party; the edit route further down passes the one from
                        // its path to the same page.
                        return new PartyFormPage(*c, std::nullopt, parent);
                    }),
        // Before the party's own page, whose ":id" would take "portal-invite".
        Route::page(
            routes::kPartyPortalInvite,
            [c](const RouteState&, QWidget* parent) { return new BulkInvitePage(*c, parent); }),
        Route::page(routes::kPartyEdit,
                    [c](const RouteState& state, QWidget* parent) -> QWidget* {
                        // `ok` turns false for an empty, non-numeric or overflowing segment. The
                        // check is needed because toLongLong returns 0 in those cases, which would
                        // otherwise go to the form as if it were a party's id.
                        bool ok = false;
                        const qint64 id = state.pathParam(QStringLiteral("id")).toLongLong(&ok);
                        if (!ok) {
                            return missingRecord(PartyFormPage::kNotFoundText, parent);
                        }
                        return new PartyFormPage(*c, id, parent);
                    }),
        // After every literal segment under "/parties": only a decimal id reaches the page.
        Route::page(routes::kParty,
                    [c](const RouteState& state, QWidget* parent) -> QWidget* {
                        bool ok = false;
                        const QString segment = state.pathParam(QStringLiteral("id"));
                        const qint64 id = segment.toLongLong(&ok);
                        // toLongLong by itself also accepts a sign, so "-5" and "+5" would pass;
                        // the digit test rejects them. Neither test is enough alone: an empty
                        // segment satisfies all_of, and a number of twenty nines consists of
                        // digits but overflows, and in both cases it is `ok` that is false.
                        const bool decimal =
                            std::all_of(segment.begin(), segment.end(),
                                        [](QChar c) { return c >= u'0' && c <= u'9'; });
                        if (!ok || !decimal) {
                            return missingRecord(PartyDetailPage::kNotFoundText, parent);
                        }
                        return new PartyDetailPage(*c, id, parent);
                    }),
        [c] {
            // Built in a lambda called on the spot because the route needs its `update` set before
            // it goes into the list. The same pattern serves the other entries that set more than
            // a path and a builder.
            Route sales =
                Route::page(routes::kInvoices, [c](const RouteState& state, QWidget* parent) {
                    return new InvoiceListPage(
                        *c, InvoiceListPage::overdueFromLocation(state.location),
                        InvoiceListPage::tabFromLocation(state.location), parent);
                });
            sales.update = selectTabOfLocation;
            return sales;
        }(),
        [c] {
            Route form =
                Route::page(routes::kInvoiceNew, [c](const RouteState& state, QWidget* parent) {
                    // The empty id makes this a new invoice. Its type and the invoice it refers to
                    // are both taken from the location's query, so a link can open the form
                    // prepared.
                    return new InvoiceFormPage(
                        *c, std::nullopt, InvoiceFormPage::typeFromLocation(state.location),
                        InvoiceFormPage::originalFromLocation(state.location), parent);
                });
            // A purchase's form opened on its own leaves for the purchases, as its trail and
            // the highlighted place say, not for the sales that share its path.
            form.parent = [](const RouteState& state) {
                // The path alone cannot tell a purchase from a sale here, so the `type` parameter
                // is passed along with it. An empty string names no parent of its own, which is
                // the answer for a sale.
                return isPurchaseDocument(state.path, state.query(QStringLiteral("type")))
                           ? routes::kPurchases
                           : QString();
            };
            return form;
        }(),
        Route::page(routes::kInvoiceEdit,
                    [c](const RouteState& state, QWidget* parent) -> QWidget* {
                        bool ok = false;
                        const qint64 id = state.pathParam(QStringLiteral("id")).toLongLong(&ok);
                        if (!ok)
                            return new QLabel(QStringLiteral("فاکتور پیدا نشد."), parent);
                        // The type still comes from the location, while the original is left
                        // empty: only the route for a new invoice reads one.
                        return new InvoiceFormPage(
                            *c, id, InvoiceFormPage::typeFromLocation(state.location), std::nullopt,
                            parent);
                    }),
        Route::page(routes::kInvoice,
                    [c](const RouteState& state, QWidget* parent) -> QWidget* {
                        bool ok = false;
                        const qint64 id = state.pathParam(QStringLiteral("id")).toLongLong(&ok);
                        // Not a whole number: the router's error page.
                        if (!ok)
                            return nullptr;
                        return new InvoiceDetailPage(*c, id, parent);
                    }),
        // No gate of its own: whoever may open the invoice may print it.
        Route::page(routes::kInvoicePrint,
                    [c](const RouteState& state, QWidget* parent) -> QWidget* {
                        // The same parsing as for the invoice itself, and a null result has the
                        // same effect, so a malformed id leads to the error page on both paths.
                        bool ok = false;
                        const qint64 id = state.pathParam(QStringLiteral("id")).toLongLong(&ok);
                        if (!ok)
                            return nullptr;
                        return new InvoicePrintPage(*c, id, parent);
                    }),
        [c] {
            Route purchases =
                Route::page(routes::kPurchases, [c](const RouteState& state, QWidget* parent) {
                    // Read before the gate is built and captured as a plain number, so the factory
                    // holds no reference to the route's state.
                    const int tab = PurchasesPage::tabFromLocation(state.location);
                    // The inner `parent` hides the outer one on purpose: the screen belongs under
                    // the widget the gate names, while the gate itself goes under the router's
                    // parent. The other gated routes follow the same scheme.
                    return gated(
                        *c, permissions::kPurchasesManage, PurchasesPage::kTitle,
                        [c, tab](QWidget* parent) { return new PurchasesPage(*c, tab, parent); },
                        parent);
                });
            // The widget the router holds for this route is the gate, not the purchases page, so
            // the shared handler has to look among its descendants for the tabs.
            purchases.update = selectTabOfLocation;
            return purchases;
        }(),
        Route::page(routes::kPurchasesReceived,
                    [c](const RouteState&, QWidget* parent) {
                        return gated(
                            *c, permissions::kPurchasesManage, ReceivedInvoicesPage::kTitle,
                            [c](QWidget* parent) { return new ReceivedInvoicesPage(*c, parent); },
                            parent);
                    }),
        Route::page(routes::kPurchasesReceivedInvoice,
                    [c](const RouteState& state, QWidget* parent) {
                        // Unlike the ids of invoices and parties, this one stays text. It is not
                        // checked here, so whatever stands in the path is passed to the page.
                        const QString id = state.pathParam(QStringLiteral("id"));
                        return gated(
                            *c, permissions::kPurchasesManage, ReceivedInvoiceDetailPage::kTitle,
                            [c, id](QWidget* parent) {
                                return new ReceivedInvoiceDetailPage(*c, id, parent);
                            },
                            parent);
                    }),
        [c] {
            Route settings = Route::page(
                routes::kSettingsInvoicing, [c](const RouteState& state, QWidget* parent) {
                    return new AccountingSettingsPage(
                        *c, AccountingSettingsPage::tabFromLocation(state.location), parent);
                });
            // Another "?tab=" over the open page brings that tab forward; the edits stay.
            settings.update = [](QWidget* page, const RouteState& state) {
                // A direct cast suffices because this route has no gate around its page. If one
                // were added, the cast would yield null and another "?tab=" would silently change
                // nothing; the descendants would then have to be searched as in
                // selectTabOfLocation.
                if (auto* open = qobject_cast<AccountingSettingsPage*>(page))
                    open->selectTab(AccountingSettingsPage::tabFromLocation(state.location));
            };
            return settings;
        }(),
        Route::redirectOnly(routes::kSettingsStock,
                            [](const RouteState&) -> std::optional<QString> {
                                // This path has no page of its own. It leads to the invoicing
                                // settings, where tabFromLocation reads the tab from the query.
                                return routes::kSettingsInvoicing + QStringLiteral("?tab=stock");
                            }),
        Route::page(routes::kSettingsInvoiceProfile,
                    [c](const RouteState&, QWidget* parent) {
                        return new InvoiceLetterheadPage(*c, c->read(invoiceLogoPickerProvider),
                                                         parent);
                    }),
        Route::page(
            routes::kSettingsMudian,
            [c](const RouteState&, QWidget* parent) { return new MudianSettingsPage(*c, parent); }),
        Route::page(
            routes::kMudian,
            [c](const RouteState&, QWidget* parent) { return new MudianOverviewPage(*c, parent); }),
        Route::page(routes::kPriceRadar,
                    [c](const RouteState&, QWidget* parent) {
                        return gated(
                            *c, permissions::kPricingManage, PriceRadarPage::kTitle,
                            [c](QWidget* parent) { return new PriceRadarPage(*c, parent); },
                            parent);
                    }),
        // The literal radar routes come before ":id".
        Route::page(routes::kPriceRadarNew,
                    [c](const RouteState& state, QWidget* parent) {
                        // The product is optional, so a bad value is no error, in contrast to an
                        // id in a path. "?productId=12" gives 12; a missing parameter becomes an
                        // empty string, fails to parse like "abc" does, and the page opens without
                        // a product.
                        std::optional<qint64> productId;
                        bool ok = false;
                        const qint64 id = state.query(QStringLiteral("productId"))
                                              .value_or(QString())
                                              .toLongLong(&ok);
                        if (ok)
                            productId = id;
                        return gated(
                            *c, permissions::kPricingManage, AddWatchPage::kTitle,
                            [c, productId](QWidget* parent) {
                                return new AddWatchPage(*c, productId, parent);
                            },
                            parent);
                    }),
        Route::page(routes::kPriceRadarMonitor,
                    [c](const RouteState&, QWidget* parent) {
                        return gated(
                            *c, permissions::kPricingManage, RadarMonitorPage::kTitle,
                            [c](QWidget* parent) { return new RadarMonitorPage(*c, parent); },
                            parent);
                    }),
        Route::page(routes::kPriceRadarWatch,
                    [c](const RouteState& state, QWidget* parent) {
                        // Passed on as text without a check, like the id of a received invoice.
                        const QString id = state.pathParam(QStringLiteral("id"));
                        return gated(
                            *c, permissions::kPricingManage, WatchDetailPage::kTitle,
                            [c, id](QWidget* parent) {
                                return new WatchDetailPage(*c, id, parent);
                            },
                            parent);
                    }),
        Route::page(routes::kSettingsThankYou,
                    [c](const RouteState&, QWidget* parent) {
                        return new ThankYouSettingsPage(*c, parent);
                    }),
        Route::page(routes::kTreasuryAccounts,
                    [c](const RouteState&, QWidget* parent) {
                        return gated(
                            *c, permissions::kTreasuryManage, TreasuryAccountListPage::kTitle,
                            [c](QWidget* parent) {
                                return new TreasuryAccountListPage(*c, false, parent);
                            },
                            parent);
                    }),
        Route::page(routes::kTreasuryAccountNew,
                    [c](const RouteState&, QWidget* parent) {
                        return new TreasuryAccountFormPage(*c, std::nullopt, parent);
                    }),
        Route::page(routes::kTreasuryAccountEdit,
                    [c](const RouteState& state, QWidget* parent) -> QWidget* {
                        // The form edits the account it is handed; it never loads one itself.
                        if (!state.extra.canConvert<TreasuryAccount>()) {
                            // As with the product form, the record must come along in `extra`. The
                            // path alone is not enough to open the form, so without an account
                            // this text takes its place.
                            return missingRecord(TreasuryAccountFormPage::kNotFoundText, parent);
                        }
                        return new TreasuryAccountFormPage(*c, state.extra.value<TreasuryAccount>(),
                                                           parent);
                    }),
        Route::page(
            routes::kSettingsPosTerminal,
            [c](const RouteState&, QWidget* parent) { return new PosPairingPage(*c, parent); }),
        Route::page(
            routes::kParties,
            [c](const RouteState&, QWidget* parent) { return new PartyListPage(*c, parent); }),
        Route::page(routes::kCheques,
                    [c](const RouteState&, QWidget* parent) {
                        return gated(
                            *c, permissions::kChequesManage, ChequeListPage::kTitle,
                            [c](QWidget* parent) { return new ChequeListPage(*c, parent); },
                            parent);
                    }),
        Route::page(
            routes::kChequeNew,
            [c](const RouteState&, QWidget* parent) { return new ChequeFormPage(*c, parent); }),
        Route::page(routes::kChequeEdit,
                    [c](const RouteState& state, QWidget* parent) -> QWidget* {
                        // The id is required and the cheque is not, the reverse of the product
                        // form: a path that does not parse gives null, while a missing `extra` is
                        // fine.
                        bool ok = false;
                        const qint64 id = state.pathParam(QStringLiteral("id")).toLongLong(&ok);
                        if (!ok)
                            return nullptr;
                        // Stays empty when the route was opened by its location alone. The page is
                        // then given only the id; a cheque that came along is passed on beside it.
                        std::optional<Cheque> cheque;
                        if (state.extra.canConvert<Cheque>())
                            cheque = state.extra.value<Cheque>();
                        return new ChequeEditPage(*c, id, cheque, parent);
                    }),
        Route::page(routes::kCheque,
                    [c](const RouteState& state, QWidget* parent) -> QWidget* {
                        // Parsed as on the edit route, but `extra` is ignored here: the detail
                        // page receives nothing but the id.
                        bool ok = false;
                        const qint64 id = state.pathParam(QStringLiteral("id")).toLongLong(&ok);
                        if (!ok)
                            return nullptr;
                        return new ChequeDetailPage(*c, id, parent);
                    }),
        Route::page(
            routes::kAccounts,
            [c](const RouteState&, QWidget* parent) { return new AccountsHomePage(*c, parent); }),
        Route::page(
            routes::kFiscalYear,
            [c](const RouteState&, QWidget* parent) { return new FiscalYearPage(*c, parent); }),
        Route::page(routes::kAccountsChart,
                    [c](const RouteState&, QWidget* parent) {
                        return gated(
                            *c, permissions::kAccountingView,
                            QStringLiteral("درخت حساب‌ها"),
                            [c](QWidget* parent) { return new ChartOfAccountsPage(*c, parent); },
                            parent);
                    }),
        Route::page(
            routes::kLedgerAccountNew,
            [c](const RouteState&, QWidget* parent) { return new AccountFormPage(*c, parent); }),
        Route::page(routes::kLedgerAccountNewChild,
                    [c](const RouteState& state, QWidget* parent) -> QWidget* {
                        // The parent comes with the route; the path's id is not read.
                        if (!state.extra.canConvert<Account>()) {
                            // Without a parent account there is nothing to place the new one
                            // under, so the text is shown instead of a form.
                            return missingRecord(AccountFormPage::kNoParentText, parent);
                        }
                        return AccountFormPage::createChild(*c, state.extra.value<Account>(),
                                                            parent);
                    }),
        Route::page(routes::kLedgerAccountEdit,
                    [c](const RouteState& state, QWidget* parent) -> QWidget* {
                        if (!state.extra.canConvert<Account>()) {
                            // The path's id is not read here either: the form works on the account
                            // in `extra`, and a location opened without one cannot show it.
                            return missingRecord(AccountFormPage::kNotFoundText, parent);
                        }
                        return AccountFormPage::edit(*c, state.extra.value<Account>(), parent);
                    }),
        Route::page(routes::kLedgerAccountLedger,
                    [c](const RouteState& state, QWidget* parent) -> QWidget* {
                        // Here the id in the path is what counts, and `extra` is not needed.
                        bool ok = false;
                        const qint64 id = state.pathParam(QStringLiteral("id")).toLongLong(&ok);
                        if (!ok) {
                            // Checked ahead of the gate, so a malformed id shows this text even to
                            // someone who lacks the permission for the ledger.
                            return missingRecord(AccountFormPage::kNotFoundText, parent);
                        }
                        return gated(
                            *c, permissions::kAccountingView, AccountLedgerPage::kTitle,
                            [c, id](QWidget* parent) {
                                return new AccountLedgerPage(*c, id, parent);
                            },
                            parent);
                    }),
        Route::page(routes::kJournal,
                    [c](const RouteState&, QWidget* parent) {
                        return gated(
                            *c, permissions::kAccountingView, JournalEntryListPage::kTitle,
                            [c](QWidget* parent) { return new JournalEntryListPage(*c, parent); },
                            parent);
                    }),
        Route::page(routes::kJournalNew,
                    [c](const RouteState&, QWidget* parent) {
                        // Writing an entry asks for the managing permission, whereas the list of
                        // entries above is content with the viewing one. Someone may therefore see
                        // the journal and still find this page locked.
                        return gated(
                            *c, permissions::kAccountingManage, JournalEntryFormPage::kTitle,
                            [c](QWidget* parent) { return new JournalEntryFormPage(*c, parent); },
                            parent);
                    }),
        Route::page(routes::kAccountingReports,
                    [c](const RouteState& state, QWidget* parent) {
                        // Taken out of the location before the gate is built, as for the
                        // purchases, so that the factory carries only a number.
                        const int tab = FinancialReportsPage::tabFromLocation(state.location);
                        return gated(
                            *c, permissions::kAccountingView, FinancialReportsPage::kTitle,
                            [c, tab](QWidget* parent) {
                                return new FinancialReportsPage(*c, tab, parent);
                            },
                            parent);
                    }),
        Route::page(routes::kAccount, [c](const RouteState&,
                                          QWidget* parent) { return new AccountPage(*c, parent); }),
        Route::page(
            routes::kTenants,
            [c](const RouteState&, QWidget* parent) { return new TenantPickerPage(*c, parent); }),
        Route::page(
            routes::kWhatsNew,
            [c](const RouteState&, QWidget* parent) { return new WhatsNewPage(*c, parent); }),
        Route::page(
            routes::kSettingsAppVersions,
            [c](const RouteState&, QWidget* parent) { return new AppVersionsPage(*c, parent); }),
        // Each page checks its own permission.
        Route::page(routes::kNotifications,
                    [c](const RouteState&, QWidget* parent) {
                        return new NotificationSettingsPage(*c, parent);
                    }),
        Route::page(routes::kTeam,
                    [c](const RouteState&, QWidget* parent) { return new TeamPage(*c, parent); }),
    };
    // The pages listed directly here stand outside AppShell and so appear without its navigation.
    // The shell goes last and takes over the list built above, which must not be used after the
    // move.
    return {
        Route::page(routes::kLogin,
                    [c](const RouteState&, QWidget* parent) { return new LoginPage(*c, parent); }),
        Route::page(
            routes::kStarting,
            [c](const RouteState&, QWidget* parent) { return new StartingPage(*c, parent); }),
        Route::page(routes::kSetup,
                    [c](const RouteState&, QWidget* parent) {
                        return new SetupWizardPage(*c, {}, parent);
                    }),
        Route::page(
            routes::kMyAccounts,
            [c](const RouteState&, QWidget* parent) { return new MyAccountsPage(*c, parent); }),
        Route::page(routes::kMyAccount,
                    [c](const RouteState& state, QWidget* parent) {
                        // The id goes to the page as the text found in the path; nothing here
                        // requires it to be a number.
                        return new MyAccountDetailPage(*c, state.pathParam(QStringLiteral("id")),
                                                       parent);
                    }),
        Route::page(
            routes::kForceUpdate,
            [c](const RouteState&, QWidget* parent) { return new ForceUpdatePage(*c, parent); }),
        framedShell(container, std::move(shell)),
    };
}

// The returned config refers to the container, both through the routes and through the redirect,
// so the container must outlive any router made from it.
RouterConfig appRouterConfig(ProviderContainer& container)
{
    RouterConfig config;
    config.routes = appRoutes(container);
    config.initialLocation = kAppStartLocation;
    // Bounds a chain of redirects, so rules that contradict each other cannot run forever. Regular
    // chains are short: with an active business and the welcome not completed, "/login" leads to
    // home and home to "/setup", which makes two.
    config.redirectLimit = 5;
    config.fallbackLocation = routes::kHome;
    // Reads, never watches: the router is told of changes separately and runs this again.
    config.redirect = [&container](const QString& location) {
        // All three states are read anew on each call, so one decision rests on what they are at
        // that moment, and nothing is remembered between calls.
        return appRedirect(container.read(authControllerProvider),
                           container.read(versionCheckControllerProvider),
                           container.read(userPreferencesControllerProvider), location);
    };
    return config;
}

} // namespace orvane

#pragma once

// Every location of the application, in one place: the router's table, the shell's
// destinations, the menus, the palette, the breadcrumb trail and each go or push take their
// paths from here, so a renamed path cannot leave a link behind. A ":id" segment stands for a
// record's number; withId fills it in.

#include <QString>

#include <vector>

namespace orvane::routes {

// Outside the shell.
inline const QString kLogin = QStringLiteral("/login");
inline const QString kStarting = QStringLiteral("/starting");
inline const QString kSetup = QStringLiteral("/setup");
inline const QString kMyAccounts = QStringLiteral("/my-accounts");
inline const QString kMyAccount = QStringLiteral("/my-accounts/:id");
inline const QString kForceUpdate = QStringLiteral("/force-update");

// Inside the shell, by destination.
inline const QString kHome = QStringLiteral("/home");

inline const QString kInvoices = QStringLiteral("/invoices");
inline const QString kInvoiceNew = QStringLiteral("/invoices/new");
inline const QString kInvoice = QStringLiteral("/invoices/:id");
inline const QString kInvoiceEdit = QStringLiteral("/invoices/:id/edit");
inline const QString kInvoicePrint = QStringLiteral("/invoices/:id/print");
inline const QString kPurchases = QStringLiteral("/purchases");
inline const QString kPurchasesReceived = QStringLiteral("/purchases/received");
inline const QString kPurchasesReceivedInvoice = QStringLiteral("/purchases/received/:id");

inline const QString kProducts = QStringLiteral("/products");
inline const QString kProductNew = QStringLiteral("/products/new");
inline const QString kProductEdit = QStringLiteral("/products/:id/edit");
inline const QString kProductCategories = QStringLiteral("/products/categories");
inline const QString kProductInsights = QStringLiteral("/products/insights");
inline const QString kProductImport = QStringLiteral("/products/import");
inline const QString kProductImportMapping = QStringLiteral("/products/import/mapping");
inline const QString kProductImportValidation = QStringLiteral("/products/import/validation");
inline const QString kProductImportResult = QStringLiteral("/products/import/result");

inline const QString kParties = QStringLiteral("/parties");
inline const QString kPartyNew = QStringLiteral("/parties/new");
inline const QString kPartyPortalInvite = QStringLiteral("/parties/portal-invite");
inline const QString kParty = QStringLiteral("/parties/:id");
inline const QString kPartyEdit = QStringLiteral("/parties/:id/edit");

inline const QString kAccounts = QStringLiteral("/accounts");
inline const QString kAccountsChart = QStringLiteral("/accounts/chart");
inline const QString kFiscalYear = QStringLiteral("/accounts/fiscal-year");
inline const QString kLedgerAccountNew = QStringLiteral("/accounts/new");
inline const QString kLedgerAccountLedger = QStringLiteral("/accounts/:id/ledger");
inline const QString kLedgerAccountNewChild = QStringLiteral("/accounts/:id/new-child");
inline const QString kLedgerAccountEdit = QStringLiteral("/accounts/:id/edit");
inline const QString kJournal = QStringLiteral("/accounting/journal");
inline const QString kJournalNew = QStringLiteral("/accounting/journal/new");
inline const QString kAccountingReports = QStringLiteral("/accounting/reports");

inline const QString kTreasuryAccounts = QStringLiteral("/treasury-accounts");
inline const QString kTreasuryAccountNew = QStringLiteral("/treasury-accounts/new");
inline const QString kTreasuryAccountEdit = QStringLiteral("/treasury-accounts/:id/edit");

inline const QString kCheques = QStringLiteral("/cheques");
inline const QString kChequeNew = QStringLiteral("/cheques/new");
inline const QString kCheque = QStringLiteral("/cheques/:id");
inline const QString kChequeEdit = QStringLiteral("/cheques/:id/edit");

inline const QString kPriceRadar = QStringLiteral("/price-radar");
inline const QString kPriceRadarNew = QStringLiteral("/price-radar/new");
inline const QString kPriceRadarMonitor = QStringLiteral("/price-radar/monitor");
inline const QString kPriceRadarWatch = QStringLiteral("/price-radar/:id");

inline const QString kAccount = QStringLiteral("/account");
inline const QString kTeam = QStringLiteral("/team");
inline const QString kNotifications = QStringLiteral("/notifications");
inline const QString kWhatsNew = QStringLiteral("/whats-new");
inline const QString kTenants = QStringLiteral("/tenants");

inline const QString kSettingsInvoicing = QStringLiteral("/settings/invoicing");
inline const QString kSettingsStock = QStringLiteral("/settings/stock");
inline const QString kSettingsInvoiceProfile = QStringLiteral("/settings/invoice-profile");
inline const QString kSettingsThankYou = QStringLiteral("/settings/thank-you");
inline const QString kSettingsMudian = QStringLiteral("/settings/mudian");
inline const QString kMudian = QStringLiteral("/mudian");
inline const QString kSettingsPosTerminal = QStringLiteral("/settings/pos-terminal");
inline const QString kSettingsAppVersions = QStringLiteral("/settings/app-versions");

// Every pattern above, once.
const std::vector<QString>& allRoutes();

// The pattern with its ":id" segment replaced by the number.
QString withId(const QString& pattern, qint64 id);

// The table's pattern a path falls under: a segment that is a whole number stands as ":id".
// Empty when the table has none.
QString patternOf(const QString& path);

} // namespace orvane::routes

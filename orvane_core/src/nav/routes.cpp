/*
 * Translates between route patterns and concrete paths. Both directions work on whole segments
 * split at the slash: withId puts a number in place of ":id", and patternOf puts ":id" in place of
 * a number, then accepts the result only if allRoutes lists it.
 */
#include "nav/routes.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace orvane::routes {
namespace {

const QString kIdSegment = QStringLiteral(":id");

// A whole number, optionally signed, that fits in 64 bits.
bool isInteger(const QString& segment)
{
    // toLongLong alone would accept surrounding spaces, which this pattern refuses.
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    if (!digits.match(segment).hasMatch())
        return false;
    // Digits alone are not enough: 9223372036854775807 passes, while 9223372036854775808 overflows
    // and leaves ok false.
    bool ok = false;
    segment.toLongLong(&ok);
    return ok;
}

} // namespace

const std::vector<QString>& allRoutes()
{
    // Built once, at the first call. A path left out of this list makes patternOf answer empty for
    // it; the order does not matter, as the lookup is by equality.
    static const std::vector<QString> table = {
        kLogin,
        kStarting,
        kSetup,
        kMyAccounts,
        kMyAccount,
        kForceUpdate,
        kHome,
        kInvoices,
        kInvoiceNew,
        kInvoice,
        kInvoiceEdit,
        kInvoicePrint,
        kPurchases,
        kPurchasesReceived,
        kPurchasesReceivedInvoice,
        kProducts,
        kProductNew,
        kProductEdit,
        kProductCategories,
        kProductImport,
        kProductImportMapping,
        kProductImportValidation,
        kProductImportResult,
        kProductInsights,
        kParties,
        kPartyNew,
        kPartyPortalInvite,
        kParty,
        kPartyEdit,
        kAccounts,
        kAccountsChart,
        kFiscalYear,
        kLedgerAccountNew,
        kLedgerAccountLedger,
        kLedgerAccountNewChild,
        kLedgerAccountEdit,
        kJournal,
        kJournalNew,
        kAccountingReports,
        kTreasuryAccounts,
        kTreasuryAccountNew,
        kTreasuryAccountEdit,
        kCheques,
        kChequeNew,
        kCheque,
        kChequeEdit,
        kPriceRadar,
        kPriceRadarNew,
        kPriceRadarMonitor,
        kPriceRadarWatch,
        kAccount,
        kTeam,
        kNotifications,
        kWhatsNew,
        kTenants,
        kSettingsInvoicing,
        kSettingsStock,
        kSettingsInvoiceProfile,
        kSettingsThankYou,
        kSettingsMudian,
        kMudian,
        kSettingsPosTerminal,
        kSettingsAppVersions,
    };
    return table;
}

QString withId(const QString& pattern, qint64 id)
{
    // "/invoices/:id/edit" with 42 gives "/invoices/42/edit"; a pattern without the segment comes
    // back unchanged.
    QStringList segments = pattern.split(u'/');
    std::replace(segments.begin(), segments.end(), kIdSegment, QString::number(id));
    return segments.join(u'/');
}

QString patternOf(const QString& path)
{
    // "/invoices/42/edit" splits into "", "invoices", "42" and "edit"; the empty first part
    // restores the leading slash on joining.
    QStringList segments = path.split(u'/');
    for (QString& segment : segments)
        if (isInteger(segment))
            segment = kIdSegment;
    const QString pattern = segments.join(u'/');
    const std::vector<QString>& table = allRoutes();
    // "/products/42" becomes "/products/:id", which is not in the table, so the answer is empty; a
    // trailing slash fails the match too.
    return std::find(table.begin(), table.end(), pattern) != table.end() ? pattern : QString();
}

} // namespace orvane::routes

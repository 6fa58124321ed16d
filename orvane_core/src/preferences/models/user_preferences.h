#pragma once

#include "api/json_read.h"
#include "preferences/models/app_view.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace orvane {

// The permission texts the server grants by role; screens hide or lock themselves by them.
namespace permissions {
inline const QString kCatalogManage = QStringLiteral("catalog.manage");
inline const QString kInvoicesManage = QStringLiteral("invoices.manage");
inline const QString kInvoicesCancel = QStringLiteral("invoices.cancel");
inline const QString kPurchasesManage = QStringLiteral("purchases.manage");
inline const QString kPartiesManage = QStringLiteral("parties.manage");
inline const QString kPartiesDelete = QStringLiteral("parties.delete");
inline const QString kTreasuryManage = QStringLiteral("treasury.manage");
inline const QString kChequesManage = QStringLiteral("cheques.manage");
inline const QString kReportsView = QStringLiteral("reports.view");
inline const QString kSettingsManage = QStringLiteral("settings.manage");
inline const QString kAccountingView = QStringLiteral("accounting.view");
inline const QString kAccountingManage = QStringLiteral("accounting.manage");
inline const QString kTeamManage = QStringLiteral("team.manage");
inline const QString kSetupManage = QStringLiteral("setup.manage");
inline const QString kPricingManage = QStringLiteral("pricing.manage");

// All fifteen, in this order.
const QStringList& all();
} // namespace permissions

// The user's role, permissions, app view and first-run flags in the active business.
struct UserPreferences
{
    QString role = QStringLiteral("owner");
    QString roleLabel;
    QSet<QString> permissions;
    AppView appView = AppView::business;
    bool viewChosen = false;
    bool welcomeCompleted = false;
    bool businessSetupRequired = false;
    bool overdueDigest = false;

    // Missing or null keys take the defaults above, and an unknown `app_view` text gives the
    // business view; a value of another JSON type (a permission or role that is not a text, a
    // flag that is not a boolean) throws MalformedAnswer.
    static UserPreferences fromJson(const Json& json);

    // What the program works with when the preferences cannot be loaded: an owner with every
    // permission in the accounting view, the welcome behind them.
    static UserPreferences fallback();

    bool can(const QString& permission) const { return permissions.contains(permission); }

    friend bool operator==(const UserPreferences&, const UserPreferences&) = default;
};

} // namespace orvane

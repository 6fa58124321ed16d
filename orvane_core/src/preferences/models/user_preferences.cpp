/*
 * Builds the preferences from a server object, or supplies a ready-made set when none can be had.
 * Parsing starts from a default-constructed record and overwrites what the answer carries, while
 * the fallback draws its permissions from the full list, so a permission left out of that list is
 * missing from the fallback too.
 */
#include "preferences/models/user_preferences.h"

#include "api/json_read.h"

#include <string>

namespace orvane {

namespace permissions {

const QStringList& all()
{
    // Built on the first call and then shared by reference; a new permission constant has to be
    // added here by hand.
    static const QStringList list{
        kCatalogManage,  kInvoicesManage,   kInvoicesCancel, kPurchasesManage, kPartiesManage,
        kPartiesDelete,  kTreasuryManage,   kChequesManage,  kReportsView,     kSettingsManage,
        kAccountingView, kAccountingManage, kTeamManage,     kSetupManage,     kPricingManage};
    return list;
}

} // namespace permissions

UserPreferences UserPreferences::fromJson(const Json& json)
{
    using namespace json_read;
    constexpr const char* record = "preferences";
    requireObject(json, record);
    UserPreferences preferences;
    preferences.role = optionalText(json, record, "role").value_or(preferences.role);
    preferences.roleLabel = optionalText(json, record, "role_label").value_or(QString());
    // The texts land in a set, so a repeated one counts once. Without a list the set stays empty
    // and can() answers no to everything.
    if (const Json* list = present(json, "permissions")) {
        for (const Json& permission : json_read::list(*list, record, "permissions"))
            preferences.permissions.insert(text(permission, record, "permissions"));
    }
    if (auto view = optionalText(json, record, "app_view"))
        preferences.appView = fromWire<AppView>(*view);
    const auto flag = [&](const char* key) {
        return optionalBool(json, record, key).value_or(false);
    };
    preferences.viewChosen = flag("view_chosen");
    preferences.welcomeCompleted = flag("welcome_completed");
    preferences.businessSetupRequired = flag("business_setup_required");
    preferences.overdueDigest = flag("overdue_digest");
    return preferences;
}

UserPreferences UserPreferences::fallback()
{
    UserPreferences preferences;
    const QStringList& every = permissions::all();
    preferences.permissions = QSet<QString>(every.begin(), every.end());
    preferences.appView = AppView::accounting;
    preferences.viewChosen = true;
    preferences.welcomeCompleted = true;
    return preferences;
}

} // namespace orvane

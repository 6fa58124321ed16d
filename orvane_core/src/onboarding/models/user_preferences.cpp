/*
 * Turns a decoded JSON object into a UserPreferences value, and can also build one without any
 * JSON. Reading is lenient about absence but strict about type: a missing or null key leaves a
 * default, while a value of the wrong JSON type throws a Json type_error to the caller.
 */
#include "onboarding/models/user_preferences.h"

#include <string>

namespace orvane {

namespace permissions {

// Built on the first call and shared by reference afterwards. fallback() grants exactly this list,
// so a permission left out here is missing there too.
const QStringList& all()
{
    static const QStringList list{
        kCatalogManage,  kInvoicesManage,   kInvoicesCancel, kPurchasesManage, kPartiesManage,
        kPartiesDelete,  kTreasuryManage,   kChequesManage,  kReportsView,     kSettingsManage,
        kAccountingView, kAccountingManage, kTeamManage,     kSetupManage,     kPricingManage};
    return list;
}

} // namespace permissions

namespace {

// Null counts as missing.
const Json* preferenceAt(const Json& json, const char* key)
{
    // The returned pointer points into json and is good only as long as that value is.
    const auto it = json.find(key);
    return it == json.end() || it->is_null() ? nullptr : &*it;
}

QString preferenceText(const Json& value)
{
    // get<std::string> refuses every other JSON type with a type_error.
    return QString::fromStdString(value.get<std::string>());
}

QString textOr(const Json& json, const char* key, const QString& fallback)
{
    const Json* value = preferenceAt(json, key);
    return value ? preferenceText(*value) : fallback;
}

bool flag(const Json& json, const char* key)
{
    // Only a JSON boolean is accepted: get<bool> throws on 1 or "true".
    const Json* value = preferenceAt(json, key);
    return value ? value->get<bool>() : false;
}

} // namespace

UserPreferences UserPreferences::fromJson(const Json& json)
{
    // find on a non-object just reports nothing found, so without this check a list or a number
    // would pass as preferences full of defaults.
    if (!json.is_object())
        throw Json::type_error::create(302, "preferences must be an object", &json);
    UserPreferences preferences;
    preferences.role = textOr(json, "role", preferences.role);
    preferences.roleLabel = textOr(json, "role_label", QString());
    if (const Json* list = preferenceAt(json, "permissions")) {
        // A loop over a lone string would visit it once and add it as a permission, so anything
        // but an array is refused. Duplicates collapse in the set.
        if (!list->is_array())
            throw Json::type_error::create(302, "permissions must be a list", list);
        for (const Json& permission : *list)
            preferences.permissions.insert(preferenceText(permission));
    }
    if (const Json* view = preferenceAt(json, "app_view"))
        preferences.appView = appViewFromValue(preferenceText(*view));
    preferences.viewChosen = flag(json, "view_chosen");
    preferences.welcomeCompleted = flag(json, "welcome_completed");
    preferences.businessSetupRequired = flag(json, "business_setup_required");
    preferences.overdueDigest = flag(json, "overdue_digest");
    return preferences;
}

UserPreferences UserPreferences::fallback()
{
    // Fields not set below, such as businessSetupRequired, keep their default-constructed values.
    UserPreferences preferences;
    const QStringList& every = permissions::all();
    preferences.permissions = QSet<QString>(every.begin(), every.end());
    preferences.appView = AppView::accounting;
    preferences.viewChosen = true;
    preferences.welcomeCompleted = true;
    return preferences;
}

} // namespace orvane

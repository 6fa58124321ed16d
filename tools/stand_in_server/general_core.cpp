// The general API's core: the reachability probe, the switch that takes the general API away
// and brings it back, and the user's preferences per business.
#include "tools/stand_in_server/api.h"

#include <array>
#include <string_view>

namespace orvane::standin {

namespace {

Reply up(Call&)
{
    return {200, Json{{"status", "ok"}}};
}

// POST /_stand-in/general-api {"reachable": bool}: the demo's way to lose the general API and
// get it back without restarting.
Reply setGeneralApi(Call& call)
{
    bool wrongType = false;
    const auto reachable = boolField(call.body, "reachable", &wrongType);
    // A missing field and one of the wrong type get the same refusal, so a mistyped request leaves
    // the flag as it was.
    if (!reachable || wrongType) {
        FieldErrors errors;
        errors.add("reachable", "مقدار «reachable» باید درست یا نادرست باشد.");
        return errors.reply();
    }
    // The store keeps the opposite of what is sent: {"reachable": false} sets generalApiDown to
    // true.
    call.store.generalApiDown = !*reachable;
    call.store.say(std::string("general api ") + (*reachable ? "reachable" : "unreachable"));
    return {200, Json{{"reachable", *reachable}}};
}

Reply showPreferences(Call& call)
{
    const Preferences& preferences = call.store.preferencesOf(call.user->id, call.business->id);
    return {200, Json{{"data", preferencesJson(call.store, preferences, *call.membership)}}};
}

Reply updatePreferences(Call& call)
{
    FieldErrors errors;
    bool wrongView = false;
    const auto appView = textField(call.body, "app_view", &wrongView);
    if (wrongView || (appView && *appView != "business" && *appView != "accounting"))
        errors.add("app_view", "نمای انتخاب‌شده معتبر نیست.");
    bool wrongWelcome = false;
    const auto welcomeCompleted = boolField(call.body, "welcome_completed", &wrongWelcome);
    if (wrongWelcome)
        errors.add("welcome_completed",
                   "مقدار «خوش‌آمد» باید درست یا نادرست باشد.");
    bool wrongDigest = false;
    const auto overdueDigest = boolField(call.body, "overdue_digest", &wrongDigest);
    if (wrongDigest)
        errors.add(
            "overdue_digest",
            "مقدار «خلاصه‌ی سررسیدها» باید درست یا نادرست "
            "باشد.");
    // All three fields are checked before the record is touched, so a patch with one bad field
    // changes no preference.
    if (!errors.empty())
        return errors.reply();

    Preferences& preferences = call.store.preferencesOf(call.user->id, call.business->id);
    // Any valid app_view marks the view as chosen, even when it names the view already set, and
    // nothing here takes the mark back.
    if (appView) {
        preferences.appView = *appView;
        preferences.viewChosen = true;
    }
    if (welcomeCompleted)
        preferences.welcomeCompleted = *welcomeCompleted;
    if (overdueDigest)
        preferences.overdueDigest = *overdueDigest;
    return {200, Json{{"data", preferencesJson(call.store, preferences, *call.membership)}}};
}

} // namespace

bool isGeneralApiPath(const std::string& path)
{
    // Each root with everything under it; "/api/account" is not "/api/accounts".
    static constexpr std::array<std::string_view, 6> kElsewhere{
        "/oauth", "/api/auth", "/api/tenants", "/api/account", "/api/apps", "/_stand-in"};
    const std::string_view whole(path);
    // The prefix must end where the path ends or at a slash. The size test comes first, so
    // whole[root.size()] is read only when the path is longer than the root: "/api/account/7"
    // stops at '/' and is elsewhere, while "/api/accounts" has an 's' there and stays general.
    for (const std::string_view root : kElsewhere)
        if (whole.substr(0, root.size()) == root &&
            (whole.size() == root.size() || whole[root.size()] == '/'))
            return false;
    return true;
}

void addGeneralCoreRoutes(Routes& routes)
{
    routes.get("/up", Access::open, up);
    routes.post("/_stand-in/general-api", Access::open, setGeneralApi);
    routes.get("/api/me/preferences", Access::business, showPreferences);
    routes.patch("/api/me/preferences", Access::business, updatePreferences);
}

} // namespace orvane::standin

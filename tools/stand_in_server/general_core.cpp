// The general API's core: the reachability probe and the user's preferences per business.
#include "tools/stand_in_server/api.h"

namespace orvane::standin {

namespace {

Reply up(Call&)
{
    return {200, Json{{"status", "ok"}}};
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
        errors.add("overdue_digest", "مقدار «خلاصه‌ی سررسیدها» باید درست یا نادرست "
                                     "باشد.");
    if (!errors.empty())
        return errors.reply();

    Preferences& preferences = call.store.preferencesOf(call.user->id, call.business->id);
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

void addGeneralCoreRoutes(Routes& routes)
{
    routes.get("/up", Access::open, up);
    routes.get("/api/me/preferences", Access::business, showPreferences);
    routes.patch("/api/me/preferences", Access::business, updatePreferences);
}

} // namespace orvane::standin

// Push tokens on the general API: registered under the active business, removed on sign-out.
#include "tools/stand_in_server/api.h"

namespace orvane::standin {

namespace {

Reply registerToken(Call& call)
{
    FieldErrors errors;
    const std::string token = trimmed(textField(call.body, "token").value_or(""));
    const std::string platform = trimmed(textField(call.body, "platform").value_or(""));
    if (token.empty())
        errors.add("token", "توکن دستگاه خالی است.");
    if (platform.empty())
        errors.add("platform", "سکوی دستگاه مشخص نشده است.");
    if (!errors.empty())
        return errors.reply();
    // The token is the key, so registering it again replaces the earlier entry: a device on which
    // someone else signs in passes to the new user and tenant, and is not kept twice.
    call.store.deviceTokens[token] = {call.user->id, call.membership->tenantId, platform};
    return message(200, "دستگاه ثبت شد.");
}

Reply unregisterToken(Call& call)
{
    const std::string token = trimmed(textField(call.body, "token").value_or(""));
    const auto found = call.store.deviceTokens.find(token);
    // Only the user who holds the token can remove it. An unknown token, or one that has since
    // passed to another user, stays untouched and still gets the same 200, so signing out twice
    // does no harm.
    if (found != call.store.deviceTokens.end() && found->second.userId == call.user->id)
        call.store.deviceTokens.erase(found);
    return message(200, "دستگاه حذف شد.");
}

} // namespace

void addGeneralDeviceTokenRoutes(Routes& routes)
{
    routes.post("/api/device-tokens", Access::business, registerToken);
    routes.del("/api/device-tokens", Access::business, unregisterToken);
}

} // namespace orvane::standin

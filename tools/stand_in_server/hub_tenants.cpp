// The user's businesses on the hub: list, activate, create the first one.
#include "tools/stand_in_server/api.h"

namespace orvane::standin {

namespace {

// Answers which businesses the signed-in user belongs to, switches the active one and creates a
// business for a user who has none. Membership rows link the three: listing walks them, activation
// requires one, and creation refuses if one exists and otherwise adds one with the owner role.
// Each business goes out through tenantJson with the caller's own role in it.
Reply listTenants(Call& call)
{
    Json tenants = Json::array();
    for (const auto& membership : call.store.memberships) {
        if (membership.userId == call.user->id)
            tenants.push_back(
                tenantJson(call.store.businesses.at(membership.tenantId), membership.role));
    }
    return {200, Json{{"data", tenants}}};
}

Reply activateTenant(Call& call)
{
    const auto id = parseId(call.param(1));
    // A malformed id and a business the caller does not belong to give the same 404.
    const Membership* membership = id ? call.store.membership(call.user->id, *id) : nullptr;
    if (!membership)
        return message(404, "کسب‌وکار پیدا نشد.");
    const Business& business = call.store.businesses.at(*id);
    // Checked before the assignment, so a refusal leaves the previously active business in place.
    if (business.status != "active")
        return message(403, "این کسب‌وکار غیرفعال است.");
    call.user->activeTenantId = id;
    return {200, Json{{"data", tenantJson(business, membership->role)}}};
}

Reply createBusiness(Call& call)
{
    bool wrongType = false;
    const std::string name =
        trimmed(textField(call.body, "business_name", &wrongType).value_or(""));
    FieldErrors errors;
    if (wrongType || name.empty())
        errors.add("business_name", "نام کسب‌وکار را وارد کنید.");
    else if (characterCount(name) > 255)
        errors.add("business_name",
                   "نام کسب‌وکار بیش از حد طولانی است.");
    if (!errors.empty())
        return errors.reply();
    // Membership in any role counts, so someone who is only staff elsewhere is refused too.
    // Nothing has been stored yet at this point.
    for (const auto& membership : call.store.memberships) {
        if (membership.userId == call.user->id)
            return withError(409, "already_has_business",
                             "شما از قبل یک کسب‌وکار دارید.");
    }
    Business& business = call.store.addBusiness(name);
    // The invoice setup starts with the business name as its seller name.
    business.setup.sellerName = name;
    call.store.memberships.push_back({call.user->id, business.id, "owner"});
    call.store.preferencesOf(call.user->id, business.id) = Preferences{};
    return {201, Json{{"message", "کسب‌وکار شما ساخته شد."},
                      {"tenant", tenantJson(business, "owner")}}};
}

} // namespace

void addHubTenantRoutes(Routes& routes)
{
    routes.get("/api/tenants", Access::user, listTenants);
    routes.post(R"(/api/tenants/([^/]+)/activate)", Access::user, activateTenant);
    routes.post("/api/auth/business", Access::user, createBusiness);
}

} // namespace orvane::standin

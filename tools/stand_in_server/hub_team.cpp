// A business's members on the hub: listed, added by mobile with a role, changed and removed.
#include "tools/stand_in_server/api.h"

#include <algorithm>

namespace orvane::standin {

namespace {

// Serves four member-management handlers over one shared list of memberships, each row tying a
// user to a business with a role. Every handler first calls refuse, which turns the path into a
// tenantId or into a reply to send back, and only then reads or changes rows. Changing and
// removing also go through memberOf to find the row, and both leave rows with the owner role
// alone. Users are stored apart from memberships, so adding may create a user while removing
// deletes only the tie.
const char* const kForeignBusiness = "به این کسب‌وکار دسترسی ندارید.";
const char* const kNotAllowed =
    "فقط مالک کسب‌وکار می‌تواند همکاران را مدیریت کند.";
const char* const kNoMember = "همکار پیدا نشد.";

// The roles an owner may give, in the order the form lists them.
const std::vector<std::string> kAssignableRoles = {"accountant", "seller", "staff"};

// Since "owner" is not in the list, neither adding a member nor changing a role can produce a
// second owner.
bool assignable(const std::string& role)
{
    return std::find(kAssignableRoles.begin(), kAssignableRoles.end(), role) !=
           kAssignableRoles.end();
}

Json memberJson(const User& user, const std::string& role)
{
    return Json{{"id", user.id},
                {"name", user.name},
                {"mobile", user.mobile},
                {"role", role},
                {"role_label", roleLabel(role)}};
}

// The business of the path, when the caller may manage its members; else the refusal.
std::optional<Reply> refuse(Call& call, std::int64_t& tenantId)
{
    // A malformed id, a business the caller does not belong to and one that does not exist all get
    // the same 403.
    const auto id = parseId(call.param(1));
    const Membership* own = id ? call.store.membership(call.user->id, *id) : nullptr;
    if (!own || !call.store.businesses.count(*id))
        return message(403, kForeignBusiness);
    // Permissions come from the role held in this business, so a role in another one does not
    // count here.
    const auto permissions = permissionsOf(own->role);
    if (std::find(permissions.begin(), permissions.end(), "team.manage") == permissions.end())
        return message(403, kNotAllowed);
    // Written only on success; callers must return the reply before using tenantId.
    tenantId = *id;
    return std::nullopt;
}

// The result points into the memberships vector, so adding or erasing rows may leave it dangling.
// An unreadable id gives null, just like an unknown member.
Membership* memberOf(Call& call, std::int64_t tenantId)
{
    const auto userId = parseId(call.param(2));
    if (!userId)
        return nullptr;
    const auto found = std::find_if(
        call.store.memberships.begin(), call.store.memberships.end(),
        [&](const Membership& m) { return m.tenantId == tenantId && m.userId == *userId; });
    return found == call.store.memberships.end() ? nullptr : &*found;
}

Reply listMembers(Call& call)
{
    std::int64_t tenantId = 0;
    if (auto refused = refuse(call, tenantId))
        return *refused;
    Json data = Json::array();
    for (const Membership& m : call.store.memberships)
        if (m.tenantId == tenantId)
            if (const User* user = call.store.userById(m.userId))
                data.push_back(memberJson(*user, m.role));
    Json roles = Json::array();
    for (const std::string& role : kAssignableRoles)
        roles.push_back(Json{{"value", role}, {"label", roleLabel(role)}});
    return {200, Json{{"data", data}, {"assignable_roles", roles}}};
}

Reply addMember(Call& call)
{
    std::int64_t tenantId = 0;
    if (auto refused = refuse(call, tenantId))
        return *refused;
    FieldErrors errors;
    const std::string mobile = trimmed(textField(call.body, "mobile").value_or(""));
    const std::string role = textField(call.body, "role").value_or("");
    const std::string name = trimmed(textField(call.body, "name").value_or(""));
    const std::optional<std::string> password = textField(call.body, "password");
    if (!isMobile(mobile))
        errors.add("mobile", "شماره موبایل معتبر نیست.");
    if (!assignable(role))
        errors.add("role", "این نقش را نمی‌توانید بدهید.");
    // An invalid mobile is never looked up, so it cannot also be reported as an existing member.
    User* user = isMobile(mobile) ? call.store.userByMobile(mobile) : nullptr;
    if (user && call.store.membership(user->id, tenantId))
        errors.add("mobile",
                   "این شماره از قبل عضو این کسب‌وکار است.");
    // Name and password matter only for a mobile with no user yet; for a known user whatever was
    // sent in them is ignored.
    if (!user && isMobile(mobile)) {
        if (name.empty())
            errors.add("name", "برای کاربر جدید نام لازم است.");
        if (!password || characterCount(*password) < 8)
            errors.add("password",
                       "رمز اولیه باید دست‌کم ۸ کاراکتر باشد.");
    }
    if (!errors.empty())
        return errors.reply();
    // Reaching this point without a user means the checks above ran and passed, so password holds
    // a value and can be dereferenced.
    if (!user)
        user = &call.store.addUser(name, mobile, *password);
    call.store.memberships.push_back({user->id, tenantId, role});
    return {201, Json{{"data", memberJson(*user, role)}}};
}

Reply changeRole(Call& call)
{
    std::int64_t tenantId = 0;
    if (auto refused = refuse(call, tenantId))
        return *refused;
    Membership* member = memberOf(call, tenantId);
    if (!member)
        return message(404, kNoMember);
    const std::string role = textField(call.body, "role").value_or("");
    // Tested before the requested role, so an owner row answers last_owner even when that role is
    // invalid.
    if (member->role == "owner")
        return withError(
            422, "last_owner",
            "نقش مالک کسب‌وکار را نمی‌توان تغییر داد.");
    if (!assignable(role)) {
        FieldErrors errors;
        errors.add("role", "این نقش را نمی‌توانید بدهید.");
        return errors.reply();
    }
    member->role = role;
    return {200, Json{{"data", memberJson(*call.store.userById(member->userId), role)}}};
}

Reply removeMember(Call& call)
{
    std::int64_t tenantId = 0;
    if (auto refused = refuse(call, tenantId))
        return *refused;
    Membership* member = memberOf(call, tenantId);
    if (!member)
        return message(404, kNoMember);
    if (member->role == "owner")
        return withError(422, "last_owner",
                         "مالک کسب‌وکار را نمی‌توان حذف کرد.");
    // Copied out first because erase_if shifts the vector's elements, and member would then no
    // longer refer to this row.
    const std::int64_t userId = member->userId;
    std::erase_if(call.store.memberships, [&](const Membership& m) {
        return m.tenantId == tenantId && m.userId == userId;
    });
    // Otherwise the removed user would still have this business as the active one. A different
    // active business is kept.
    if (User* user = call.store.userById(userId); user && user->activeTenantId == tenantId)
        user->activeTenantId.reset();
    return message(200, "همکار حذف شد.");
}

} // namespace

void addHubTeamRoutes(Routes& routes)
{
    // The patterns accept any text as an id; parseId in the handlers decides whether it is usable.
    routes.get(R"(/api/tenants/([^/]+)/members)", Access::user, listMembers);
    routes.post(R"(/api/tenants/([^/]+)/members)", Access::user, addMember);
    routes.patch(R"(/api/tenants/([^/]+)/members/([^/]+))", Access::user, changeRole);
    routes.del(R"(/api/tenants/([^/]+)/members/([^/]+))", Access::user, removeMember);
}

} // namespace orvane::standin

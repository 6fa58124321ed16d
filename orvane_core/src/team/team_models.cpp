/*
 * Reads the hub's team answers into members, assignable roles and the list holding both. Each
 * reader first requires an object and then takes its fields through json_read under a record name.
 * TeamList hands its array elements to the other two readers.
 */
#include "team/team_models.h"

namespace orvane {

TeamMember TeamMember::fromJson(const Json& json)
{
    constexpr const char* kRecord = "team member";
    json_read::requireObject(json, kRecord);
    TeamMember member;
    member.id = json_read::requiredInteger(json, kRecord, "id");
    member.name = json_read::requiredText(json, kRecord, "name");
    member.mobile = json_read::requiredText(json, kRecord, "mobile");
    member.role = json_read::requiredText(json, kRecord, "role");
    // A member with role "seller" and no label shows "seller", so the label has a value even when
    // the server sends none.
    member.roleLabel = json_read::optionalText(json, kRecord, "role_label").value_or(member.role);
    return member;
}

AssignableRole AssignableRole::fromJson(const Json& json)
{
    constexpr const char* kRecord = "assignable role";
    json_read::requireObject(json, kRecord);
    // Filled by position, so this order must match the field order of AssignableRole: value, then
    // label.
    return {json_read::requiredText(json, kRecord, "value"),
            json_read::requiredText(json, kRecord, "label")};
}

TeamList TeamList::fromJson(const Json& body)
{
    constexpr const char* kRecord = "team list";
    json_read::requireObject(body, kRecord);
    TeamList list;
    list.members = json_read::requiredListOf<TeamMember>(body, kRecord, "data");
    // Unlike the members, the roles may be missing from the answer without failing the whole list.
    list.assignableRoles =
        json_read::optionalListOf<AssignableRole>(body, kRecord, "assignable_roles");
    return list;
}

} // namespace orvane

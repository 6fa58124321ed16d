#pragma once

#include "api/json_read.h"

#include <QString>

#include <vector>

namespace orvane {

// One member of a business as the hub lists it.
struct TeamMember
{
    static inline const QString kOwnerRole = QStringLiteral("owner");

    qint64 id = 0;
    QString name;
    QString mobile;
    // The role's value, such as "owner".
    QString role;
    // Its Persian name; the value when the server gave none.
    QString roleLabel;

    // An owner can neither be given another role nor removed.
    bool isOwner() const { return role == kOwnerRole; }

    static TeamMember fromJson(const Json& json);

    friend bool operator==(const TeamMember&, const TeamMember&) = default;
};

// A role the server lets the current user give, in the server's order.
struct AssignableRole
{
    QString value;
    QString label;

    static AssignableRole fromJson(const Json& json);

    friend bool operator==(const AssignableRole&, const AssignableRole&) = default;
};

struct TeamList
{
    std::vector<TeamMember> members;
    std::vector<AssignableRole> assignableRoles;

    // The members under `data`, the roles under the top-level `assignable_roles`.
    static TeamList fromJson(const Json& body);

    friend bool operator==(const TeamList&, const TeamList&) = default;
};

} // namespace orvane

#pragma once

#include "api/json_read.h"

#include <QString>

namespace orvane {

enum class TenantStatus { active, suspended, unknown };
enum class TenantRole { owner, staff, accountant, seller, unknown };

// Any text other than the known wire values gives `unknown`.
TenantStatus tenantStatusFromWire(const QString& wire);
TenantRole tenantRoleFromWire(const QString& wire);
QString toWire(TenantStatus status);
QString toWire(TenantRole role);
// The role as the business picker shows it.
QString tenantRoleLabel(TenantRole role);

// A business the user belongs to, with the user's role in it.
struct Tenant
{
    qint64 id = 0;
    QString name;
    TenantStatus status = TenantStatus::unknown;
    TenantRole role = TenantRole::unknown;

    // `id` (integer), `name`, `status` and `role` (texts) are required; a missing or mistyped one
    // throws MalformedAnswer. Unknown status or role texts read as `unknown`.
    static Tenant fromJson(const Json& json);
    Json toJson() const;

    friend bool operator==(const Tenant&, const Tenant&) = default;
};

} // namespace orvane

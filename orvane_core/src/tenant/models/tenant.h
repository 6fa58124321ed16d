#pragma once

#include "api/json_read.h"
#include "api/wire_enum.h"

#include <QString>

namespace orvane {

enum class TenantStatus { active, suspended, unknown };
enum class TenantRole { owner, staff, accountant, seller, unknown };

// The wire tables, read by toWire, fromWire, findWire, debugName and the stream operator. Any
// text other than the known wire values reads as `unknown`.
template<> struct WireNames<TenantStatus>
{
    static constexpr auto wire = wireEnum<TenantStatus>("TenantStatus", TenantStatus::unknown,
                                                        {{TenantStatus::active, "active"},
                                                         {TenantStatus::suspended, "suspended"},
                                                         {TenantStatus::unknown, "unknown"}});
};

template<> struct WireNames<TenantRole>
{
    static constexpr auto wire = wireEnum<TenantRole>("TenantRole", TenantRole::unknown,
                                                      {{TenantRole::owner, "owner"},
                                                       {TenantRole::staff, "staff"},
                                                       {TenantRole::accountant, "accountant"},
                                                       {TenantRole::seller, "seller"},
                                                       {TenantRole::unknown, "unknown"}});
};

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

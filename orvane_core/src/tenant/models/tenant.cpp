#include "tenant/models/tenant.h"

#include "api/json_read.h"
#include "api/wire_enum.h"

namespace orvane {

constexpr auto kTenantStatusWire = wireTable<TenantStatus>({{TenantStatus::active, "active"},
                                                            {TenantStatus::suspended, "suspended"},
                                                            {TenantStatus::unknown, "unknown"}});
constexpr auto kTenantRoleWire = wireTable<TenantRole>({{TenantRole::owner, "owner"},
                                                        {TenantRole::staff, "staff"},
                                                        {TenantRole::accountant, "accountant"},
                                                        {TenantRole::seller, "seller"},
                                                        {TenantRole::unknown, "unknown"}});

TenantStatus tenantStatusFromWire(const QString& wire)
{
    return kTenantStatusWire.read(wire, TenantStatus::unknown);
}

TenantRole tenantRoleFromWire(const QString& wire)
{
    return kTenantRoleWire.read(wire, TenantRole::unknown);
}

QString toWire(TenantStatus status)
{
    return kTenantStatusWire.write(status);
}

QString toWire(TenantRole role)
{
    return kTenantRoleWire.write(role);
}

QString tenantRoleLabel(TenantRole role)
{
    switch (role) {
    case TenantRole::owner:
        return QStringLiteral("مالک");
    case TenantRole::staff:
        return QStringLiteral("کارمند");
    case TenantRole::accountant:
        return QStringLiteral("حسابدار");
    case TenantRole::seller:
        return QStringLiteral("فروشنده");
    case TenantRole::unknown:
        break;
    }
    return QStringLiteral("نامشخص");
}

Tenant Tenant::fromJson(const Json& json)
{
    using namespace json_read;
    constexpr const char* record = "business";
    requireObject(json, record);
    Tenant tenant;
    tenant.id = requiredInteger(json, record, "id");
    tenant.name = requiredText(json, record, "name");
    tenant.status = tenantStatusFromWire(requiredText(json, record, "status"));
    tenant.role = tenantRoleFromWire(requiredText(json, record, "role"));
    return tenant;
}

Json Tenant::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["name"] = name.toStdString();
    json["status"] = toWire(status).toStdString();
    json["role"] = toWire(role).toStdString();
    return json;
}

} // namespace orvane

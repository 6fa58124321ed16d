#include "tenant/models/tenant.h"

#include "api/json_read.h"

namespace orvane {

TenantStatus tenantStatusFromWire(const QString& wire)
{
    if (wire == u"active")
        return TenantStatus::active;
    if (wire == u"suspended")
        return TenantStatus::suspended;
    return TenantStatus::unknown;
}

TenantRole tenantRoleFromWire(const QString& wire)
{
    if (wire == u"owner")
        return TenantRole::owner;
    if (wire == u"staff")
        return TenantRole::staff;
    if (wire == u"accountant")
        return TenantRole::accountant;
    if (wire == u"seller")
        return TenantRole::seller;
    return TenantRole::unknown;
}

QString toWire(TenantStatus status)
{
    switch (status) {
    case TenantStatus::active:
        return QStringLiteral("active");
    case TenantStatus::suspended:
        return QStringLiteral("suspended");
    case TenantStatus::unknown:
        break;
    }
    return QStringLiteral("unknown");
}

QString toWire(TenantRole role)
{
    switch (role) {
    case TenantRole::owner:
        return QStringLiteral("owner");
    case TenantRole::staff:
        return QStringLiteral("staff");
    case TenantRole::accountant:
        return QStringLiteral("accountant");
    case TenantRole::seller:
        return QStringLiteral("seller");
    case TenantRole::unknown:
        break;
    }
    return QStringLiteral("unknown");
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

#include "tenant/models/tenant.h"

#include <stdexcept>

namespace orvane {

namespace {

const Json& require(const Json& json, const char* key)
{
    if (!json.is_object())
        throw std::invalid_argument("a business is not an object");
    const auto it = json.find(key);
    if (it == json.end())
        throw std::invalid_argument(std::string("a business lacks ") + key);
    return *it;
}

QString requireTenantText(const Json& json, const char* key)
{
    const Json& value = require(json, key);
    if (!value.is_string())
        throw std::invalid_argument(std::string("a business has a non-text ") + key);
    return QString::fromStdString(value.get<std::string>());
}

} // namespace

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
    Tenant tenant;
    const Json& id = require(json, "id");
    if (!id.is_number_integer())
        throw std::invalid_argument("a business has a non-integer id");
    tenant.id = id.get<qint64>();
    tenant.name = requireTenantText(json, "name");
    tenant.status = tenantStatusFromWire(requireTenantText(json, "status"));
    tenant.role = tenantRoleFromWire(requireTenantText(json, "role"));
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

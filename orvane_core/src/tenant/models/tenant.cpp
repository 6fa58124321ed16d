/*
 * Converts a business to and from JSON and gives the Persian label of a role. Status and role pass
 * through the wire tables in both directions, so the enum values and their texts are kept in one
 * place.
 */
#include "tenant/models/tenant.h"

#include "api/json_read.h"
#include "api/wire_enum.h"

namespace orvane {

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
    // Listed instead of a default case, so compilers that check enum switches can point out a role
    // added later. Values outside the enum also reach the final return.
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
    // The text must be present, but its value may be new: an unlisted status reads as unknown
    // instead of failing the business.
    tenant.status = fromWire<TenantStatus>(requiredText(json, record, "status"));
    tenant.role = fromWire<TenantRole>(requiredText(json, record, "role"));
    return tenant;
}

// Writes the keys fromJson requires, so the result can be read back. A status that was read as
// unknown is written as "unknown", not as the server's text.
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

/*
 * Converts the token pair to the stored JSON record and back. Reading checks the shape first and
 * the expiry second, and both kinds of damage surface as StoredSessionError.
 */
#include "auth/models/auth_session.h"

#include "api/iso_date_time.h"

namespace orvane {

Json AuthSession::toJson() const
{
    Json json = Json::object();
    json["accessToken"] = accessToken.toStdString();
    json["refreshToken"] = refreshToken.toStdString();
    json["expiresAt"] = localIsoText(expiresAt).toStdString();
    return json;
}

AuthSession AuthSession::fromJson(const Json& json)
{
    constexpr const char* record = "stored session";
    AuthSession session;
    QString expiry;
    try {
        json_read::requireObject(json, record);
        session.accessToken = json_read::requiredText(json, record, "accessToken");
        session.refreshToken = json_read::requiredText(json, record, "refreshToken");
        expiry = json_read::requiredText(json, record, "expiresAt");
    } catch (const MalformedAnswer& malformed) {
        // Rethrown as the derived type, so callers can tell a damaged stored record from a
        // malformed server answer.
        throw StoredSessionError(malformed.what());
    }
    session.expiresAt = QDateTime::fromString(expiry, Qt::ISODateWithMs);
    if (!session.expiresAt.isValid())
        throw StoredSessionError("stored session has an unreadable expiry");
    // Text without an offset already parses as local time; text with one is converted, so 10:00Z
    // becomes 13:30 at +03:30.
    session.expiresAt = session.expiresAt.toLocalTime();
    return session;
}

} // namespace orvane

#include "auth/models/auth_session.h"

namespace orvane {

namespace {

QString requireSessionText(const Json& json, const char* key)
{
    const auto it = json.find(key);
    if (it == json.end() || !it->is_string())
        throw StoredSessionError(std::string("stored session lacks the text ") + key);
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

Json AuthSession::toJson() const
{
    Json json = Json::object();
    json["accessToken"] = accessToken.toStdString();
    json["refreshToken"] = refreshToken.toStdString();
    json["expiresAt"] = expiresAt.toLocalTime().toString(u"yyyy-MM-ddTHH:mm:ss.zzz").toStdString();
    return json;
}

AuthSession AuthSession::fromJson(const Json& json)
{
    if (!json.is_object())
        throw StoredSessionError("stored session is not an object");
    AuthSession session;
    session.accessToken = requireSessionText(json, "accessToken");
    session.refreshToken = requireSessionText(json, "refreshToken");
    const QString expiry = requireSessionText(json, "expiresAt");
    session.expiresAt = QDateTime::fromString(expiry, Qt::ISODateWithMs);
    if (!session.expiresAt.isValid())
        throw StoredSessionError("stored session has an unreadable expiry");
    session.expiresAt = session.expiresAt.toLocalTime();
    return session;
}

} // namespace orvane

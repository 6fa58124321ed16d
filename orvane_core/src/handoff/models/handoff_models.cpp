#include "handoff/models/handoff_models.h"

#include <cmath>
#include <limits>

namespace orvane {

namespace {

// Hand-off answers are objects; an empty body counts as an empty one.
const Json& objectOf(const Json& body)
{
    static const Json kEmpty = Json::object();
    if (body.is_null())
        return kEmpty;
    if (!body.is_object())
        throw MalformedHandoffAnswer("the answer is not an object");
    return body;
}

// Nothing when missing or null; throws when present with another type.
std::optional<QString> optionalHandoffText(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw MalformedHandoffAnswer(std::string("the answer has a non-text ") + key);
    return QString::fromStdString(it->get<std::string>());
}

QrState stateOf(const Json& object)
{
    const auto it = object.find("state");
    return it == object.end() ? QrState::expired : qrStateFromJson(*it);
}

} // namespace

QrState qrStateFromJson(const Json& value)
{
    if (!value.is_string())
        return QrState::expired;
    const std::string& wire = value.get_ref<const std::string&>();
    if (wire == "waiting")
        return QrState::waiting;
    if (wire == "claimed" || wire == "pending")
        return QrState::claimed;
    if (wire == "approved")
        return QrState::approved;
    if (wire == "denied")
        return QrState::denied;
    return QrState::expired;
}

QrCreated QrCreated::fromJson(const Json& body)
{
    const Json& object = objectOf(body);
    QrCreated created;
    const auto code = optionalHandoffText(object, "code");
    if (!code)
        throw MalformedHandoffAnswer("the answer lacks the code");
    created.code = *code;
    const auto expires = object.find("expires_in");
    if (expires != object.end() && !expires->is_null()) {
        if (expires->is_number_integer()) {
            const qint64 seconds = expires->get<qint64>();
            if (seconds < 0 || seconds > std::numeric_limits<int>::max())
                throw MalformedHandoffAnswer("the answer has an impossible expires_in");
            created.expiresIn = static_cast<int>(seconds);
        } else {
            const double seconds = expires->is_number_float() ? expires->get<double>() : NAN;
            if (!std::isfinite(seconds) || std::trunc(seconds) != seconds || seconds < 0 ||
                seconds > std::numeric_limits<int>::max())
                throw MalformedHandoffAnswer(
                    "the answer has an expires_in that is no whole number");
            created.expiresIn = static_cast<int>(seconds);
        }
    }
    return created;
}

QrStatus QrStatus::fromJson(const Json& body)
{
    const Json& object = objectOf(body);
    return QrStatus{stateOf(object), optionalHandoffText(object, "device")};
}

QrPoll QrPoll::fromJson(const Json& body)
{
    const Json& object = objectOf(body);
    return QrPoll{stateOf(object), optionalHandoffText(object, "mobile"), optionalHandoffText(object, "ticket")};
}

DeviceSeen DeviceSeen::fromJson(const Json& body)
{
    const Json& object = objectOf(body);
    if (const auto platforms = object.find("platforms");
        platforms != object.end() && !platforms->is_null()) {
        if (!platforms->is_array())
            throw MalformedHandoffAnswer("the answer's platforms is not a list");
        for (const Json& platform : *platforms)
            if (!platform.is_string())
                throw MalformedHandoffAnswer("the answer names a platform that is not a text");
    }
    const auto native = object.find("native");
    return DeviceSeen{native != object.end() && native->is_boolean() && native->get<bool>()};
}

QString qrDeviceLabel(const std::optional<QString>& platform)
{
    if (platform == QStringLiteral("android"))
        return QStringLiteral("اندروید");
    if (platform == QStringLiteral("windows"))
        return QStringLiteral("ویندوز");
    if (platform == QStringLiteral("ios"))
        return QStringLiteral("آیفون");
    if (platform == QStringLiteral("macos"))
        return QStringLiteral("مک");
    if (platform == QStringLiteral("linux"))
        return QStringLiteral("لینوکس");
    return QStringLiteral("یک دستگاه جدید");
}

} // namespace orvane

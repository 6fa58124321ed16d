/*
 * Reads the hub's hand-off answers into plain values, and names a device platform in Persian. Each
 * reader first passes its body through objectOf(), then takes fields from the object that returns.
 * States are read leniently, with expired as the fallback, while a missing code is an error.
 */
#include "handoff/models/handoff_models.h"

#include "api/wire_enum.h"

#include <limits>

namespace orvane {

namespace {

constexpr const char* kHandoffRecord = "hand-off answer";

// Hand-off answers are objects; an empty body counts as an empty one.
const Json& objectOf(const Json& body)
{
    // Static because a reference to it is returned; a local object would be gone by the time the
    // caller reads it.
    static const Json kEmpty = Json::object();
    if (body.is_null())
        return kEmpty;
    json_read::requireObject(body, kHandoffRecord);
    return body;
}

// Nothing when missing or null; throws when present with another type.
std::optional<QString> optionalHandoffText(const Json& object, const char* key)
{
    return json_read::optionalText(object, kHandoffRecord, key);
}

QrState stateOf(const Json& object)
{
    // A missing state and an unknown one both end as expired, the first here and the second
    // through the table's fallback.
    const auto it = object.find("state");
    return it == object.end() ? QrState::expired : qrStateFromJson(*it);
}

} // namespace

// Two wire words, "claimed" and "pending", read as the same state, so callers need not tell them
// apart.
constexpr auto kQrStateWire = wireTable<QrState>({{QrState::waiting, "waiting"},
                                                  {QrState::claimed, "claimed"},
                                                  {QrState::claimed, "pending"},
                                                  {QrState::approved, "approved"},
                                                  {QrState::denied, "denied"},
                                                  {QrState::expired, "expired"}});

QrState qrStateFromJson(const Json& value)
{
    return kQrStateWire.read(value, QrState::expired);
}

QrCreated QrCreated::fromJson(const Json& body)
{
    const Json& object = objectOf(body);
    QrCreated created;
    created.code = json_read::requiredText(object, kHandoffRecord, "code");
    // Seconds, a whole number that a float may carry (60.0).
    if (const auto seconds = json_read::optionalInteger(object, kHandoffRecord, "expires_in",
                                                        json_read::Integer::whole)) {
        // The range is checked before narrowing to int: 60.0 gives 60, while -1 and 2147483648 are
        // rejected. Without the field, expiresIn keeps its default.
        if (*seconds < 0 || *seconds > std::numeric_limits<int>::max())
            json_read::fail(kHandoffRecord, "expires_in", "is impossible");
        created.expiresIn = static_cast<int>(*seconds);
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
    return QrPoll{stateOf(object), optionalHandoffText(object, "mobile"),
                  optionalHandoffText(object, "ticket")};
}

DeviceSeen DeviceSeen::fromJson(const Json& body)
{
    const Json& object = objectOf(body);
    json_read::textList(object, kHandoffRecord, "platforms"); // validated, not kept
    // A missing "native" counts as false rather than as an error.
    return DeviceSeen{
        json_read::booleanIfBoolean(json_read::present(object, "native")).value_or(false)};
}

// An empty optional equals none of the names compared, so an unreported platform gets the same
// general label as an unknown one.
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

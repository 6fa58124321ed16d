#pragma once

#include "api/json_read.h"

#include <QString>

#include <optional>

namespace orvane {

enum class QrState { waiting, claimed, approved, denied, expired };

// "pending" is `claimed`; anything unknown, missing or not a text is `expired`.
QrState qrStateFromJson(const Json& value);

// A QR sign-in code just created on the signed-in device.
struct QrCreated
{
    static constexpr int kDefaultExpiresInSeconds = 120;

    QString code;
    int expiresIn = kDefaultExpiresInSeconds;

    // What the QR image carries.
    QString payload() const { return QStringLiteral("orvane-login:") + code; }

    // `code` is a required text; `expires_in` missing or null gives 120, a value that is not a
    // whole number throws.
    static QrCreated fromJson(const Json& body);

    friend bool operator==(const QrCreated&, const QrCreated&) = default;
};

// A sign-in code as its creator sees it.
struct QrStatus
{
    QrState state = QrState::expired;
    // The platform the claiming device reported.
    std::optional<QString> device;

    static QrStatus fromJson(const Json& body);

    friend bool operator==(const QrStatus&, const QrStatus&) = default;
};

// A claim as the claiming device sees it.
struct QrPoll
{
    QrState state = QrState::expired;
    std::optional<QString> mobile;
    // Used once as the password of `mobile`.
    std::optional<QString> ticket;

    static QrPoll fromJson(const Json& body);

    friend bool operator==(const QrPoll&, const QrPoll&) = default;
};

// The answer to the device report: whether the user already runs an installed client somewhere.
struct DeviceSeen
{
    bool native = false;

    // `native` counts only when it is exactly true; `platforms`, when present, must be a list of
    // texts (it is checked, not kept).
    static DeviceSeen fromJson(const Json& body);

    friend bool operator==(const DeviceSeen&, const DeviceSeen&) = default;
};

// The Persian name of a platform a device reported; a generic one for anything else.
QString qrDeviceLabel(const std::optional<QString>& platform);

} // namespace orvane

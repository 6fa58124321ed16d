#pragma once

#include "platform/http/http_types.h"

#include <QString>

#include <optional>
#include <stdexcept>

namespace orvane {

// The portal client's error: a ready message for the user and the server's error code when it
// gave one. what() is "PortalException(<error>): <message>".
class PortalException : public std::runtime_error
{
public:
    explicit PortalException(QString message, std::optional<QString> error = std::nullopt);

    const QString& message() const { return m_message; }
    const std::optional<QString>& error() const { return m_error; }

private:
    QString m_message;
    std::optional<QString> m_error;
};

// A failed portal request: the first entry of the first list under `errors` (no code), else the
// body's `message` and `error`, else the generic text. The portal has no text of its own for a
// lost connection.
PortalException portalFailure(const HttpFailure& failure);

} // namespace orvane

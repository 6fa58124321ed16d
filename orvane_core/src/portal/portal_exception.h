#pragma once

#include "api/message_exception.h"
#include "platform/http/http_types.h"

#include <QString>

#include <optional>

namespace orvane {

// The portal client's error: a ready message for the user and the server's error code when it
// gave one. what() is "PortalException(<error>): <message>".
class PortalException : public MessageException
{
public:
    explicit PortalException(QString message, std::optional<QString> error = std::nullopt);

    const std::optional<QString>& error() const { return m_error; }

private:
    std::optional<QString> m_error;
};

// A failed portal request: the first entry of the first list under `errors` (no code), else the
// body's `message` and `error`, else the generic text. The portal has no text of its own for a
// lost connection.
PortalException portalFailure(const HttpFailure& failure);

} // namespace orvane

#pragma once

#include "api/message_exception.h"
#include "platform/http/http_types.h"

#include <QString>

#include <optional>

namespace orvane {

// The connected-business client's error: a ready message for the user and the server's error
// code when it gave one. what() is "ConnectedBusinessException(<error>): <message>".
class ConnectedBusinessException : public MessageException
{
public:
    explicit ConnectedBusinessException(QString message,
                                        std::optional<QString> error = std::nullopt);

    const std::optional<QString>& error() const { return m_error; }

private:
    std::optional<QString> m_error;
};

// A failed request: the short connection text when no answer came; else the first entry of the
// first list under `errors` (no code); else the body's `message` and `error`, else the generic
// text.
ConnectedBusinessException connectedBusinessFailure(const HttpFailure& failure);

} // namespace orvane

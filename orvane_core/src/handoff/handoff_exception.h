#pragma once

#include "api/message_exception.h"
#include "platform/http/http_types.h"

#include <QString>

#include <optional>

namespace orvane {

// The error of the hand-off client: a ready message and the server's code, if any.
class HandoffException : public MessageException
{
public:
    explicit HandoffException(QString message, std::optional<QString> code = std::nullopt);

    // A body that is missing or no object gives the connection text and no code. Otherwise the
    // first field message, else a non-empty `message`, else the connection text; the code is
    // `status`, else `error`, as text.
    static HandoffException fromFailure(const HttpFailure& failure);

    const std::optional<QString>& code() const { return m_code; }

private:
    std::optional<QString> m_code;
};

} // namespace orvane

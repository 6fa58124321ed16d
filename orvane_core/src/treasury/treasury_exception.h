#pragma once

#include "api/message_exception.h"

#include <QString>

#include <optional>

namespace orvane {

// The error of the treasury, cheque and device-token clients: one ready Persian message.
class TreasuryException : public MessageException
{
public:
    // `status`: the HTTP status of the server's answer; nothing when no answer came.
    explicit TreasuryException(QString message, std::optional<int> status = std::nullopt);

    // The server answered and said no (4xx); a repeat of the same request would say no again.
    // A time-out (408), a repeat still in progress (409) and "too many" (429) are not a no.
    bool refusedByServer() const
    {
        return m_status && *m_status >= 400 && *m_status < 500 && *m_status != 408 &&
               *m_status != 409 && *m_status != 429;
    }

private:
    std::optional<int> m_status;
};

} // namespace orvane

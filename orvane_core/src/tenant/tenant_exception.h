#pragma once

#include "api/message_exception.h"
#include "platform/http/http_types.h"

#include <QString>

#include <optional>

namespace orvane {

// The error of the business client: a ready message and the server's error code, if any.
class TenantException : public MessageException
{
public:
    explicit TenantException(QString message, std::optional<QString> code = std::nullopt);

    // First field message only, else the body's `message`, else the generic text; the code is
    // the body's `error` unless a field message was used. No answer gives the generic text.
    static TenantException fromFailure(const HttpFailure& failure);

    const std::optional<QString>& code() const { return m_code; }
    bool alreadyHasBusiness() const { return m_code == QStringLiteral("already_has_business"); }

private:
    std::optional<QString> m_code;
};

} // namespace orvane

#pragma once

#include "platform/http/http_types.h"

#include <QString>

#include <optional>
#include <stdexcept>

namespace orvane {

// The error of the business client: a ready message and the server's error code, if any.
class TenantException : public std::runtime_error
{
public:
    explicit TenantException(QString message, std::optional<QString> code = std::nullopt);

    // First field message only, else the body's `message`, else the generic text; the code is
    // the body's `error` unless a field message was used. No answer gives the generic text.
    static TenantException fromFailure(const HttpFailure& failure);

    const QString& message() const { return m_message; }
    const std::optional<QString>& code() const { return m_code; }
    bool alreadyHasBusiness() const { return m_code == QStringLiteral("already_has_business"); }

private:
    QString m_message;
    std::optional<QString> m_code;
};

} // namespace orvane

#pragma once

#include "platform/http/json.h"

#include <QString>

#include <optional>
#include <stdexcept>

namespace orvane {

// The error of the sign-in client: one ready message for the user.
class AuthException : public std::runtime_error
{
public:
    explicit AuthException(QString message);
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// The server refused the stored refresh token; the stored session is already wiped.
class RefreshTokenRejected final : public AuthException
{
public:
    using AuthException::AuthException;
};

// The narrower field rule of the hub clients: only the first field of `errors` is looked at.
// The first item of that field's list when `errors` is a non-empty object and that list is
// non-empty with a text first; nothing otherwise (even when later fields hold texts).
std::optional<QString> firstFieldErrorMessage(const Json& body);

} // namespace orvane

#pragma once

#include "api/message_exception.h"

#include <QString>

namespace orvane {

// The error of the sign-in client: one ready message for the user.
class AuthException : public MessageException
{
public:
    explicit AuthException(QString message);
};

// The server refused the stored refresh token; the stored session is already wiped.
class RefreshTokenRejected final : public AuthException
{
public:
    using AuthException::AuthException;
};

} // namespace orvane

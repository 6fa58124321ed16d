#pragma once

#include <QString>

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

} // namespace orvane

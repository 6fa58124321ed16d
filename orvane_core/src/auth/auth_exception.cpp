#include "auth/auth_exception.h"

namespace orvane {

AuthException::AuthException(QString message)
    : std::runtime_error(message.toStdString()), m_message(std::move(message))
{
}

} // namespace orvane

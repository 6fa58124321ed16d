/*
 * Passes the ready user message unchanged to the message-carrying base.
 */
#include "auth/auth_exception.h"

namespace orvane {

AuthException::AuthException(QString message) : MessageException(message) {}

} // namespace orvane

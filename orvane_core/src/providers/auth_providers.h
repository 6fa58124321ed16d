#pragma once

// The sign-in client and the session controller.

#include "auth/auth_controller.h"
#include "platform/providers/providers.h"

namespace orvane {

// The session state; building it sets AuthUnauthenticated and sends nothing.
inline const NotifierProvider<AuthController> authControllerProvider;

} // namespace orvane

#pragma once

// The sign-in client and the session controller.

#include "platform/providers/provider_entries.h"

#include <memory>

namespace orvane {

class AuthController;
class AuthRepository;

extern const Provider<std::shared_ptr<AuthRepository>> authRepositoryProvider;

// The session state; building it sets AuthUnauthenticated and sends nothing.
extern const NotifierProvider<AuthController> authControllerProvider;

} // namespace orvane

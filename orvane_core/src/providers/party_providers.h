#pragma once

// The parties area's client.

#include "parties/party_repository.h"
#include "platform/providers/providers.h"

#include <memory>

namespace orvane {

// Kept alive; rebuilt whenever the general API client is.
extern const Provider<std::shared_ptr<PartyRepository>> partyRepositoryProvider;

} // namespace orvane

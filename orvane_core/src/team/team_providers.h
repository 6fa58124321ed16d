#pragma once

// The members of a business on the hub.

#include "platform/providers/provider_entries.h"

#include <memory>

namespace orvane {

class TeamRepository;

extern const Provider<std::shared_ptr<TeamRepository>> teamRepositoryProvider;

} // namespace orvane

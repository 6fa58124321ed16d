#pragma once

// Where forms remember their last choices; a test or another store can take its place.

#include "platform/providers/provider_entries.h"

#include <memory>

namespace orvane {

class LastChoiceStore;

extern const Provider<std::shared_ptr<LastChoiceStore>> lastChoiceStoreProvider;

} // namespace orvane

#pragma once

// The customer-message settings client and its read.

#include "platform/providers/provider_entries.h"

#include <memory>

namespace orvane {

class ThankYouRepository;
struct ThankYouSettings;

// On the general API client, rebuilt with it.
extern const Provider<std::shared_ptr<ThankYouRepository>> thankYouRepositoryProvider;

// Dropped when nothing watches it; read again when the active business changes.
extern const FutureProvider<ThankYouSettings> thankYouSettingsProvider;

} // namespace orvane

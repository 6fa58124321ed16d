#pragma once

// The tax-system client and the two reads the tax-system screens watch.

#include "platform/providers/provider_entries.h"

#include <memory>

namespace orvane {

class MudianRepository;
struct MudianOverview;
struct MudianSettings;

// On the general API client, rebuilt with it.
extern const Provider<std::shared_ptr<MudianRepository>> mudianRepositoryProvider;

// Dropped when nothing watches them; each reads again when the active business changes.
extern const FutureProvider<MudianSettings> mudianSettingsProvider;
extern const FutureProvider<MudianOverview> mudianOverviewProvider;

} // namespace orvane

#pragma once

// The business setup.

#include "platform/providers/provider_entries.h"

#include <memory>

namespace orvane {

struct BusinessSetupData;
class BusinessSetupRepository;

extern const Provider<std::shared_ptr<BusinessSetupRepository>> businessSetupRepositoryProvider;

// Read afresh on every visit of the wizard: disposed when no screen watches it.
extern const FutureProvider<BusinessSetupData> businessSetupDataProvider;

} // namespace orvane

#pragma once

// The card terminal this program may run on.

#include "platform/providers/provider_entries.h"

#include <memory>

namespace orvane {

class SepSmartPosChannel;

extern const Provider<std::shared_ptr<const SepSmartPosChannel>> sepSmartPosChannelProvider;

// Whether a SmartPos application is present; kept for the whole run. Readers take anything but
// a true value (loading, an error) as no terminal.
extern const FutureProvider<bool> smartPosAvailableProvider;

} // namespace orvane

#pragma once

// The card terminal this program may run on.

#include "platform/providers/providers.h"
#include "pos_terminal/sep_smart_pos_channel.h"

#include <memory>

namespace orvane {

inline const Provider<std::shared_ptr<const SepSmartPosChannel>> sepSmartPosChannelProvider{
    [](Ref&) -> std::shared_ptr<const SepSmartPosChannel> {
        return std::make_shared<DesktopSmartPosChannel>();
    }};

// Whether a SmartPos application is present; kept for the whole run. Readers take anything but
// a true value (loading, an error) as no terminal.
inline const FutureProvider<bool> smartPosAvailableProvider{
    [](Ref& ref) { return ref.watch(sepSmartPosChannelProvider)->isAvailable(); }};

} // namespace orvane

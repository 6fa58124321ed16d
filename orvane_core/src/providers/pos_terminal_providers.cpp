#include "providers/pos_terminal_providers.h"

#include "pos_terminal/sep_smart_pos_channel.h"

namespace orvane {

const Provider<std::shared_ptr<const SepSmartPosChannel>> sepSmartPosChannelProvider{
    [](Ref&) -> std::shared_ptr<const SepSmartPosChannel> {
        return std::make_shared<DesktopSmartPosChannel>();
    }};

const FutureProvider<bool> smartPosAvailableProvider{
    [](Ref& ref) { return ref.watch(sepSmartPosChannelProvider)->isAvailable(); }};

} // namespace orvane

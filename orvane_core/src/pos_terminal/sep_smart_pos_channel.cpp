#include "pos_terminal/sep_smart_pos_channel.h"

namespace orvane {

QCoro::Task<bool> DesktopSmartPosChannel::isAvailable() const
{
    co_return false;
}

} // namespace orvane

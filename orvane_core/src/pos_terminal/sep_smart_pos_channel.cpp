#include "pos_terminal/sep_smart_pos_channel.h"

namespace orvane {

QCoro::Task<bool> DesktopSmartPosChannel::isAvailable() const
{
    co_return false;
}

QCoro::Task<SepPurchaseResult> DesktopSmartPosChannel::recover(QString) const
{
    SepPurchaseResult result;
    result.message = kUnavailableMessage;
    co_return result;
}

QCoro::Task<> DesktopSmartPosChannel::acknowledge(QString) const
{
    co_return;
}

QCoro::Task<SepPrintResult> SepSmartPosChannel::printBitmap(QByteArray) const
{
    // No printer behind a channel that cannot print: the same answer as a missing terminal.
    co_return SepPrintResult{false, DesktopSmartPosChannel::kUnavailableMessage};
}

} // namespace orvane

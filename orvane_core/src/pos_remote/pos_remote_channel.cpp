#include "pos_remote/pos_remote_channel.h"

namespace orvane {

QCoro::Task<PosRemoteStatus> DesktopPosRemoteChannel::status() const
{
    co_return PosRemoteStatus{};
}

QCoro::Task<PosRunResult> DesktopPosRemoteChannel::runRequest(QString) const
{
    co_return PosRunResult{
        QStringLiteral("error"),
        QStringLiteral("این قابلیت فقط روی دستگاه کارت‌خوان در دسترس است.")};
}

QCoro::Task<> DesktopPosRemoteChannel::configure(QString, std::optional<QString>, int, QString,
                                                 QString) const
{
    co_return;
}

QCoro::Task<> DesktopPosRemoteChannel::clear() const
{
    co_return;
}

QCoro::Task<> DesktopPosRemoteChannel::openOverlaySettings() const
{
    co_await open(QStringLiteral("openOverlaySettings"));
}

QCoro::Task<> DesktopPosRemoteChannel::openBatterySettings() const
{
    co_await open(QStringLiteral("openBatterySettings"));
}

QCoro::Task<> DesktopPosRemoteChannel::open(QString) const
{
    co_return;
}

} // namespace orvane

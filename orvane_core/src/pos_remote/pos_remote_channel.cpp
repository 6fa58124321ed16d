/*
 * Implements the terminal bridge for a desktop: each operation completes without suspending and
 * has no effect outside itself, so code holding a PosRemoteChannel needs no separate desktop path.
 * The hash functions combine the same fields that the defaulted == compares, so equal values hash
 * alike.
 */
#include "pos_remote/pos_remote_channel.h"

#include <QHashFunctions>

namespace orvane {

QCoro::Task<PosRemoteStatus> DesktopPosRemoteChannel::status() const
{
    co_return PosRemoteStatus{};
}

QCoro::Task<PosRunResult> DesktopPosRemoteChannel::runRequest(QString) const
{
    // "error" is among the statuses for which PosRemoteFlow::runHere copies the message into the
    // flow, which is how this text gets to the user.
    co_return PosRunResult{
        QStringLiteral("error"),
        QStringLiteral(
            "این قابلیت فقط روی دستگاه کارت‌خوان در دسترس است.")};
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

std::size_t qHash(const PosRemoteStatus& value, std::size_t seed) noexcept
{
    return qHashMulti(seed, value.overlayGranted, value.batteryExempt, value.screenLockSet);
}

std::size_t qHash(const PosRunResult& value, std::size_t seed) noexcept
{
    return qHashMulti(seed, value.status, value.message);
}

} // namespace orvane

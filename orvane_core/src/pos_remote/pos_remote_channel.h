#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <cstddef>
#include <optional>

namespace orvane {

// What a device that is itself a paired terminal may do, in this order: draw over other
// applications, run without battery optimisation, and has a screen lock.
struct PosRemoteStatus
{
    bool overlayGranted = false;
    bool batteryExempt = false;
    bool screenLockSet = false;

    friend bool operator==(const PosRemoteStatus&, const PosRemoteStatus&) = default;
};

// "busy", "closed" and "error" carry a message meant for the user.
struct PosRunResult
{
    QString status;
    QString message;

    friend bool operator==(const PosRunResult&, const PosRunResult&) = default;
};

std::size_t qHash(const PosRemoteStatus& value, std::size_t seed = 0) noexcept;
std::size_t qHash(const PosRunResult& value, std::size_t seed = 0) noexcept;

// The bridge to the card terminal's own application on a device that is a paired terminal.
// No operation fails.
class PosRemoteChannel
{
public:
    virtual ~PosRemoteChannel() = default;

    virtual QCoro::Task<PosRemoteStatus> status() const = 0;
    virtual QCoro::Task<PosRunResult> runRequest(QString requestId) const = 0;
    virtual QCoro::Task<> configure(QString baseUrl, std::optional<QString> realtimeJson,
                                    int safetyPollSeconds, QString deviceSecret,
                                    QString terminalId) const = 0;
    virtual QCoro::Task<> clear() const = 0;
    virtual QCoro::Task<> openOverlaySettings() const = 0;
    virtual QCoro::Task<> openBatterySettings() const = 0;
};

// A desktop is never a card terminal: everything completes at once with a fixed answer.
class DesktopPosRemoteChannel final : public PosRemoteChannel
{
public:
    QCoro::Task<PosRemoteStatus> status() const override;
    QCoro::Task<PosRunResult> runRequest(QString requestId) const override;
    QCoro::Task<> configure(QString baseUrl, std::optional<QString> realtimeJson,
                            int safetyPollSeconds, QString deviceSecret,
                            QString terminalId) const override;
    QCoro::Task<> clear() const override;
    QCoro::Task<> openOverlaySettings() const override;
    QCoro::Task<> openBatterySettings() const override;

private:
    QCoro::Task<> open(QString name) const;
};

} // namespace orvane

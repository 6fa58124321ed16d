#pragma once

#include <QCoro/QCoroTask>

namespace orvane {

// The bridge to the SEP SmartPos application that charges cards on a card terminal.
class SepSmartPosChannel
{
public:
    virtual ~SepSmartPosChannel() = default;

    // Whether a SmartPos application is present on this device.
    virtual QCoro::Task<bool> isAvailable() const = 0;
};

// This desktop is never a card terminal: no SmartPos application, answered at once and without
// asking the platform anything.
class DesktopSmartPosChannel final : public SepSmartPosChannel
{
public:
    QCoro::Task<bool> isAvailable() const override;
};

} // namespace orvane

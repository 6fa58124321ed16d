#pragma once

// Shows its child unchanged and runs this device's price monitor while its flag (whether the
// user may manage prices) is on: started when the flag turns on, stopped when it turns off.
// Leaving a page does not stop the monitor.

#include "platform/providers/providers.h"

#include <QWidget>

#include <optional>

namespace orvane {

class RadarMonitorHost : public QWidget
{
    Q_OBJECT

public:
    // Owns `child`.
    RadarMonitorHost(ProviderContainer& container, QWidget* child, bool flag,
                     QWidget* parent = nullptr);

    void setFlag(bool flag);
    bool flag() const { return m_flag; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void schedule();
    void apply();

    ProviderContainer& m_container;
    bool m_flag;
    bool m_shown = false;
};

} // namespace orvane

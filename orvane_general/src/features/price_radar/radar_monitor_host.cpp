/*
 * Wraps one child widget in a marginless layout and starts or stops the container's monitor
 * controller to match a flag. The first show and later flag changes both go through schedule(),
 * which queues apply() on the event loop, so neither caller touches the monitor directly.
 */
#include "features/price_radar/radar_monitor_host.h"

#include "price_radar/price_radar_providers.h"
#include "price_radar/radar_monitor_controller.h"

#include <QTimer>
#include <QVBoxLayout>

namespace orvane {

RadarMonitorHost::RadarMonitorHost(ProviderContainer& container, QWidget* child, bool flag,
                                   QWidget* parent)
    : QWidget(parent), m_container(container), m_flag(flag)
{
    setObjectName(QStringLiteral("radar-monitor-host"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

void RadarMonitorHost::setFlag(bool flag)
{
    if (flag == m_flag)
        return;
    m_flag = flag;
    // Before the first show the new value is just stored; showEvent() then schedules the apply()
    // that reads it.
    if (m_shown)
        schedule();
}

void RadarMonitorHost::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    schedule();
}

void RadarMonitorHost::schedule()
{
    // Right after the current work; dropped with the host.
    QTimer::singleShot(0, this, [this] { apply(); });
}

void RadarMonitorHost::apply()
{
    if (!isVisible())
        return;
    RadarMonitorController& monitor = m_container.read(radarMonitorControllerProvider.notifier());
    if (m_flag)
        monitor.start();
    else
        monitor.stop();
}

} // namespace orvane

#pragma once

// "/price-radar/monitor": what this device does for the price radar — its switches and a run at
// once — and the server's view of the sites and of every device that reads for the business.

#include "platform/providers/async_value.h"
#include "platform/providers/providers.h"
#include "price_radar/price_radar_models.h"
#include "price_radar/radar_monitor_controller.h"
#include "widgets/kit/detail_page.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QWidget>

#include <map>
#include <vector>

class QVBoxLayout;

namespace orvane {

class RadarMonitorPage : public DetailPage
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("پایش من");
    static inline const QString kStatusKey = QStringLiteral("monitor-status");
    static inline const QString kEnabledKey = QStringLiteral("monitor-enabled");
    static inline const QString kWifiOnlyKey = QStringLiteral("monitor-wifi-only");
    static inline const QString kRunNowKey = QStringLiteral("monitor-run-now");
    static inline const QString kLoadFailedText = QStringLiteral("اطلاعات پایش بارگیری نشد.");
    static constexpr int kMaxWidth = 720;

    explicit RadarMonitorPage(ProviderContainer& container, QWidget* parent = nullptr);

    // What the status line says for a state, the first that holds.
    static QString statusText(const RadarMonitorState& state);

    // Reloads the overview and the paused sites, as pulling the list down does.
    void refresh();

private:
    void render() override;
    QWidget* deviceCard();
    QWidget* sitesCard(const RadarMonitor& overview);
    QWidget* recentCard();
    QWidget* devicesCard(const RadarMonitor& overview);
    QWidget* howCard();
    QCoro::Task<> runNow();

    std::vector<Subscription> m_subscriptions;
    RadarMonitorState m_state;
    AsyncValue<RadarMonitor> m_overview;
    AsyncValue<std::map<QString, QDateTime>> m_paused;
    AsyncValue<QString> m_deviceId;
};

} // namespace orvane

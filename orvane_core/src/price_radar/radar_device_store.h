#pragma once

// What the radar keeps on this device and nowhere else: its id, its two switches, today's
// reading count and the sites its breaker paused. Reads never fail: a missing or damaged value
// gives its default. Writes report their failure.

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <map>
#include <memory>

namespace orvane {

class Clock;
class PreferencesStore;

class RadarDeviceStore
{
public:
    virtual ~RadarDeviceStore() = default;

    virtual QCoro::Task<QString> deviceId() = 0;
    virtual QCoro::Task<bool> enabled() = 0;
    virtual QCoro::Task<> setEnabled(bool value) = 0;
    virtual QCoro::Task<bool> wifiOnly() = 0;
    virtual QCoro::Task<> setWifiOnly(bool value) = 0;
    virtual QCoro::Task<qint64> readsToday() = 0;
    virtual QCoro::Task<> addReads(qint64 count) = 0;
    // Pauses still running, by site slug.
    virtual QCoro::Task<std::map<QString, QDateTime>> pausedUntil() = 0;
    virtual QCoro::Task<> setPausedUntil(QString slug, QDateTime until) = 0;
};

class SharedPrefsRadarDeviceStore final : public RadarDeviceStore
{
public:
    static inline const QString kDeviceIdKey = QStringLiteral("price_radar.device_id");
    static inline const QString kEnabledKey = QStringLiteral("price_radar.enabled");
    static inline const QString kWifiOnlyKey = QStringLiteral("price_radar.wifi_only");
    static inline const QString kReadsDayKey = QStringLiteral("price_radar.reads_day");
    static inline const QString kReadsKey = QStringLiteral("price_radar.reads");
    static inline const QString kPausedPrefix = QStringLiteral("price_radar.paused.");

    // `clock` says what day it is and which pauses still run; it outlives the store.
    SharedPrefsRadarDeviceStore(std::shared_ptr<PreferencesStore> preferences, const Clock& clock);

    QCoro::Task<QString> deviceId() override;
    QCoro::Task<bool> enabled() override;
    QCoro::Task<> setEnabled(bool value) override;
    QCoro::Task<bool> wifiOnly() override;
    QCoro::Task<> setWifiOnly(bool value) override;
    QCoro::Task<qint64> readsToday() override;
    QCoro::Task<> addReads(qint64 count) override;
    QCoro::Task<std::map<QString, QDateTime>> pausedUntil() override;
    QCoro::Task<> setPausedUntil(QString slug, QDateTime until) override;

private:
    QString today() const;
    qint64 readsTodayNow() const;

    std::shared_ptr<PreferencesStore> m_preferences;
    const Clock& m_clock;
};

} // namespace orvane

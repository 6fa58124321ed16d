/*
 * Keeps the radar's per-device state as separate entries in the preferences store. Reads go
 * through guardedRead, which turns an exception into an empty optional that each getter replaces
 * with its default; writes let the exception through, except the one that saves a new device id.
 * The reading count is valid only together with its day entry, so both are read and written as a
 * pair. Pauses use one entry per site, found again by their common key prefix.
 */
#include "price_radar/radar_device_store.h"

#include "platform/storage/preferences_store.h"
#include "platform/time/clock.h"

#include <QRandomGenerator>

namespace orvane {
namespace {

constexpr qsizetype kMinDeviceIdLength = 8;

// `read` has to return an optional, since its return type is also the type of the std::nullopt
// given back when it throws.
template<typename Read> auto guardedRead(Read read) -> decltype(read())
{
    try {
        return read();
    } catch (...) {
        return std::nullopt;
    }
}

// Eight random hex digits after "dev-" make 12 characters, above the minimum deviceId() accepts,
// so an id made here is recognised when read back.
QString newDeviceId()
{
    QString id = QStringLiteral("dev-");
    for (int i = 0; i < 8; ++i)
        id += QString::number(QRandomGenerator::system()->bounded(16), 16);
    return id;
}

} // namespace

SharedPrefsRadarDeviceStore::SharedPrefsRadarDeviceStore(
    std::shared_ptr<PreferencesStore> preferences, const Clock& clock)
    : m_preferences(std::move(preferences)), m_clock(clock)
{
}

// Month and day are not padded (7 March 2025 is "2025-3-7"). The text serves only for an equality
// test and does not sort by date.
QString SharedPrefsRadarDeviceStore::today() const
{
    const QDate date = m_clock.now().date();
    return QStringLiteral("%1-%2-%3").arg(date.year()).arg(date.month()).arg(date.day());
}

qint64 SharedPrefsRadarDeviceStore::readsTodayNow() const
{
    const auto day = guardedRead([&] { return m_preferences->getText(kReadsDayKey); });
    // A missing day is an empty optional, which differs from any text, so it counts as another day
    // and gives 0.
    if (day != today())
        return 0;
    return guardedRead([&] { return m_preferences->getInt(kReadsKey); }).value_or(0);
}

QCoro::Task<QString> SharedPrefsRadarDeviceStore::deviceId()
{
    std::shared_ptr<PreferencesStore> preferences = m_preferences;
    const auto stored = guardedRead([&] { return preferences->getText(kDeviceIdKey); });
    // A stored id shorter than the minimum is treated as missing and replaced.
    if (stored && stored->size() >= kMinDeviceIdLength)
        co_return *stored;
    const QString id = newDeviceId();
    try {
        co_await preferences->setText(kDeviceIdKey, id);
    } catch (...) {
        // The next call makes another one.
    }
    co_return id;
}

QCoro::Task<bool> SharedPrefsRadarDeviceStore::enabled()
{
    co_return guardedRead([&] { return m_preferences->getBool(kEnabledKey); }).value_or(true);
}

QCoro::Task<> SharedPrefsRadarDeviceStore::setEnabled(bool value)
{
    return m_preferences->setBool(kEnabledKey, value);
}

QCoro::Task<bool> SharedPrefsRadarDeviceStore::wifiOnly()
{
    co_return guardedRead([&] { return m_preferences->getBool(kWifiOnlyKey); }).value_or(true);
}

QCoro::Task<> SharedPrefsRadarDeviceStore::setWifiOnly(bool value)
{
    return m_preferences->setBool(kWifiOnlyKey, value);
}

QCoro::Task<qint64> SharedPrefsRadarDeviceStore::readsToday()
{
    co_return readsTodayNow();
}

QCoro::Task<> SharedPrefsRadarDeviceStore::addReads(qint64 count)
{
    std::shared_ptr<PreferencesStore> preferences = m_preferences;
    // The total is taken before the day entry changes. With 40 reads stored for yesterday, adding
    // 3 gives 3; after the day was rewritten, the old 40 would pass as today's.
    const qint64 total = readsTodayNow() + count;
    co_await preferences->setText(kReadsDayKey, today());
    co_await preferences->setInt(kReadsKey, total);
}

QCoro::Task<std::map<QString, QDateTime>> SharedPrefsRadarDeviceStore::pausedUntil()
{
    QStringList keys;
    try {
        // If the keys cannot be listed the list stays empty, and no site counts as paused.
        keys = m_preferences->keys(kPausedPrefix);
    } catch (...) {
    }
    const QDateTime now = m_clock.now();
    std::map<QString, QDateTime> paused;
    for (const QString& key : keys) {
        if (!key.startsWith(kPausedPrefix))
            continue;
        const auto text = guardedRead([&] { return m_preferences->getText(key); });
        if (!text)
            continue;
        const QDateTime until = QDateTime::fromString(*text, Qt::ISODateWithMs);
        // Pauses that have ended are left out of the result but not deleted. The rest of the key
        // after the prefix is the slug.
        if (until.isValid() && until > now)
            paused[key.mid(kPausedPrefix.size())] = until;
    }
    co_return paused;
}

QCoro::Task<> SharedPrefsRadarDeviceStore::setPausedUntil(QString slug, QDateTime until)
{
    // The ISO text of a local time carries no offset, and fromString in pausedUntil() reads such
    // text as local time, so the value is converted to local time before it is written.
    return m_preferences->setText(kPausedPrefix + slug,
                                  until.toLocalTime().toString(Qt::ISODateWithMs));
}

} // namespace orvane

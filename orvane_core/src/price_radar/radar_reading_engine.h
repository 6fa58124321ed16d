#pragma once

// One reading run of this device: claim the due watches, read each page one after another with
// the site's spacing, convert to rials and report every outcome on its own. Repeated refusals
// pause a site on this device (the breaker); paused sites are reported as deferred.

#include "price_radar/price_radar_models.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace orvane {

class PriceRadarRepository;
class PricePageFetcher;
class RadarDeviceStore;

enum class RadarActivityKind { reading, ok, failed, deferred };

struct RadarActivity
{
    RadarActivityKind kind = RadarActivityKind::reading;
    QString url;
    std::optional<QString> reason;

    bool operator==(const RadarActivity&) const = default;
};

struct RadarRunSummary
{
    int read = 0;
    int deferred = 0;
    int failed = 0;
    std::vector<ClaimSkip> skipped;

    bool operator==(const RadarRunSummary&) const = default;
};

// A run given up because whoever started it no longer wants it (sign-out, another business).
class RadarRunCancelled : public std::runtime_error
{
public:
    RadarRunCancelled() : std::runtime_error("radar run cancelled") {}
};

class RadarReadingEngine
{
public:
    static inline const QString kPlatform = QStringLiteral("windows");
    static constexpr int kMaxJitterMs = 3000;

    using Now = std::function<QDateTime()>;
    using Delay = std::function<QCoro::Task<>(std::chrono::milliseconds)>;
    using Progress = std::function<void(const RadarActivity&)>;
    // Asked after every wait; false ends the run with RadarRunCancelled.
    using StillWanted = std::function<bool()>;

    RadarReadingEngine(std::shared_ptr<PriceRadarRepository> repository,
                       std::shared_ptr<PricePageFetcher> fetcher,
                       std::shared_ptr<RadarDeviceStore> store, Now now, Delay delay,
                       quint32 seed = QRandomGenerator::global()->generate());

    // Errors of the claim and the catalog, and any error but a page's own failure, end the run
    // and reach the caller.
    QCoro::Task<RadarRunSummary> runOnce(Progress progress,
                                         std::optional<QStringList> watchIds = std::nullopt,
                                         StillWanted stillWanted = {});

    // One claimed page read for its report: "ok" with the price in rials, or the failure's code
    // ("not_found" for a price no amount may hold). What a run does with every page it reads.
    static QCoro::Task<ReadingReport> readItem(std::shared_ptr<PricePageFetcher> fetcher,
                                               ClaimItem item, RadarSite site);

private:
    struct State;
    static QCoro::Task<RadarRunSummary> run(std::shared_ptr<State> state, Progress progress,
                                            std::optional<QStringList> watchIds,
                                            StillWanted stillWanted);

    std::shared_ptr<State> m_state;
};

} // namespace orvane

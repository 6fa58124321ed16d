/*
 * Carries out one reading run: it claims watches from the server, reads their pages in turn and
 * reports each outcome before going on to the next. run() works on a State shared with the engine,
 * which holds the last request time and the count of refusals for each site, so spacing and the
 * breaker carry over from one run to the next. Pauses are kept in the device store instead. After
 * a wait the run asks whether it is still wanted and throws RadarRunCancelled if not. readItem()
 * turns one page into a report and touches no State.
 */
#include "price_radar/radar_reading_engine.h"

#include "price_radar/price_page_fetcher.h"
#include "price_radar/price_radar_repository.h"
#include "price_radar/radar_device_store.h"

namespace orvane {
namespace {

const QString kOk = QStringLiteral("ok");
const QString kDeferred = QStringLiteral("deferred");
const QString kSitePaused = QStringLiteral("site_paused");

} // namespace

// Held by shared pointer and passed to run() by value, so a run suspended in a wait keeps its
// repository, fetcher and store even if the engine is destroyed.
struct RadarReadingEngine::State
{
    std::shared_ptr<PriceRadarRepository> repository;
    std::shared_ptr<PricePageFetcher> fetcher;
    std::shared_ptr<RadarDeviceStore> store;
    Now now;
    Delay delay;
    QRandomGenerator random;
    // Outlive a run, as long as the engine.
    std::map<QString, QDateTime> lastRequestAt;
    // Refusals by a site since its last good read or last pause. Other kinds of failure neither
    // raise nor reset the count.
    std::map<QString, int> blockedCount;
};

RadarReadingEngine::RadarReadingEngine(std::shared_ptr<PriceRadarRepository> repository,
                                       std::shared_ptr<PricePageFetcher> fetcher,
                                       std::shared_ptr<RadarDeviceStore> store, Now now,
                                       Delay delay, quint32 seed)
    : m_state(std::make_shared<State>())
{
    m_state->repository = std::move(repository);
    m_state->fetcher = std::move(fetcher);
    m_state->store = std::move(store);
    m_state->now = std::move(now);
    m_state->delay = std::move(delay);
    m_state->random.seed(seed);
}

QCoro::Task<RadarRunSummary> RadarReadingEngine::runOnce(Progress progress,
                                                         std::optional<QStringList> watchIds,
                                                         StillWanted stillWanted)
{
    return run(m_state, std::move(progress), std::move(watchIds), std::move(stillWanted));
}

QCoro::Task<RadarRunSummary> RadarReadingEngine::run(std::shared_ptr<State> state,
                                                     Progress progress,
                                                     std::optional<QStringList> watchIds,
                                                     StillWanted stillWanted)
{
    // Without a stillWanted callback the run is never cancelled. The exception leaves run() at
    // once, so no further page is requested for a session that has ended.
    const auto check = [&] {
        if (stillWanted && !stillWanted())
            throw RadarRunCancelled();
    };
    const QString deviceId = co_await state->store->deviceId();
    check();
    const ClaimResult claim =
        co_await state->repository->claim(deviceId, kPlatform, std::move(watchIds));
    check();
    RadarRunSummary summary;
    summary.skipped = claim.skipped;
    // Nothing claimed: the catalog is not fetched, and the summary carries only the skipped
    // watches.
    if (claim.items.empty())
        co_return summary;

    const RadarCatalog catalog = co_await state->repository->catalog();
    check();
    std::map<QString, RadarSite> sites;
    for (const RadarSite& site : catalog.sites)
        sites[site.slug] = site;
    std::map<QString, QDateTime> paused = co_await state->store->pausedUntil();
    check();

    // The captures of a coroutine lambda live in the lambda object, not in the coroutine's frame.
    // That holds here because `report` is a local of run() and each call is awaited on the spot; a
    // detached call could outlive it.
    const auto report = [state, deviceId](ReadingReport reading) -> QCoro::Task<> {
        try {
            co_await state->repository->report(deviceId, {std::move(reading)});
        } catch (...) {
            // A lost report is not sent again; the server hands the watch out anew.
        }
    };

    qint64 reads = 0;
    for (const ClaimItem& item : claim.items) {
        const auto siteIt = sites.find(item.site);
        // Limits sent with the claim win over the catalog's; with neither, the defaults of
        // RadarLimits apply.
        RadarLimits limits;
        if (const auto given = claim.siteLimits.find(item.site); given != claim.siteLimits.end())
            limits = given->second;
        else if (siteIt != sites.end())
            limits = siteIt->second.limits;

        ReadingReport reading{item.watchId, item.claimToken, {}, {}, {}, {}, {}};
        // Without a catalog entry there are no reading rules for the page, so it is reported as
        // failed without a request.
        if (siteIt == sites.end()) {
            reading.status = PriceFetchFailure::kUnsupportedSite;
            co_await report(reading);
            check();
            progress({RadarActivityKind::failed, item.url, PriceFetchFailure::kUnsupportedSite});
            ++summary.failed;
            continue;
        }
        const RadarSite& site = siteIt->second;
        // A pause whose end has passed stays in the map but no longer counts. A deferred item is
        // still reported, though its page is not requested.
        if (const auto pause = paused.find(item.site);
            pause != paused.end() && pause->second > state->now()) {
            reading.status = kDeferred;
            co_await report(reading);
            check();
            progress({RadarActivityKind::deferred, item.url, kSitePaused});
            ++summary.deferred;
            continue;
        }

        // The turn is the last request plus the spacing plus a random 0 to 2999 ms. With a spacing
        // of 20 s, a jitter of 1500 ms and a last request at 10:00:00, the turn is 10:00:21.5; at
        // 10:00:05 the run waits 16.5 s. A turn already past means no wait, and a site's first
        // request has none.
        if (const auto last = state->lastRequestAt.find(item.site);
            last != state->lastRequestAt.end()) {
            const QDateTime turn = last->second.addMSecs(limits.requestSpacingSeconds * 1000 +
                                                         state->random.bounded(kMaxJitterMs));
            const qint64 wait = state->now().msecsTo(turn);
            if (wait > 0) {
                co_await state->delay(std::chrono::milliseconds(wait));
                check();
            }
        }
        progress({RadarActivityKind::reading, item.url, std::nullopt});

        reading = co_await readItem(state->fetcher, item, site);
        // Noted when the read ends, whatever its outcome, and before check() can throw, so a
        // cancelled run still spaces the next run's first request to this site.
        state->lastRequestAt[item.site] = state->now();
        check();
        if (reading.status == kOk) {
            state->blockedCount[item.site] = 0;
            co_await report(reading);
            check();
            ++reads;
            ++summary.read;
            progress({RadarActivityKind::ok, item.url, std::nullopt});
            continue;
        }
        co_await report(reading);
        check();
        progress({RadarActivityKind::failed, item.url, reading.status});
        ++summary.failed;
        if (reading.status == PriceFetchFailure::kBlocked) {
            const int blocked = ++state->blockedCount[item.site];
            // With a threshold of 3, the third refusal pauses the site. The local map defers its
            // remaining items in this run, and the store does so for later runs. The count
            // restarts at 0, so after the pause it again takes three refusals.
            if (blocked >= limits.breakerThreshold) {
                const QDateTime until = state->now().addSecs(limits.breakerPauseMinutes * 60);
                paused[item.site] = until;
                state->blockedCount[item.site] = 0;
                co_await state->store->setPausedUntil(item.site, until);
                check();
            }
        }
    }
    if (reads > 0)
        co_await state->store->addReads(reads);
    co_return summary;
}

// Takes its arguments by value because the coroutine may be suspended longer than the caller's
// objects live. Only PriceFetchFailure becomes a status; any other exception passes through and
// ends the run.
QCoro::Task<ReadingReport> RadarReadingEngine::readItem(std::shared_ptr<PricePageFetcher> fetcher,
                                                        ClaimItem item, RadarSite site)
{
    ReadingReport reading{item.watchId, item.claimToken, {}, {}, {}, {}, {}};
    try {
        const PageReading page = co_await fetcher->fetch(item.url, site);
        reading.price = page.rials(site.priceUnit);
        // Thrown to the handler just below, so a page without a usable price ends up like a failed
        // fetch: a status, with price, title and image left empty.
        if (!reading.price)
            throw PriceFetchFailure(PriceFetchFailure::kNotFound);
        reading.status = kOk;
        reading.inStock = page.available;
        reading.title = page.title;
        reading.imageUrl = page.imageUrl;
    } catch (const PriceFetchFailure& failed) {
        reading.status = failed.code();
    }
    co_return reading;
}

} // namespace orvane

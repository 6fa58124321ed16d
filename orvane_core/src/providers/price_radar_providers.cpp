/*
 * Assembles the price radar from two sides. The repository serves watches, suggestions, changes,
 * summary, settings, catalog, consent and monitor, each as an entry that is dropped when
 * unwatched. The reading engine combines that repository with a page fetcher and a device store to
 * do the reading on this device. Clock, transport and device store are entries of their own, so
 * any of them can be replaced without altering the engine.
 */
#include "price_radar/price_radar_providers.h"

#include "api/api_providers.h"
#include "foundation/foundation_providers.h"
#include "price_radar/network_page_transport.h"
#include "price_radar/price_page_fetcher.h"
#include "price_radar/price_radar_repository.h"
#include "price_radar/radar_actions.h"
#include "price_radar/radar_device_store.h"
#include "price_radar/radar_monitor_controller.h"
#include "price_radar/radar_reading_engine.h"

namespace orvane {

// The clock entry holds a pointer and the repository takes the object, so the pointer is
// dereferenced here and must not be null.
const Provider<std::shared_ptr<PriceRadarRepository>> priceRadarRepositoryProvider{[](Ref& ref) {
    return std::make_shared<PriceRadarRepository>(ref.watch(generalApiClientProvider),
                                                  *ref.watch(clockProvider));
}};

// The actions object is given the Ref and not a fixed repository; this builder watches nothing
// itself.
const Provider<std::shared_ptr<RadarActions>> priceRadarActionsProvider{
    [](Ref& ref) { return std::make_shared<RadarActions>(ref); }};

// This entry and the single-watch entries below are cached separately. After a watch changes,
// invalidating the list does not refresh an open detail, so both need invalidating.
const FutureProvider<std::vector<PriceWatch>> priceRadarWatchesProvider{
    [](Ref& ref) { return ref.watch(priceRadarRepositoryProvider)->listWatches(); },
    AutoDispose::yes};

// There is one entry per id, so two screens showing the same watch share one request, while
// another id sends its own.
const Family<QString, FutureProvider<PriceWatch>> priceRadarWatchProvider{
    [](Ref& ref, QString id) { return ref.watch(priceRadarRepositoryProvider)->getWatch(id); },
    AutoDispose::yes};

const FutureProvider<std::vector<RadarSuggestion>> priceRadarSuggestionsProvider{
    [](Ref& ref) { return ref.watch(priceRadarRepositoryProvider)->listSuggestions(); },
    AutoDispose::yes};

const FutureProvider<std::vector<RadarPriceChange>> priceRadarChangesProvider{
    [](Ref& ref) { return ref.watch(priceRadarRepositoryProvider)->listChanges(); },
    AutoDispose::yes};

const FutureProvider<RadarSummary> priceRadarSummaryProvider{
    [](Ref& ref) { return ref.watch(priceRadarRepositoryProvider)->summary(); }, AutoDispose::yes};

const FutureProvider<RadarSettings> priceRadarSettingsProvider{
    [](Ref& ref) { return ref.watch(priceRadarRepositoryProvider)->settings(); }, AutoDispose::yes};

const FutureProvider<RadarCatalog> priceRadarCatalogProvider{
    [](Ref& ref) { return ref.watch(priceRadarRepositoryProvider)->catalog(); }, AutoDispose::yes};

const FutureProvider<RadarConsentState> priceRadarConsentProvider{
    [](Ref& ref) { return ref.watch(priceRadarRepositoryProvider)->consent(); }, AutoDispose::yes};

// Holds what the repository's monitor() returns for one read. It is a different entry from the
// monitor controller at the end, so refreshing one does not refresh the other.
const FutureProvider<RadarMonitor> priceRadarMonitorProvider{
    [](Ref& ref) { return ref.watch(priceRadarRepositoryProvider)->monitor(); }, AutoDispose::yes};

// The result is typed as the PageTransport interface, which lets an override put another transport
// under the fetcher.
const Provider<std::shared_ptr<PageTransport>> priceRadarPageTransportProvider{
    [](Ref&) -> std::shared_ptr<PageTransport> {
        return std::make_shared<NetworkPageTransport>();
    }};

const Provider<std::shared_ptr<PricePageFetcher>> priceRadarFetcherProvider{[](Ref& ref) {
    return std::make_shared<PricePageFetcher>(ref.watch(priceRadarPageTransportProvider));
}};

const Provider<std::shared_ptr<RadarDeviceStore>> radarDeviceStoreProvider{
    [](Ref& ref) -> std::shared_ptr<RadarDeviceStore> {
        return std::make_shared<SharedPrefsRadarDeviceStore>(ref.watch(sharedPreferencesProvider),
                                                             *ref.watch(clockProvider));
    }};

// Read from the device store, not through the repository. The map is the result of one read, so
// later changes in the store need this entry invalidated before watchers see them.
const FutureProvider<std::map<QString, QDateTime>> radarPausedSitesProvider{
    [](Ref& ref) { return ref.watch(radarDeviceStoreProvider)->pausedUntil(); }, AutoDispose::yes};

const FutureProvider<QString> radarDeviceIdProvider{
    [](Ref& ref) { return ref.watch(radarDeviceStoreProvider)->deviceId(); }, AutoDispose::yes};

// Time reaches the engine as two functions, one for the current moment and one for waiting, both
// on the same clock. A replaced clock therefore governs timestamps and delays alike.
const Provider<std::shared_ptr<RadarReadingEngine>> radarReadingEngineProvider{[](Ref& ref) {
    // The lambdas copy only this raw pointer, so the clock must outlive the engine.
    Clock* clock = ref.watch(clockProvider);
    return std::make_shared<RadarReadingEngine>(
        ref.watch(priceRadarRepositoryProvider), ref.watch(priceRadarFetcherProvider),
        ref.watch(radarDeviceStoreProvider), [clock] { return clock->now(); },
        [clock](std::chrono::milliseconds delay) { return clock->sleep(delay); });
}};

// The entry holds the check itself and not its answer: whoever reads it must call it and await the
// result, and gets a fresh answer per call.
const Provider<std::function<QCoro::Task<bool>()>> radarMobileDataCheckProvider{
    [](Ref&) { return std::function<QCoro::Task<bool>()>(&isOnMobileData); }};

// Not disposed when unwatched, unlike the repository reads above, so the controller's state
// survives leaving the screen.
const NotifierProvider<RadarMonitorController> radarMonitorControllerProvider{};

} // namespace orvane

#pragma once

// The price radar: its client and data entries, the page reading equipment and this device's
// monitor.

#include "platform/providers/provider_entries.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace orvane {

class PriceRadarRepository;
class RadarActions;
class PageTransport;
class PricePageFetcher;
class RadarDeviceStore;
class RadarReadingEngine;
class RadarMonitorController;
struct PriceWatch;
struct RadarSuggestion;
struct RadarPriceChange;
struct RadarSummary;
struct RadarSettings;
struct RadarCatalog;
struct RadarConsentState;
struct RadarMonitor;

extern const Provider<std::shared_ptr<PriceRadarRepository>> priceRadarRepositoryProvider;
// Apply, dismiss and undo, each reloading what it made stale.
extern const Provider<std::shared_ptr<RadarActions>> priceRadarActionsProvider;

// Read afresh once nothing watches them; screens invalidate them after their writes.
extern const FutureProvider<std::vector<PriceWatch>> priceRadarWatchesProvider;
extern const Family<QString, FutureProvider<PriceWatch>> priceRadarWatchProvider;
extern const FutureProvider<std::vector<RadarSuggestion>> priceRadarSuggestionsProvider;
extern const FutureProvider<std::vector<RadarPriceChange>> priceRadarChangesProvider;
extern const FutureProvider<RadarSummary> priceRadarSummaryProvider;
extern const FutureProvider<RadarSettings> priceRadarSettingsProvider;
extern const FutureProvider<RadarCatalog> priceRadarCatalogProvider;
extern const FutureProvider<RadarConsentState> priceRadarConsentProvider;
extern const FutureProvider<RadarMonitor> priceRadarMonitorProvider;

// How outside pages are fetched: the network with the address rules; tests hand in their own.
extern const Provider<std::shared_ptr<PageTransport>> priceRadarPageTransportProvider;
extern const Provider<std::shared_ptr<PricePageFetcher>> priceRadarFetcherProvider;

extern const Provider<std::shared_ptr<RadarDeviceStore>> radarDeviceStoreProvider;
extern const FutureProvider<std::map<QString, QDateTime>> radarPausedSitesProvider;
// This device's id among those that read for the business.
extern const FutureProvider<QString> radarDeviceIdProvider;

// Rebuilt (its spacing and breaker memory emptied) when the client, fetcher or store is.
extern const Provider<std::shared_ptr<RadarReadingEngine>> radarReadingEngineProvider;

// Whether the device is on mobile data only: isOnMobileData (never, on this desktop); tests
// override it.
extern const Provider<std::function<QCoro::Task<bool>()>> radarMobileDataCheckProvider;

extern const NotifierProvider<RadarMonitorController> radarMonitorControllerProvider;

} // namespace orvane

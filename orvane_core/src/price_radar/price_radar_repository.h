#pragma once

#include "api/hub_api_client.h"
#include "price_radar/price_radar_exception.h"
#include "price_radar/price_radar_models.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

namespace orvane {

class Clock;

// The radar's requests under "/api/price-radar" of the general API. Stateless; every failure,
// an answer of the wrong shape included, reaches the caller as PriceRadarException. Ids go into
// paths as one encoded segment.
class PriceRadarRepository
{
public:
    // `clock` tells when an answer was read; it outlives the repository.
    PriceRadarRepository(std::shared_ptr<HubApiClient> client, const Clock& clock);

    // Only the first page of at most 100 watches.
    QCoro::Task<std::vector<PriceWatch>> listWatches() const;
    QCoro::Task<PriceWatch> getWatch(QString id) const;
    QCoro::Task<PriceWatch> createWatch(PriceWatchDraft draft) const;
    // `changes` is sent as it is (the update bodies of the detail page).
    QCoro::Task<PriceWatch> updateWatch(QString id, Json changes) const;
    QCoro::Task<> deleteWatch(QString id) const;
    QCoro::Task<ResolvedLink> resolveLink(QString url) const;
    QCoro::Task<std::vector<RadarSuggestion>> listSuggestions() const;
    QCoro::Task<RadarPriceChange> applySuggestion(QString id, bool force) const;
    QCoro::Task<> dismissSuggestion(QString id) const;
    QCoro::Task<std::vector<RadarPriceChange>> listChanges() const;
    QCoro::Task<RadarPriceChange> undoChange(QString id) const;
    QCoro::Task<RadarSettings> settings() const;
    QCoro::Task<RadarSettings> updateSettings(double minMarginPercent, double maxStepPercent,
                                              qint64 rounding) const;
    QCoro::Task<RadarSummary> summary() const;
    QCoro::Task<RadarCatalog> catalog() const;
    QCoro::Task<RadarConsentState> consent() const;
    QCoro::Task<RadarConsentState> acceptConsent(QString version) const;
    QCoro::Task<ClaimResult> claim(QString deviceId, QString platform,
                                   std::optional<QStringList> watchIds = std::nullopt) const;
    QCoro::Task<> report(QString deviceId, std::vector<ReadingReport> readings) const;
    QCoro::Task<RadarMonitor> monitor() const;
    QCoro::Task<> requestSite(QString siteName, std::optional<QString> url = std::nullopt,
                              std::optional<QString> note = std::nullopt) const;

private:
    std::shared_ptr<HubApiClient> m_client;
    const Clock* m_clock;
};

} // namespace orvane

#include "price_radar/radar_actions.h"

#include "price_radar/price_radar_repository.h"
#include "providers/price_radar_providers.h"

namespace orvane {

void RadarActions::afterSuggestion(Ref& ref, const QString& watchId)
{
    ref.invalidate(priceRadarSuggestionsProvider);
    ref.invalidate(priceRadarSummaryProvider);
    ref.invalidate(priceRadarWatchesProvider);
    ref.invalidate(priceRadarChangesProvider);
    ref.invalidate(priceRadarWatchProvider(watchId));
}

// Each copies the reference first: the awaited call may outlast this object.
QCoro::Task<RadarPriceChange> RadarActions::apply(RadarSuggestion suggestion, bool force)
{
    Ref ref = m_ref;
    const std::shared_ptr<PriceRadarRepository> repository = ref.read(priceRadarRepositoryProvider);
    RadarPriceChange change = co_await repository->applySuggestion(suggestion.id, force);
    afterSuggestion(ref, suggestion.priceWatchId);
    co_return change;
}

QCoro::Task<> RadarActions::dismiss(RadarSuggestion suggestion)
{
    Ref ref = m_ref;
    const std::shared_ptr<PriceRadarRepository> repository = ref.read(priceRadarRepositoryProvider);
    co_await repository->dismissSuggestion(suggestion.id);
    afterSuggestion(ref, suggestion.priceWatchId);
}

QCoro::Task<RadarPriceChange> RadarActions::undo(QString changeId)
{
    Ref ref = m_ref;
    const std::shared_ptr<PriceRadarRepository> repository = ref.read(priceRadarRepositoryProvider);
    RadarPriceChange change = co_await repository->undoChange(changeId);
    ref.invalidate(priceRadarChangesProvider);
    ref.invalidate(priceRadarSummaryProvider);
    co_return change;
}

} // namespace orvane

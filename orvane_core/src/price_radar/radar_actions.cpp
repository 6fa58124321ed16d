/*
 * Runs the radar screens' requests as coroutines and then drops the cached provider values that
 * the answer has outdated. Each action copies the Ref, reads the repository it needs from it,
 * awaits the request and, if it changed something other screens show, invalidates the matching
 * providers. Invalidation stands after the await, so an exception skips it and the cached values
 * stay. Suggestions and watches each have a shared helper for this; lookups such as checkLink and
 * findProducts invalidate nothing.
 */
#include "price_radar/radar_actions.h"

#include "catalog/catalog_providers.h"
#include "catalog/product_repository.h"
#include "price_radar/price_page_fetcher.h"
#include "price_radar/price_radar_providers.h"
#include "price_radar/price_radar_repository.h"
#include "price_radar/radar_monitor_controller.h"

namespace orvane {

// Shared end of apply and dismiss. The id selects the provider entry of the one watch the
// suggestion belongs to, so the entries of other watches stay cached.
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
    // The suggestion is taken by value and lives in the coroutine's frame, so its priceWatchId can
    // still be read after the await. The shared pointer likewise keeps the repository alive until
    // the request ends.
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

// Shared end of create, update and remove. Suggestions and the summary go along with the list
// because they are derived from the watches. A single watch's entry is left out here; update
// invalidates it itself.
void RadarActions::afterWatches(Ref& ref)
{
    ref.invalidate(priceRadarWatchesProvider);
    ref.invalidate(priceRadarSuggestionsProvider);
    ref.invalidate(priceRadarSummaryProvider);
}

QCoro::Task<PriceWatch> RadarActions::create(PriceWatchDraft draft)
{
    Ref ref = m_ref;
    const std::shared_ptr<PriceRadarRepository> repository = ref.read(priceRadarRepositoryProvider);
    PriceWatch watch = co_await repository->createWatch(std::move(draft));
    afterWatches(ref);
    co_return watch;
}

QCoro::Task<PriceWatch> RadarActions::update(QString watchId, Json changes)
{
    Ref ref = m_ref;
    const std::shared_ptr<PriceRadarRepository> repository = ref.read(priceRadarRepositoryProvider);
    // Only the changes are moved. watchId is passed as it is, because the invalidation after the
    // await still needs it.
    PriceWatch watch = co_await repository->updateWatch(watchId, std::move(changes));
    ref.invalidate(priceRadarWatchProvider(watchId));
    afterWatches(ref);
    co_return watch;
}

QCoro::Task<> RadarActions::remove(QString watchId)
{
    Ref ref = m_ref;
    const std::shared_ptr<PriceRadarRepository> repository = ref.read(priceRadarRepositoryProvider);
    co_await repository->deleteWatch(watchId);
    // The watch's own entry goes with its page.
    afterWatches(ref);
}

// Two awaits in a fixed order: the server's answer supplies both the address and the site
// description that the fetcher needs. Nothing is saved; the result is only a preview, and a
// failure of either step leaves the coroutine as its exception.
QCoro::Task<LinkPreview> RadarActions::checkLink(QString url)
{
    Ref ref = m_ref;
    const std::shared_ptr<PriceRadarRepository> repository = ref.read(priceRadarRepositoryProvider);
    const std::shared_ptr<PricePageFetcher> fetcher = ref.read(priceRadarFetcherProvider);
    const ResolvedLink link = co_await repository->resolveLink(url);
    // Reads link.key, the address the server answered with, and not the text the user entered. The
    // preview carries the same address.
    const PageReading reading = co_await fetcher->fetch(link.key, link.site);
    LinkPreview preview;
    preview.url = link.key;
    preview.siteName = link.site.name;
    preview.title = reading.title;
    preview.imageUrl = reading.imageUrl;
    // The site's price unit decides how the number on the page converts to rials. When no amount
    // comes out the price is 0, so a 0 in the preview means "no price read" and not a free
    // product.
    preview.price = reading.rials(link.site.priceUnit).value_or(0);
    preview.inStock = reading.available;
    co_return preview;
}

QCoro::Task<Product> RadarActions::product(qint64 id)
{
    Ref ref = m_ref;
    const std::shared_ptr<ProductRepository> products = ref.read(productRepositoryProvider);
    co_return co_await products->getProduct(id);
}

QCoro::Task<std::vector<Product>> RadarActions::findProducts(QString text)
{
    Ref ref = m_ref;
    const std::shared_ptr<ProductRepository> products = ref.read(productRepositoryProvider);
    ProductListQuery query;
    const QString trimmed = text.trimmed();
    // Text of spaces alone counts as empty: q stays unset and the list is not filtered.
    if (!trimmed.isEmpty())
        query.q = trimmed;
    ProductPage page = co_await products->listProducts(query);
    // page.data is a member, so without std::move the co_return would copy the whole vector.
    co_return std::move(page.data);
}

// Asks the repository directly and not priceRadarConsentProvider, so each call makes its own
// request.
QCoro::Task<RadarConsentState> RadarActions::consent()
{
    Ref ref = m_ref;
    const std::shared_ptr<PriceRadarRepository> repository = ref.read(priceRadarRepositoryProvider);
    co_return co_await repository->consent();
}

QCoro::Task<> RadarActions::acceptTerms(QString version)
{
    Ref ref = m_ref;
    const std::shared_ptr<PriceRadarRepository> repository = ref.read(priceRadarRepositoryProvider);
    co_await repository->acceptConsent(version);
    // The cached consent is dropped before the monitor is told, so a read through this provider
    // from then on does not get the state from before the acceptance. If the request throws,
    // neither step runs and the monitor is not told.
    ref.invalidate(priceRadarConsentProvider);
    ref.read(radarMonitorControllerProvider.notifier()).consentAccepted();
}

QCoro::Task<RadarSettings> RadarActions::saveSettings(RadarSettings settings)
{
    Ref ref = m_ref;
    const std::shared_ptr<PriceRadarRepository> repository = ref.read(priceRadarRepositoryProvider);
    // The caller gets the settings as the server returned them, so a form should show this result
    // and not the values it sent.
    RadarSettings saved = co_await repository->updateSettings(
        settings.minMarginPercent, settings.maxStepPercent, settings.rounding);
    ref.invalidate(priceRadarSettingsProvider);
    co_return saved;
}

QCoro::Task<> RadarActions::requestSite(QString siteName, std::optional<QString> url,
                                        std::optional<QString> note)
{
    Ref ref = m_ref;
    const std::shared_ptr<PriceRadarRepository> repository = ref.read(priceRadarRepositoryProvider);
    co_await repository->requestSite(siteName, url, note);
}

} // namespace orvane

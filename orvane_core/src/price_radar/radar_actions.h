#pragma once

// The one place through which the radar screens act on suggestions and price changes, and which
// reloads what each action makes stale. Each call awaits the server first; a failure reaches the
// caller as PriceRadarException and nothing is reloaded.

#include "catalog/models/product.h"
#include "platform/providers/providers.h"
#include "price_radar/price_radar_models.h"

#include <QCoro/QCoroTask>

namespace orvane {

class RadarActions
{
public:
    explicit RadarActions(Ref ref) : m_ref(std::move(ref)) {}

    // Forced only when the user confirmed an unusual source price.
    QCoro::Task<RadarPriceChange> apply(RadarSuggestion suggestion, bool force);
    QCoro::Task<> dismiss(RadarSuggestion suggestion);
    QCoro::Task<RadarPriceChange> undo(QString changeId);

    // Watches.
    QCoro::Task<PriceWatch> create(PriceWatchDraft draft);
    QCoro::Task<PriceWatch> update(QString watchId, Json changes);
    QCoro::Task<> remove(QString watchId);
    // Resolves the address on the server and reads the page on this device; a refusal arrives
    // as PriceRadarException, a page that does not read as PriceFetchFailure.
    QCoro::Task<LinkPreview> checkLink(QString url);

    // The catalog's products, for choosing the one watched: one product, and the first page of
    // a search (all products for an empty text).
    QCoro::Task<Product> product(qint64 id);
    QCoro::Task<std::vector<Product>> findProducts(QString text);

    // Terms, settings and site requests.
    QCoro::Task<RadarConsentState> consent();
    // Also lets the monitor start the run the terms held back.
    QCoro::Task<> acceptTerms(QString version);
    QCoro::Task<RadarSettings> saveSettings(RadarSettings settings);
    QCoro::Task<> requestSite(QString siteName, std::optional<QString> url,
                              std::optional<QString> note);

private:
    static void afterSuggestion(Ref& ref, const QString& watchId);
    static void afterWatches(Ref& ref);

    Ref m_ref;
};

} // namespace orvane

#pragma once

// The one place through which the radar screens act on suggestions and price changes, and which
// reloads what each action makes stale. Each call awaits the server first; a failure reaches the
// caller as PriceRadarException and nothing is reloaded.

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

private:
    static void afterSuggestion(Ref& ref, const QString& watchId);

    Ref m_ref;
};

} // namespace orvane

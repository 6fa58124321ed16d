#pragma once

// The radar page's watches, painted: a card per watch with the product and its status, the source
// and the rule, and the market price with the gap pill and the mark of a pending suggestion. On
// expanded windows a row of aligned columns instead: product, market price, gap, status and the
// mark. Only the rows in view are painted.

#include "formatting/money_format.h"
#include "price_radar/price_radar_models.h"
#include "widgets/records_row_delegate.h"

#include <functional>

namespace orvane {

class WatchRowDelegate : public RecordsRowDelegate<PriceWatch>
{
public:
    // The row's texts, for tests and screen readers; an empty text for what is not shown.
    static constexpr int kDetailsRole = kFirstOwnRole;
    static constexpr int kStatusRole = kFirstOwnRole + 1;
    static constexpr int kGapRole = kFirstOwnRole + 2;
    static constexpr int kPriceRole = kFirstOwnRole + 3;

    // "radar-watch-<id>".
    static QString key(const QString& id) { return QStringLiteral("radar-watch-") + id; }
    static inline const QString kPausedSuffix = QStringLiteral(" · متوقف");
    static inline const QString kHasSuggestionText = QStringLiteral("پیشنهاد قیمت دارد");
    // The keys of a row's parts (PagedListView::kPartKeysRole): its details line always, the gap
    // pill and the suggestion's mark when shown.
    static inline const QString kDetailsKey = QStringLiteral("radar-watch-details");
    static inline const QString kGapKey = QStringLiteral("radar-gap-pill");
    static inline const QString kSuggestionKey = QStringLiteral("radar-watch-has-suggestion");

    // The source, the rule in `money`'s unit and " · متوقف" for a paused watch.
    static QString detailsText(const PriceWatch& watch, const MoneyFormatter& money);
    static Model* makeModel(std::function<MoneyFormatter()> money, QObject* parent);

    // The delegate that paints the rows of `rows`.
    static WatchRowDelegate* make(const Model& rows, std::function<MoneyFormatter()> money,
                                  QObject* parent = nullptr);

protected:
    using RecordsRowDelegate::RecordsRowDelegate;
};

} // namespace orvane

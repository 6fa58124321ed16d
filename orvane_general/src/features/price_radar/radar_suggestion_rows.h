#pragma once

// The radar's pending suggestions, painted: a card per suggestion with the product, the source's,
// the current and the suggested price, the margin and the adjustments, and its two buttons, apply
// and dismiss. Only the cards in view are painted; no card is a widget. A click on a button, Enter
// on the keyboard's card (apply) or its menu (the menu key or a right click: apply or dismiss) act
// on it. A card is busy from the start of its apply or dismiss; only a failure while the list is
// shown clears it, as a success reloads the suggestions without the card.

#include "platform/providers/providers.h"
#include "price_radar/price_radar_models.h"
#include "widgets/records_row_delegate.h"

#include <QCoro/QCoroTask>
#include <QSet>

#include <functional>
#include <vector>

namespace orvane {

using SuggestionRowsModel = PagedRowsModel<RadarSuggestion>;

class SuggestionRowDelegate : public RecordsRowDelegate<RadarSuggestion>
{
public:
    static inline const QString kApplyButton = QStringLiteral("apply");
    static inline const QString kDismissButton = QStringLiteral("dismiss");
    // kMenuButton is not drawn: the menu key and a right click open the card's menu by its name.

    // The delegate that paints the rows of `rows`; `busy` tells whether a card's buttons are
    // locked.
    static SuggestionRowDelegate* make(const SuggestionRowsModel& rows,
                                       std::function<bool(const QString& id)> busy,
                                       QObject* parent = nullptr);

protected:
    using RecordsRowDelegate::RecordsRowDelegate;
};

class SuggestionList : public PagedListView
{
    Q_OBJECT

public:
    static inline const QString kListKey = QStringLiteral("radar-suggestion-list");
    static QString key(const QString& id) { return QStringLiteral("radar-suggestion-") + id; }
    // The keys of a card's parts (PagedListView::kPartKeysRole): its two buttons always, the
    // outlier's mark when shown.
    static QString applyKey(const QString& id) { return QStringLiteral("radar-apply-") + id; }
    static QString dismissKey(const QString& id) { return QStringLiteral("radar-dismiss-") + id; }
    static inline const QString kOutlierKey = QStringLiteral("radar-suggestion-outlier");
    static inline const QString kConfirmOutlierKey = QStringLiteral("radar-confirm-outlier");
    static inline const QString kMenuKey = QStringLiteral("radar-suggestion-menu");
    static inline const QString kApplyText = QStringLiteral("اعمال قیمت");
    static inline const QString kDismissText = QStringLiteral("نادیده بگیر");
    static inline const QString kUndoText = QStringLiteral("بازگردانی");
    static inline const QString kUndoneText = QStringLiteral("قیمت قبلی برگردانده شد.");
    static inline const QString kOutlierTooltip = QStringLiteral("قیمت منبع غیرعادی است");

    // What a card says, for tests and screen readers, besides its product (Qt::DisplayRole).
    // The three prices with their units, source first.
    static constexpr int kPricesRole = PagedListView::kFirstFreeRole;
    // The margin's line, or an empty text.
    static constexpr int kMarginRole = PagedListView::kFirstFreeRole + 1;
    // The known adjustments' lines, as a QStringList.
    static constexpr int kAdjustmentsRole = PagedListView::kFirstFreeRole + 2;
    // The suggested price's colour.
    static constexpr int kSuggestedColorRole = PagedListView::kFirstFreeRole + 3;
    static constexpr int kBusyRole = PagedListView::kFirstFreeRole + 4;

    // `onChanged` runs after a successful apply or dismiss, while the list is still shown.
    explicit SuggestionList(ProviderContainer& container, std::function<void()> onChanged = {},
                            QWidget* parent = nullptr);

    void setSuggestions(const std::vector<RadarSuggestion>& suggestions);
    bool busy(const QString& id) const { return m_busy.contains(id); }

private:
    void act(const QModelIndex& index, const QString& button, const QRect& anchor);
    QCoro::Task<> apply(RadarSuggestion suggestion);
    QCoro::Task<> dismiss(RadarSuggestion suggestion);
    void setBusy(const QString& id, bool busy);

    ProviderContainer& m_container;
    std::function<void()> m_onChanged;
    SuggestionRowsModel* m_rows = nullptr;
    QSet<QString> m_busy;
};

// Undoes a price change and says so in `host`'s snack bar; a refusal shows its message.
QCoro::Task<> undoRadarChange(ProviderContainer& container, QObject* host, QString changeId);

} // namespace orvane

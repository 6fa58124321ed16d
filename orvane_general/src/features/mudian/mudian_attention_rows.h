#pragma once

// The overview's invoices needing attention, painted: a card per invoice with its title and
// status pill, the server's message and fix, and the days left in the error colour when few.
// Only the cards in view are painted, and each is measured once for the list's width.

#include "mudian/models/mudian_settings.h"
#include "widgets/records_row_delegate.h"

namespace orvane {

using AttentionRowsModel = PagedRowsModel<MudianAttentionItem>;

class AttentionRowDelegate : public RecordsRowDelegate<MudianAttentionItem>
{
public:
    // The card's texts, for tests and screen readers; an empty text for a line not shown.
    static constexpr int kTitleRole = kFirstOwnRole;
    static constexpr int kMessageRole = kFirstOwnRole + 1;
    static constexpr int kFixRole = kFirstOwnRole + 2;
    static constexpr int kDaysRole = kFirstOwnRole + 3;
    // Whether the days left are few enough for the error colour.
    static constexpr int kUrgentRole = kFirstOwnRole + 4;
    static constexpr int kInvoiceIdRole = kFirstOwnRole + 5;
    static constexpr int kStatusRole = kFirstOwnRole + 6;

    // "mudian-attention-<invoice id>".
    static QString key(qint64 invoiceId);
    // The key of the days-left line among a card's parts (PagedListView::kPartKeysRole).
    static inline const QString kDaysKey = QStringLiteral("mudian-attention-days");
    static inline const QString kLastDayText = QStringLiteral("امروز آخرین مهلت است.");
    static QString titleText(const MudianAttentionItem& item);
    static QString daysLeftText(qint64 daysLeft);
    // Two days or fewer are shown in the error colour.
    static bool daysLeftUrgent(qint64 daysLeft) { return daysLeft <= 2; }
    // "چه کار کنم؟ …", or an empty text for no fix.
    static QString fixText(const MudianAttentionItem& item);

    static AttentionRowsModel* makeModel(QObject* parent);

    // The delegate that paints the rows of `rows`.
    static AttentionRowDelegate* make(const AttentionRowsModel& rows, QObject* parent = nullptr);

protected:
    using RecordsRowDelegate::RecordsRowDelegate;
};

} // namespace orvane

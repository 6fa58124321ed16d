#pragma once

// Records painted as plain cards (a title, a detail line with a status pill, the amount at the
// end), for the read-only lists of a record's page: a screen says only how a record reads (its
// RecordFace), and the rows sit in the paged list of the kit.

#include "api/paged_items.h"
#include "formatting/money_format.h"
#include "theme/orvane_theme.h"
#include "widgets/kit/paged_records.h"
#include "widgets/paged_list_view.h"
#include "widgets/row_painting.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <QPointer>

#include <functional>
#include <memory>

namespace orvane {

// What a record's card shows.
struct RecordFace
{
    QString title;
    TextRole titleRole = TextRole::titleMedium;
    QString detail;
    QString pill;
    QColor pillInk;
    qint64 amount = 0;
};

// Paints the cards from the model's roles, so any record type can use it.
class RecordRowDelegate final : public PagedRowDelegate
{
    Q_OBJECT

public:
    static constexpr int kTitleRole = PagedListView::kFirstFreeRole;
    static constexpr int kTitleTextRole = PagedListView::kFirstFreeRole + 1; // a TextRole
    static constexpr int kDetailRole = PagedListView::kFirstFreeRole + 2;
    static constexpr int kPillRole = PagedListView::kFirstFreeRole + 3;
    static constexpr int kPillInkRole = PagedListView::kFirstFreeRole + 4;
    static constexpr int kAmountRole = PagedListView::kFirstFreeRole + 5; // rials, qint64

    // A face's value for `role`; `money` reads the amount for the accessible text.
    static QVariant data(const RecordFace& face, int role, const MoneyFormatter& money);

    using PagedRowDelegate::PagedRowDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

protected:
    QSize measureRow(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

MoneyFormatter recordRowsMoney(const QWidget* list);
QWidget* recordRowsEmptyView(const QString& icon, const QString& text);

// A list of records of one type whose rows are RecordRowDelegate's cards; `face` says how a
// record reads, `key` its row's automation key. Further pages come on request (setup.showMore).
template<typename Item>
PagedRecords<Item>*
makeRecordRows(const PagedRecordsSetup& setup, const QString& emptyIcon, const QString& emptyText,
               std::function<QString(const Item&)> key, std::function<RecordFace(const Item&)> face,
               QWidget* parent = nullptr)
{
    auto anchor = std::make_shared<QPointer<QWidget>>();
    auto* model = new PagedRowsModel<Item>(
        std::move(key), [anchor, face = std::move(face)](const Item& item, int role) {
            return RecordRowDelegate::data(face(item), role, recordRowsMoney(anchor->data()));
        });
    auto* rows = new PagedRecords<Item>(setup, model, new RecordRowDelegate, parent);
    *anchor = rows;
    rows->setEmptyView(recordRowsEmptyView(emptyIcon, emptyText));
    return rows;
}

} // namespace orvane

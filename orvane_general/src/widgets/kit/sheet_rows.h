#pragma once

// A sheet holding one record's paged history (a product's stock movements, its purchases) as
// painted rows: the title, then the kit's paged records (a spinner while page 1 loads, its error
// as a button that asks for it again, the empty text, the rows and "show more", a failed page's
// message as its retry), all in one column that scrolls. A row is a card with the record's title
// over its wrapped subtitle at the start and its figures stacked at the end. A sheet says only its
// keys, texts and how a record reads.

#include "platform/providers/providers.h"
#include "theme/orvane_theme.h"
#include "widgets/kit/paged_records.h"
#include "widgets/paged_list_view.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QMetaType>
#include <QString>
#include <QWidget>

#include <functional>
#include <variant>
#include <vector>

namespace orvane {

// The automation keys of a sheet's parts.
struct PagedSheetKeys
{
    QString list; // the scroll area, when the sheet names it
    QString title;
    QString loading;
    QString empty;
    QString retry;
    QString more;
};

// The keys of a sheet named `name`: its scrolling column is `name`, its parts `name-title`,
// `name-loading`, `name-empty`, `name-retry` and `name-more`.
PagedSheetKeys sheetKeys(const QString& name);

// A figure at the end of a row: its text in the theme's font of `role`, in `ink` (the muted ink
// when none).
struct SheetFigure
{
    QString text;
    TextRole role = TextRole::bodySmall;
    bool bold = false;
    QColor ink;
    // Signs and digits read left to right whatever the sheet's direction.
    bool leftToRight = false;
};

// What a record's row shows.
struct SheetRowFace
{
    QString title;
    QString subtitle;
    std::vector<SheetFigure> figures;
};

class SheetRowDelegate final : public PagedRowDelegate
{
    Q_OBJECT

public:
    // The row's SheetRowFace.
    static constexpr int kFaceRole = PagedListView::kFirstFreeRole;

    // A face's value for `role`: the face itself, the title, and everything it says read out.
    static QVariant data(const SheetRowFace& face, int role);

    using PagedRowDelegate::PagedRowDelegate;

    // Whether a row opens something: only then does it answer the pointer's hover.
    void setRowsOpen(bool open) { m_rowsOpen = open; }
    bool measuresByWidth() const override { return true; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

protected:
    QSize measureRow(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    bool m_rowsOpen = false;
};

class PagedSheetRows : public QWidget
{
    Q_OBJECT

public:
    // `keys.list` names the scrolling column; the rows come from `model`.
    PagedSheetRows(const PagedSheetKeys& keys, const QString& title, const QString& emptyText,
                   QAbstractItemModel* model, QWidget* parent = nullptr);

    // `reload` asks for page 1 again (the retry of a failed first page); `loadMore` for the next
    // page, `retry` after a failed one.
    void setLoads(std::function<QCoro::Task<>()> reload,
                  std::function<QCoro::Task<>(bool retry)> loadMore);
    // A click or Enter on a row opens its record.
    void setOpen(std::function<void(int row)> open);
    // Paints every row again, measured afresh (a new currency unit).
    void repaintRows();

    // Page 1, or a further page asked for, is on its way.
    bool isLoading() const { return m_loadingFirst || m_loadingMore; }
    PagedListView* list() const;

protected:
    void showLoading();
    void showError(const QString& message);
    // The model holds `count` records now; `startedOver` when they are not the rows shown before
    // with more after them.
    void showRows(int count, bool hasMore, bool loadMoreFailed, const QString& failure,
                  bool startedOver);

private:
    class Records;

    void loadMore(bool retry);
    QCoro::Task<> settle(QCoro::Task<> work, bool further);

    PagedSheetKeys m_keys;
    Records* m_records = nullptr;
    SheetRowDelegate* m_delegate = nullptr;
    std::function<QCoro::Task<>()> m_reload;
    std::function<QCoro::Task<>(bool)> m_loadMore;
    bool m_loadingFirst = true;
    bool m_loadingMore = false;
};

// A sheet's records of one type; `key` gives a row's automation key, `face` how it reads.
template<typename Item> class SheetRecords final : public PagedSheetRows
{
public:
    SheetRecords(const PagedSheetKeys& keys, const QString& title, const QString& emptyText,
                 std::function<QString(const Item&)> key,
                 std::function<SheetRowFace(const Item&)> face, QWidget* parent = nullptr)
        : PagedSheetRows(
              keys, title, emptyText,
              new PagedRowsModel<Item>(std::move(key),
                                       [face = std::move(face)](const Item& item, int role) {
                                           return SheetRowDelegate::data(face(item), role);
                                       }),
              parent),
          m_model(static_cast<PagedRowsModel<Item>*>(list()->model()))
    {
    }

    // Shows the loading, error ({message}) and loaded ({items, hasMore, loadMoreFailed,
    // loadMoreError}) faces of the paged controller behind `entry`, whose loads it asks for.
    template<typename Entry> Subscription follow(ProviderContainer& container, const Entry& entry)
    {
        auto* controller = &container.read(entry.notifier());
        setLoads([controller] { return controller->load(); },
                 [controller](bool retry) { return controller->loadMore(retry); });
        return container.listen(
            entry, [this](const auto&, const auto& state) { std::visit(Shown{this}, state); },
            FireImmediately::yes);
    }

    const Item& item(int row) const { return m_model->item(row); }

private:
    struct Shown
    {
        SheetRecords* sheet;
        template<typename Face> void operator()(const Face& face) const
        {
            if constexpr (requires { face.items; }) {
                const bool startedOver = sheet->m_model->setItems(face.items);
                sheet->showRows(int(face.items.size()), face.hasMore, face.loadMoreFailed,
                                face.loadMoreError, startedOver);
            } else if constexpr (requires { face.message; }) {
                sheet->showError(face.message);
            } else {
                sheet->showLoading();
            }
        }
    };

    PagedRowsModel<Item>* m_model;
};

} // namespace orvane

Q_DECLARE_METATYPE(orvane::SheetRowFace)

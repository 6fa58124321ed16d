#pragma once

// What the delegates of one record type's rows keep alike, said once: the rows they read, the
// roles most rows give, their icons made once, the names of the buttons they draw, the columns of
// their table rows and the button the menu key presses. A delegate whose rows stay cards paints
// only its cards.

#include "widgets/paged_list_view.h"
#include "widgets/row_columns.h"
#include "widgets/row_painting.h"

#include <QString>

#include <utility>
#include <vector>

namespace orvane {

template<typename Item> class RecordsRowDelegate : public CardOrTableRowDelegate
{
public:
    using Model = PagedRowsModel<Item>;

    // The line under a row's title and the location a row opens, for tests and screen readers
    // (an empty text where the row shows no such line or opens nothing); a delegate's own roles
    // start at kFirstOwnRole.
    static constexpr int kSubtitleRole = PagedListView::kFirstFreeRole;
    static constexpr int kRouteRole = PagedListView::kFirstFreeRole + 1;
    static constexpr int kFirstOwnRole = PagedListView::kFirstFreeRole + 2;

    static inline const QString kEditButton = QStringLiteral("edit");
    static inline const QString kDeleteButton = QStringLiteral("delete");
    // The row's menu: the right click and the menu key open it where the row is, whether the
    // row draws the button or not.
    static inline const QString kMenuButton = QStringLiteral("menu");

    QString menuButton() const override { return m_menuButton; }
    std::vector<RowColumn> columns() const override { return m_columns; }

protected:
    // Without columns the rows stay cards at every width; without a menu button the menu key
    // presses nothing.
    RecordsRowDelegate(const Model& rows, QObject* parent, std::vector<RowColumn> columns = {},
                       QString menuButton = {})
        : CardOrTableRowDelegate(parent), m_rows(rows), m_columns(std::move(columns)),
          m_menuButton(std::move(menuButton))
    {
    }

    const Item& record(const QModelIndex& index) const { return m_rows.item(index.row()); }

    // Without columns no row is a table row.
    void paintTable(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                    const std::vector<QRect>&) const override
    {
        paintCard(painter, option, index);
    }

    const Model& m_rows;
    RowIcons m_icons;

private:
    std::vector<RowColumn> m_columns;
    QString m_menuButton;
};

} // namespace orvane

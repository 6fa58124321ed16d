#pragma once

// A long list that builds only the rows in view: a list view over a model of the list's
// records, each row painted by the screen's delegate, with the paged list's footer scrolled in
// after the last row. It asks for the next page when scrolled near the end, and tells when a row
// is chosen (a click, Enter or Space) or one of the buttons a delegate draws on a row is pressed
// (a click, or a right click or the menu key for the row's menu). Rows carry their automation key
// in `kKeyRole`. A row's menu opens at the pointer after a right click, under the row's menu
// button otherwise (popupRowMenu).
// A delegate that gives columns has its rows shown as table rows from the expanded width up, under
// a header of the columns' titles; a click on a table row always chooses it.
// A view that fits its rows is as tall as they are and scrolls with the page it sits in.
// A list with a search field above it is reached from the field by Down or Enter, and left back
// to it by Up on the first row.

#include "widgets/row_columns.h"

#include "api/paged_items.h"

#include <QAbstractListModel>
#include <QColor>
#include <QListView>
#include <QMetaObject>
#include <QPointer>
#include <QRect>
#include <QStyledItemDelegate>

class QLineEdit;
class QMenu;
class QScrollArea;

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace orvane {

// A delegate whose rows may carry buttons of their own, drawn by paint() and found by the view.
class PagedRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    struct RowButton
    {
        QString name;    // what the view reports when it is pressed
        QRect rect;      // inside the row
        QString tooltip; // also its accessible name
    };

    using QStyledItemDelegate::QStyledItemDelegate;

    // The row's size as measureRow() gave it the first time it was asked: every layout (each
    // further page of a long list) asks every row for its size, and only a row that changed, or
    // a new look of the list (or width, for rows that measuresByWidth()), is measured again.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Every row is measured again on its next layout.
    void forgetRowSizes() const;
    // How many times a row was measured, for tests and benchmarks.
    int measuredRows() const { return m_measured; }
    // Whether a row's height depends on the width it is laid out in (wrapped text): the rows are
    // measured again for each new width. Others keep their heights whatever the width.
    virtual bool measuresByWidth() const { return false; }

    // The buttons drawn on the row at `option.rect`, by name.
    virtual std::vector<RowButton> buttons(const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const;
    // The button offered by the menu key on a focused row; empty for none.
    virtual QString menuButton() const { return {}; }
    // The columns of the table rows; none for a list that keeps its cards at every width.
    virtual std::vector<RowColumn> columns() const { return {}; }
    // Whether the rows are shown as table rows; the view sets it. A flag, not a look-up of the
    // view: every layout asks every row of a long list for its height.
    bool tableRows() const { return m_tableRows; }
    void setTableRows(bool table);

    // Shows a button's tooltip, or the row's own.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The button under `point` on the row, or none.
    std::optional<RowButton> buttonAt(const QStyleOptionViewItem& option, const QModelIndex& index,
                                      QPoint point) const;

    // A box laid out from the start (or the end) edge of `area`, mirrored for right to left.
    static QRect boxFromStart(const QRect& area, Qt::LayoutDirection direction, int offset,
                              int width, int top, int height);
    static QRect boxFromEnd(const QRect& area, Qt::LayoutDirection direction, int offset, int width,
                            int top, int height);
    // `color` at `alpha` opacity (the theme's faded(), for the delegates' own painting).
    static QColor faded(QColor color, qreal alpha);

protected:
    // The row's size, measured afresh. A width equal to the option's follows the list's width.
    virtual QSize measureRow(const QStyleOptionViewItem& option, const QModelIndex& index) const;

private:
    void follow(const QAbstractItemModel* model) const;
    void forgetRows(int first, int last) const;

    bool m_tableRows = false;
    struct Measured
    {
        int height = -1; // not measured yet
        int width = 0;
        bool followsWidth = false;
    };
    // By row, for one model (and width, for rows measured by width).
    mutable std::vector<Measured> m_sizes;
    mutable int m_sizesWidth = -1;
    mutable const QAbstractItemModel* m_sizesModel = nullptr;
    mutable std::vector<QMetaObject::Connection> m_follows;
    mutable int m_measured = 0;
};

// A delegate whose rows are cards on narrow windows and table rows from the expanded width up,
// each look painted by its own function. A table row comes with its look under it (paintTableRow)
// and the cells of the delegate's columns.
class CardOrTableRowDelegate : public PagedRowDelegate
{
    Q_OBJECT

public:
    using PagedRowDelegate::PagedRowDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const final;

protected:
    virtual void paintCard(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const = 0;
    virtual void paintTable(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index, const std::vector<QRect>& cells) const = 0;
};

class PagedListView : public QListView
{
    Q_OBJECT

public:
    // The row's key for automation, e.g. "product-row-12".
    static constexpr int kKeyRole = Qt::UserRole + 1;
    // The keys of the parts drawn on the row (a badge, a button), as a QStringList.
    static constexpr int kPartKeysRole = Qt::UserRole + 2;
    // Roles of a screen's own start here.
    static constexpr int kFirstFreeRole = Qt::UserRole + 16;

    explicit PagedListView(QWidget* parent = nullptr);

    // Placed after the last row and scrolled with the rows; the view follows its size.
    void setFooter(QWidget* footer);
    QWidget* footer() const { return m_footer; }
    // Space below the footer (or the last row).
    void setBottomPadding(int padding);
    // Whether a click on a row chooses it (Enter and Space always do).
    void setChoosesOnClick(bool chooses) { m_choosesOnClick = chooses; }
    // nearEnd() is emitted on every scroll that ends closer than this to the end.
    void setLoadMoreDistance(int distance) { m_loadMoreDistance = distance; }
    // Whether the view is as tall as its rows, its footer and padding, inside a page that
    // scrolls: it has no bar of its own, the wheel scrolls the page, the keyboard's row is
    // kept in the page's view and Page Up and Page Down move by that view.
    void setFitsRows(bool fits);
    bool fitsRows() const { return m_fitsRows; }

    // Rows measured by the list's width are laid out only once its layout has given it one.
    void doItemsLayout() override;

    // The row whose key is `key`, or an invalid index.
    QModelIndex indexOfKey(const QString& key) const;
    // The rectangle of the named button of the row, in viewport coordinates; empty if none.
    QRect buttonRect(const QModelIndex& index, const QString& name) const;
    // The button under the pointer, for the delegate's hover look.
    const QPersistentModelIndex& hoveredButtonRow() const { return m_hoveredRow; }
    const QString& hoveredButton() const { return m_hoveredButton; }
    // Whether the current row shows the focus ring: the focus came by the keyboard.
    bool showsFocusRing() const { return hasFocus() && m_keyboardFocus; }
    // Whether the rows are shown as table rows under the header, for the delegate's painting.
    bool showsTable() const { return m_table; }
    // The header over the table rows; null until the view first shows a table.
    RowColumnsHeader* header() const { return m_header; }
    // The option a delegate paints the row with, for tests and for placing pop-ups.
    QStyleOptionViewItem rowOption(const QModelIndex& index) const;
    // Opens a row's menu where buttonPressed's anchor says: at the pointer for a right click
    // (an anchor of no size, at the pointer), else under the anchor with their start edges
    // aligned; inside the window either way.
    void popupRowMenu(QMenu* menu, const QRect& anchor);
    // Brings the row into view: the page's, for a view that fits its rows.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    // The field that searches this list: Down in it, or Enter (after the field's own search
    // action), puts the focus on the first row while rows are shown; Up on the first row gives
    // the focus back to the field.
    void setSearchField(QLineEdit* field);
    // The focus on the first row, as Down in a search field gives it; false when no row shows.
    bool enterRows();

signals:
    void nearEnd();
    void rowChosen(const QModelIndex& index);
    // `anchor` is in viewport coordinates: the button's rectangle (the row's when the row shows
    // no such button), or a rectangle of no size at the pointer for a right click.
    void buttonPressed(const QModelIndex& index, const QString& name, const QRect& anchor);

protected:
    void updateGeometries() override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    // A row that changed may have changed its height.
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshTable();
    void placeHeader();
    void placeFooter();
    int footerHeight() const;
    void fitToRows();
    // The page that scrolls a view that fits its rows.
    QScrollArea* page() const;
    void followMoneyScope();
    PagedRowDelegate* rowDelegate() const;
    void setHovered(const QModelIndex& index, const QString& button);

    QPointer<QWidget> m_footer;
    QPointer<QLineEdit> m_searchField;
    int m_bottomPadding = 0;
    int m_loadMoreDistance = 200;
    bool m_keyboardFocus = false;
    bool m_choosesOnClick = true;
    bool m_placing = false;
    bool m_table = false;
    bool m_fitsRows = false;
    int m_laidOutWidth = -1;
    QPointer<RowColumnsHeader> m_header;
    QPersistentModelIndex m_pressedRow;
    QString m_pressedButton;
    QPersistentModelIndex m_hoveredRow;
    QString m_hoveredButton;
    QPointer<QObject> m_moneyScope;
    QMetaObject::Connection m_moneyFollow;
};

// The rows of a paged list, one per record, following the list as it changes: the records of a
// further page are inserted after the rows shown, a record that changed in place changes its row,
// and anything else starts the rows over. A record with an `id` keeps its row when it changes; a
// change to a record without one starts the rows over. The rows share the list's pages, and pages
// they already show are taken as they are, without a look at their records.
template<typename Item> class PagedRowsModel : public QAbstractListModel
{
public:
    using Data = std::function<QVariant(const Item&, int role)>;
    // A row's key from its record and its place in the list.
    using PlacedKey = std::function<QString(const Item&, int row)>;

    PagedRowsModel(std::function<QString(const Item&)> key, Data data, QObject* parent = nullptr)
        : PagedRowsModel(
              PlacedKey([key = std::move(key)](const Item& item, int) { return key(item); }),
              std::move(data), parent)
    {
    }
    PagedRowsModel(PlacedKey key, Data data, QObject* parent = nullptr)
        : QAbstractListModel(parent), m_key(std::move(key)), m_data(std::move(data))
    {
    }

    // True when the rows started over.
    bool setItems(const PagedItems<Item>& items)
    {
        const size_t shown = m_count;
        bool extends = shown > 0 && items.size() >= shown;
        std::vector<size_t> changed;
        if (extends)
            changed = m_items.differingRows(items, shown);
        for (size_t i = 0; extends && i < changed.size(); ++i)
            extends = sameRecord(items[changed[i]], m_items[changed[i]]);
        if (!extends) {
            beginResetModel();
            m_items = items;
            m_count = items.size();
            endResetModel();
            return true;
        }
        m_items = items;
        for (const size_t row : changed) {
            const QModelIndex index = this->index(int(row));
            emit dataChanged(index, index);
        }
        if (m_items.size() > shown) {
            beginInsertRows({}, int(shown), int(m_items.size()) - 1);
            m_count = m_items.size();
            endInsertRows();
        }
        return false;
    }

    const PagedItems<Item>& items() const { return m_items; }
    const Item& item(int row) const { return m_items[size_t(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_count);
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(m_count))
            return {};
        const Item& item = m_items[size_t(index.row())];
        if (role == PagedListView::kKeyRole)
            return m_key(item, index.row());
        return m_data ? m_data(item, role) : QVariant();
    }

private:
    static bool sameRecord(const Item& a, const Item& b)
    {
        if constexpr (requires { a.id == b.id; })
            return a.id == b.id;
        else
            return false;
    }

    PlacedKey m_key;
    Data m_data;
    PagedItems<Item> m_items;
    // The rows the views know of: the records of a further page are in m_items a moment before
    // their rows are announced.
    size_t m_count = 0;
};

} // namespace orvane

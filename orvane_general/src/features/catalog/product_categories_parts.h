#pragma once

// The parts the categories page is assembled from: the toolbar, one row of the indented list, the
// products pill, the summary of one category, its action tiles, the overview of the details pane,
// and the list itself, which builds only the rows in view.

#include "catalog/category_page_view.h"
#include "catalog/category_tree.h"

#include "widgets/kit/record_key.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QHash>
#include <QIcon>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace orvane {

class CatalogChip;

// What can be done to one category, in this order.
enum class RowAction { addChild, rename, move, viewProducts, delete_ };

QString debugName(RowAction action);
// The chevron of a closed row: it points the way the text reads (left in right-to-left text).
QIcon readingChevron(const QColor& color, int size);
// A borderless button of the categories' icon `icon` in the muted ink, its tooltip also its
// accessible name.
QToolButton* categoryIconButton(const QString& icon, const QString& tooltip, const QString& key,
                                QWidget* parent, int size = 20);
// The button that opens or closes a category's children: its chevron points the way the text
// reads while they are closed, down while they are open.
QToolButton* categoryExpandToggle(bool expanded, const QString& key, QWidget* parent);
// "product-category-action-" and the action's name.
QString rowActionKey(RowAction action);

// The product count pill: filled when there are products, outlined when there are none.
class CountBadge : public QWidget
{
    Q_OBJECT

public:
    explicit CountBadge(qint64 count, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    bool isFilled() const { return m_count != 0; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 m_count;
    QString m_text;
};

// The search field, the empty-only chip, open-all / close-all and the count line.
class CategoryToolbar : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kSearchKey = QStringLiteral("product-categories-search");
    static inline const QString kEmptyOnlyKey = QStringLiteral("product-categories-empty-filter");
    static inline const QString kToggleAllKey = QStringLiteral("product-categories-toggle-all");
    static inline const QString kCountKey = QStringLiteral("product-categories-count");

    CategoryToolbar(std::function<void(const QString&)> onSearch,
                    std::function<void(bool)> onEmptyOnly, std::function<void()> onToggleAll,
                    QWidget* parent = nullptr);

    // The field keeps its own text; the rest follows the page's state.
    void show(const ProductCategoryTree& tree, bool emptyOnly, bool filtering, int shown,
              bool allExpanded);
    QLineEdit* searchField() const { return m_search; }
    // Empties the field without reporting it.
    void clearSearch();

private:
    std::function<void(const QString&)> m_onSearch;
    std::function<void(bool)> m_onEmptyOnly;
    QLineEdit* m_search = nullptr;
    QToolButton* m_clear = nullptr;
    CatalogChip* m_emptyOnly = nullptr;
    QPushButton* m_toggleAll = nullptr;
    QLabel* m_count = nullptr;
};

// One row of the list, 52 high: indent, the open/close toggle, the name with its children count,
// the products pill and, on narrow pages, the menu button.
class CategoryRow : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int kHeight = 52;
    static constexpr int kIndentStep = 16;
    static constexpr int kToggleSlot = 44;
    // "product-category-toggle-<id>" and "product-category-menu-<id>".
    static constexpr RecordKey toggleKey{"product-category-toggle-%1"};
    static constexpr RecordKey menuKey{"product-category-menu-%1"};
    static inline const QString kNameKey = QStringLiteral("product-category-name");

    CategoryRow(const CategoryListRow& row, bool selected, bool highlighted, bool showMenu,
                std::function<void()> onToggle, std::function<void()> onTap,
                QWidget* parent = nullptr);

    qint64 categoryId() const { return m_id; }
    bool isSelectedRow() const { return m_selected; }
    bool isHighlighted() const { return m_highlighted; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 m_id;
    bool m_selected;
    bool m_highlighted;
};

// A category's name, its path when it is not a root, and its counts.
class CategorySummary : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kTitleKey = QStringLiteral("product-category-summary-title");
    static inline const QString kPathKey = QStringLiteral("product-category-summary-path");
    static inline const QString kOwnCountKey = QStringLiteral("product-category-own-count");
    static inline const QString kTotalCountKey = QStringLiteral("product-category-total-count");

    CategorySummary(const ProductCategory& category, const ProductCategoryTree& tree,
                    const QHash<qint64, qint64>& totals, int spacing, QWidget* parent = nullptr);
};

// The actions on one category as a column of tiles; delete last, after a rule, in the error colour.
class ActionTiles : public QWidget
{
    Q_OBJECT

public:
    ActionTiles(bool canAddChild, std::function<void(RowAction)> onAction,
                QWidget* parent = nullptr);
};

// The details pane while nothing is selected.
class OverviewPane : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kLineKey = QStringLiteral("product-categories-overview");

    OverviewPane(const ProductCategoryTree& tree, const QHash<qint64, qint64>& totals,
                 QWidget* parent = nullptr);
};

// The list of rows at a fixed height. Only the rows in view exist as widgets, so a tree of
// thousands of categories costs what a screenful does; rows come and go as it scrolls.
class CategoryRowList : public QAbstractScrollArea
{
    Q_OBJECT

public:
    // Makes the widget of row `index`; the list owns it.
    using RowFactory = std::function<QWidget*(int index, QWidget* parent)>;

    explicit CategoryRowList(int rowHeight, QWidget* parent = nullptr);

    // Replaces every row; `count` rows are made on demand by `factory`.
    void setRows(int count, RowFactory factory);
    int rowCount() const { return m_count; }
    int rowHeight() const { return m_rowHeight; }
    // The rows that exist now (those in view), by index.
    const QHash<int, QWidget*>& liveRows() const { return m_live; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void refreshRange();
    void placeRows();

    int m_rowHeight;
    int m_count = 0;
    RowFactory m_factory;
    QHash<int, QWidget*> m_live;
};

} // namespace orvane

#pragma once

// The parts the categories page is assembled from: the toolbar, the products pill, the summary of
// one category, its action tiles and the overview of the details pane.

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
// A borderless button of the categories' icon `icon` in the muted ink, its tooltip also its
// accessible name.
QToolButton* categoryIconButton(const QString& icon, const QString& tooltip, const QString& key,
                                QWidget* parent, int size = 20);
// "product-category-action-" and the action's name.
QString rowActionKey(RowAction action);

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

} // namespace orvane

#pragma once

// What the categories page, its dialog and the category picker show for a tree and the user's
// view state: the rows, the three-level rule, the counts and the questions. The widgets only
// draw these.

#include "catalog/category_tree.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace orvane {

// A tree never grows past this many levels.
inline constexpr int kCategoryLevels = 3;
// A first list of at most this many categories opens every category that has children.
inline constexpr int kCategoryAutoExpandLimit = 12;

// One row of the page's list or of the picker.
struct CategoryListRow
{
    ProductCategory category;
    int depth = 0;
    int childCount = 0;
    bool expanded = false;
    bool canExpand = false;   // it has children and no filter is active
    qint64 productsTotal = 0; // its own and its descendants' products

    friend bool operator==(const CategoryListRow&, const CategoryListRow&) = default;
};

// A search text that is not blank, or the empty-only filter.
bool categoryFilterActive(const QString& search, bool emptyOnly);

// The total of the category from `totals`, else its own count.
qint64 categoryTotalOf(const ProductCategory& category, const QHash<qint64, qint64>& totals);

// The rows in tree order. Without a filter: roots, and the children of expanded categories.
// Filtering: the search matches (every category for a blank search), with empty-only only those
// whose total is 0, each with all its ancestors whatever is expanded.
std::vector<CategoryListRow> categoryListRows(const ProductCategoryTree& tree,
                                              const QHash<qint64, qint64>& totals,
                                              const QSet<qint64>& expanded, const QString& search,
                                              bool emptyOnly);

// The ids of the categories that have children, in pre-order.
std::vector<qint64> categoriesWithChildren(const ProductCategoryTree& tree);
// Every category that has children is expanded (true when none has).
bool allCategoriesExpanded(const ProductCategoryTree& tree, const QSet<qint64>& expanded);
// Open all, or close all when all are open.
QSet<qint64> toggledAllCategories(const ProductCategoryTree& tree, const QSet<qint64>& expanded);
// The expansion of the first non-empty list: every category with children for a small tree,
// nothing for a larger one.
QSet<qint64> firstFillExpansion(const ProductCategoryTree& tree);

// A subcategory may be added under a category of the first or second level.
bool canAddSubcategory(const ProductCategoryTree& tree, qint64 id);

// The parents a category may get (editing) or a new one may go under (none), in tree order: not
// the category or its descendants, and only where the whole subtree still ends by the third level.
std::vector<ProductCategoryNode> allowedCategoryParents(const ProductCategoryTree& tree,
                                                        std::optional<qint64> editing);

// The parent the dialog shows and sends at first: the edited category's parent, or the one asked
// for a new category, only when it is an allowed choice; otherwise none ("بدون والد").
std::optional<qint64> initialCategoryParent(const ProductCategoryTree& tree,
                                            const std::optional<ProductCategory>& editing,
                                            std::optional<qint64> initialParentId);

// What a dialog's submit sends.
struct CategorySubmit
{
    QString name;
    std::optional<qint64> parentId;
    bool clearParent = false; // editing a category that had a parent, none chosen now

    friend bool operator==(const CategorySubmit&, const CategorySubmit&) = default;
};

inline const QString kCategoryNameMissing =
    QStringLiteral("نام دسته‌بندی را وارد کنید");

// The trimmed name and the chosen parent; none for a blank name.
std::optional<CategorySubmit> categorySubmit(const QString& nameText,
                                             const std::optional<ProductCategory>& editing,
                                             std::optional<qint64> chosenParent);

// The delete question for a category, naming its own products count when it has any.
QString categoryDeleteQuestion(const ProductCategory& category);

// "N دسته‌بندی، R دسته اصلی" and, when some have no products, "، E دسته خالی".
QString categoryOverviewLine(const ProductCategoryTree& tree, const QHash<qint64, qint64>& totals);

// The toolbar's count: rows shown with " نتیجه" while filtering, else the categories of the tree's
// pre-order list (a parent loop hangs under no root and is not counted) with " دسته‌بندی".
QString categoryCountLine(const ProductCategoryTree& tree, bool filtering, int shown);

// Where the list scrolls to show row `index`: about a third of the view below its top, clamped.
int categoryRevealOffset(int index, int rowHeight, int viewHeight, int maxOffset);

} // namespace orvane

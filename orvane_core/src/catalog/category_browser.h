#pragma once

// What the category browsers show for a tree, a selection and the user's view state: the rows of
// the sidebar and the chip rows of the narrow layout. The widgets only draw these.

#include "catalog/category_tree.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace orvane {

// The ids from a root down to `id`, both included; empty when `id` is none or not in the tree.
// Stops at a missing parent and at an id met before (a loop in the data).
std::vector<qint64> categoryPathTo(const ProductCategoryTree& tree, std::optional<qint64> id);

// One category entry of the sidebar.
struct CategorySidebarRow
{
    ProductCategory category;
    int depth = 0;
    qint64 count = 0; // products of the category and everything below it
    bool selected = false;
    bool onPath = false;      // an ancestor of the selection, or the selection itself
    std::optional<bool> open; // none: no visible child, nothing to open
    bool canToggle = false;   // the open/close button answers (not while searching or on the path)

    friend bool operator==(const CategorySidebarRow&, const CategorySidebarRow&) = default;
};

struct CategorySidebarView
{
    bool frequentSelected = false;
    bool allSelected = false;
    bool sectionLabel = false; // "دسته‌بندی‌ها" above the rows
    bool searchField = false;
    bool noMatch = false; // a search found nothing
    std::vector<CategorySidebarRow> rows;
};

// More categories than this give the sidebar its search field.
inline constexpr int kCategorySidebarSearchThreshold = 8;

// The sidebar for this tree and selection. `opened` holds the ids the user opened; `search` is the
// sidebar's search text (blanks alone are no search).
CategorySidebarView categorySidebarView(const ProductCategoryTree& tree, bool frequentSelected,
                                        std::optional<qint64> selectedId,
                                        const QSet<qint64>& opened, const QString& search);

struct CategoryChip
{
    ProductCategory category;
    bool selected = false; // on the selected category's path

    friend bool operator==(const CategoryChip&, const CategoryChip&) = default;
};

// The visible children of one category on the selected path.
struct CategoryChipRow
{
    qint64 parentId = 0;
    std::vector<CategoryChip> chips;

    friend bool operator==(const CategoryChipRow&, const CategoryChipRow&) = default;
};

struct CategoryChipsView
{
    bool hidden = false; // no frequent chip and no root to show: the browser shows nothing
    bool frequentSelected = false;
    bool allSelected = false;
    std::vector<CategoryChip> roots;
    std::vector<CategoryChipRow> rows; // one per category on the path that has visible children
};

CategoryChipsView categoryChipsView(const ProductCategoryTree& tree, bool frequentOffered,
                                    bool frequentSelected, std::optional<qint64> selectedId);

} // namespace orvane

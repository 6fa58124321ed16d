/*
 * Turns a category tree and the page's view state into list rows, expansion sets, parent choices,
 * submit data and text lines. Most functions start from the tree's pre-order list, so rows and
 * choices keep parents ahead of their children. The totals are passed in by the caller, and the
 * expanded set is returned as a new value, not changed in place. The dialog's part runs from
 * allowedCategoryParents through initialCategoryParent to categorySubmit, whose result tells apart
 * a parent that was removed and one that was never set.
 */
#include "catalog/category_page_view.h"

#include <algorithm>

namespace orvane {

namespace {

QHash<qint64, int> childCounts(const ProductCategoryTree& tree,
                               const std::vector<ProductCategoryNode>& all)
{
    // A category whose parent is not in the tree adds to no count, matching its place among the
    // roots.
    QHash<qint64, int> counts;
    for (const ProductCategoryNode& node : all)
        if (node.category.parentId && tree.contains(*node.category.parentId))
            ++counts[*node.category.parentId];
    return counts;
}

} // namespace

bool categoryFilterActive(const QString& search, bool emptyOnly)
{
    return emptyOnly || !search.trimmed().isEmpty();
}

qint64 categoryTotalOf(const ProductCategory& category, const QHash<qint64, qint64>& totals)
{
    return totals.value(category.id, category.productsCount);
}

std::vector<CategoryListRow> categoryListRows(const ProductCategoryTree& tree,
                                              const QHash<qint64, qint64>& totals,
                                              const QSet<qint64>& expanded, const QString& search,
                                              bool emptyOnly)
{
    const std::vector<ProductCategoryNode> all = tree.flatten();
    const QHash<qint64, int> children = childCounts(tree, all);
    const bool filtering = categoryFilterActive(search, emptyOnly);

    std::vector<ProductCategoryNode> shown;
    if (filtering) {
        QSet<qint64> matches;
        if (!search.trimmed().isEmpty()) {
            matches = tree.searchIds(search);
        } else {
            // With a blank search the empty-only filter starts from every listed category. With a
            // text it narrows the search matches instead.
            matches.reserve(int(all.size()));
            for (const ProductCategoryNode& node : all)
                matches.insert(node.category.id);
        }
        if (emptyOnly) {
            QSet<qint64> empty;
            for (const qint64 id : matches)
                if (totals.value(id, 0) == 0)
                    empty.insert(id);
            matches = std::move(empty);
        }
        // Ancestors are added after the empty-only step, so a parent with products still appears
        // above its empty child and the indentation stays whole.
        shown = tree.flattenVisible(tree.withAncestors(matches));
    } else {
        // Pre-order with collapsed subtrees skipped: a row is shown when every ancestor is open.
        int hiddenBelow = -1; // depth of a collapsed ancestor, -1 when none
        for (const ProductCategoryNode& node : all) {
            // With depths 0, 1, 2, 0 and the first row collapsed, hiddenBelow is 0, so depths 1
            // and 2 are skipped. The second depth 0 is not deeper, so it ends the skipping and is
            // shown.
            if (hiddenBelow >= 0 && node.depth > hiddenBelow)
                continue;
            hiddenBelow = -1;
            shown.push_back(node);
            // A leaf outside the expanded set also sets the mark, which hides nothing: the next
            // row in pre-order is no deeper than the leaf.
            if (!expanded.contains(node.category.id))
                hiddenBelow = node.depth;
        }
    }

    std::vector<CategoryListRow> rows;
    rows.reserve(shown.size());
    for (ProductCategoryNode& node : shown) {
        CategoryListRow row;
        row.depth = node.depth;
        // The count covers the whole tree, not the rows shown, so a filter does not change it.
        row.childCount = children.value(node.category.id, 0);
        row.expanded = expanded.contains(node.category.id);
        row.canExpand = row.childCount > 0 && !filtering;
        row.productsTotal = categoryTotalOf(node.category, totals);
        // The category is moved last, because the lines above still read its id and count.
        row.category = std::move(node.category);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<qint64> categoriesWithChildren(const ProductCategoryTree& tree)
{
    const std::vector<ProductCategoryNode> all = tree.flatten();
    const QHash<qint64, int> children = childCounts(tree, all);
    std::vector<qint64> ids;
    for (const ProductCategoryNode& node : all)
        if (children.value(node.category.id, 0) > 0)
            ids.push_back(node.category.id);
    return ids;
}

bool allCategoriesExpanded(const ProductCategoryTree& tree, const QSet<qint64>& expanded)
{
    const std::vector<qint64> parents = categoriesWithChildren(tree);
    // With no parents at all this is true, so toggledAllCategories then returns an empty set.
    return std::all_of(parents.begin(), parents.end(),
                       [&](qint64 id) { return expanded.contains(id); });
}

QSet<qint64> toggledAllCategories(const ProductCategoryTree& tree, const QSet<qint64>& expanded)
{
    if (allCategoriesExpanded(tree, expanded))
        return {};
    QSet<qint64> next = expanded;
    for (const qint64 id : categoriesWithChildren(tree))
        next.insert(id);
    return next;
}

QSet<qint64> firstFillExpansion(const ProductCategoryTree& tree)
{
    QSet<qint64> opened;
    // The limit is inclusive: a tree of 12 opens its parents, one of 13 starts closed.
    if (tree.size() > kCategoryAutoExpandLimit)
        return opened;
    for (const qint64 id : categoriesWithChildren(tree))
        opened.insert(id);
    return opened;
}

bool canAddSubcategory(const ProductCategoryTree& tree, qint64 id)
{
    // Depth counts from 0, so a new child of depth 1 lands on level 3 and passes (2 < 3), while
    // one under depth 2 would need a fourth level (3 < 3 fails). An unknown id has depth 0 and
    // passes as a root would.
    return tree.depthOf(id) + 1 < kCategoryLevels;
}

std::vector<ProductCategoryNode> allowedCategoryParents(const ProductCategoryTree& tree,
                                                        std::optional<qint64> editing)
{
    QSet<qint64> excluded;
    int height = 0;
    if (editing) {
        excluded = tree.descendantIds(*editing);
        const int base = tree.depthOf(*editing);
        // The height is the number of levels below the edited category, 0 for a leaf or a new
        // category. The whole subtree moves with it, so its deepest member decides which parents
        // fit.
        for (const qint64 below : excluded)
            height = std::max(height, tree.depthOf(below) - base);
        excluded.insert(*editing);
    }
    std::vector<ProductCategoryNode> allowed;
    // Under a parent at depth d the category lands at d + 1 and its deepest descendant at d + 1 +
    // height, which makes d + height + 2 levels. With height 1 a root fits (0 + 1 + 2 = 3) and a
    // depth 1 parent does not (4). With height 2 no parent fits.
    for (ProductCategoryNode& node : tree.flatten())
        if (!excluded.contains(node.category.id) && node.depth + height + 2 <= kCategoryLevels)
            allowed.push_back(std::move(node));
    return allowed;
}

std::optional<qint64> initialCategoryParent(const ProductCategoryTree& tree,
                                            const std::optional<ProductCategory>& editing,
                                            std::optional<qint64> initialParentId)
{
    // While editing, initialParentId is ignored, even when the edited category has no parent.
    const std::optional<qint64> wanted = editing ? editing->parentId : initialParentId;
    if (!wanted)
        return std::nullopt;
    const std::vector<ProductCategoryNode> allowed =
        allowedCategoryParents(tree, editing ? std::optional(editing->id) : std::nullopt);
    const bool offered = std::any_of(allowed.begin(), allowed.end(),
                                     [&](const auto& node) { return node.category.id == *wanted; });
    return offered ? wanted : std::nullopt;
}

std::optional<CategorySubmit> categorySubmit(const QString& nameText,
                                             const std::optional<ProductCategory>& editing,
                                             std::optional<qint64> chosenParent)
{
    const QString name = nameText.trimmed();
    if (name.isEmpty())
        return std::nullopt;
    CategorySubmit submit;
    submit.name = name;
    submit.parentId = chosenParent;
    // The repository leaves the parent out of an update when none is given, which keeps the old
    // one. This flag is what makes it send a null and detach the category.
    submit.clearParent = editing && !chosenParent && editing->parentId.has_value();
    return submit;
}

QString categoryDeleteQuestion(const ProductCategory& category)
{
    QString question = QStringLiteral("آیا از حذف «%1» مطمئن هستید؟").arg(category.name);
    // This is the category's own count, not the subtree total, so products of its subcategories
    // are not part of the number.
    if (category.productsCount != 0)
        question +=
            QStringLiteral(
                " %1 محصول این دسته‌بندی بدون دسته‌بندی می‌شود.")
                .arg(category.productsCount);
    return question;
}

QString categoryOverviewLine(const ProductCategoryTree& tree, const QHash<qint64, qint64>& totals)
{
    const std::vector<ProductCategoryNode> all = tree.flatten();
    int roots = 0;
    int empty = 0;
    for (const ProductCategoryNode& node : all) {
        if (node.depth == 0)
            ++roots;
        if (totals.value(node.category.id, 0) == 0)
            ++empty;
    }
    QString line = QString::number(all.size()) + QStringLiteral(" دسته‌بندی، ") +
                   QString::number(roots) + QStringLiteral(" دسته اصلی");
    if (empty > 0)
        line += QStringLiteral("، ") + QString::number(empty) + QStringLiteral(" دسته خالی");
    return line;
}

QString categoryCountLine(const ProductCategoryTree& tree, bool filtering, int shown)
{
    return filtering
               ? QString::number(shown) + QStringLiteral(" نتیجه")
               : QString::number(tree.flatten().size()) + QStringLiteral(" دسته‌بندی");
}

int categoryRevealOffset(int index, int rowHeight, int viewHeight, int maxOffset)
{
    // With index 10, rows of 40 and a view of 300 the offset is 400 - 100 = 300, cut to 250 if
    // that is the maximum. Index 1 gives 40 - 100 = -60 and becomes 0.
    const int wanted = index * rowHeight - viewHeight / 3;
    // A negative maxOffset is raised to 0, since std::clamp needs its upper bound to be no less
    // than the lower one.
    return std::clamp(wanted, 0, std::max(0, maxOffset));
}

} // namespace orvane

/*
 * Works out what two category browsers show, a sidebar and a set of chip rows, from a tree, a
 * selection and the user's view state. Both views start from categoryPathTo, whose ids keep the
 * selection and its ancestors visible even when they hold no products. The sidebar walks down from
 * the roots and emits one row per visible category, going below a row only when it is open. The
 * chips are built row by row along the path instead. The functions keep no state between calls, so
 * a new tree or selection needs a fresh call.
 */
#include "catalog/category_browser.h"

#include <algorithm>
#include <functional>

namespace orvane {

std::vector<qint64> categoryPathTo(const ProductCategoryTree& tree, std::optional<qint64> id)
{
    std::vector<qint64> path;
    std::optional<ProductCategory> current = id ? tree.byId(*id) : std::nullopt;
    while (current) {
        if (std::find(path.begin(), path.end(), current->id) != path.end())
            break;
        // The walk climbs from the category to its root, so each id goes in front to give
        // root-first order: for 9 under 4 under 1 the path grows 9, then 4 9, then 1 4 9.
        path.insert(path.begin(), current->id);
        current = current->parentId ? tree.byId(*current->parentId) : std::nullopt;
    }
    return path;
}

namespace {

QSet<qint64> asSet(const std::vector<qint64>& ids)
{
    return QSet<qint64>(ids.begin(), ids.end());
}

} // namespace

CategorySidebarView categorySidebarView(const ProductCategoryTree& tree, bool frequentSelected,
                                        std::optional<qint64> selectedId,
                                        const QSet<qint64>& opened, const QString& search)
{
    const QHash<qint64, qint64> counts = tree.totalProductCounts();
    const QSet<qint64> path = asSet(categoryPathTo(tree, selectedId));
    const bool searching = !search.trimmed().isEmpty();
    const QSet<qint64> matches =
        searching ? tree.withAncestors(tree.searchIds(search)) : QSet<qint64>();

    // A search replaces the product rule, so empty categories can be found too. Comparing an id
    // with an unset selectedId is false, so with no selection the count alone decides.
    const auto visible = [&](const ProductCategory& category) {
        if (searching)
            return matches.contains(category.id);
        return category.id == selectedId || path.contains(category.id) ||
               counts.value(category.id) > 0;
    };
    const auto visibleChildren = [&](qint64 id) {
        std::vector<ProductCategory> shown;
        for (const ProductCategory& child : tree.childrenOf(id))
            if (visible(child))
                shown.push_back(child);
        return shown;
    };

    CategorySidebarView view;
    view.frequentSelected = frequentSelected;
    view.allSelected = !frequentSelected && !selectedId;

    QSet<qint64> met; // the tree reaches nothing twice from its roots; this only makes sure
    const std::function<void(const ProductCategory&, int)> add =
        [&](const ProductCategory& category, int depth) {
            if (met.contains(category.id))
                return;
            met.insert(category.id);
            // Children are filtered before the row is built, because open and canToggle depend on
            // the visible ones: a category whose children are all hidden counts as a leaf.
            const std::vector<ProductCategory> children = visibleChildren(category.id);
            const bool onPath = path.contains(category.id);
            // A search or the selected path forces a category open whatever the user opened, which
            // is why canToggle is false in those cases.
            const bool isOpen = searching || onPath || opened.contains(category.id);
            CategorySidebarRow row;
            row.category = category;
            row.depth = depth;
            row.count = counts.value(category.id);
            row.selected = category.id == selectedId;
            row.onPath = onPath;
            if (!children.empty())
                row.open = isOpen;
            row.canToggle = !children.empty() && !searching && !onPath;
            view.rows.push_back(std::move(row));
            if (isOpen)
                for (const ProductCategory& child : children)
                    add(child, depth + 1);
        };
    for (const ProductCategory& root : tree.roots())
        if (visible(root))
            add(root, 0);

    view.sectionLabel = !view.rows.empty() && !searching;
    // Nine categories bring the field, eight do not. An active search keeps it, so the text can
    // still be cleared if the tree shrinks.
    view.searchField = int(tree.flatten().size()) > kCategorySidebarSearchThreshold || searching;
    view.noMatch = searching && view.rows.empty();
    return view;
}

CategoryChipsView categoryChipsView(const ProductCategoryTree& tree, bool frequentOffered,
                                    bool frequentSelected, std::optional<qint64> selectedId)
{
    const std::vector<qint64> pathIds = categoryPathTo(tree, selectedId);
    const QSet<qint64> path = asSet(pathIds);
    const auto visible = [&](const ProductCategory& category) {
        return category.id == selectedId || path.contains(category.id) ||
               tree.totalProductsCount(category.id) > 0;
    };
    const auto chipsOf = [&](const std::vector<ProductCategory>& categories) {
        std::vector<CategoryChip> chips;
        for (const ProductCategory& category : categories)
            if (visible(category))
                chips.push_back({category, path.contains(category.id)});
        return chips;
    };

    CategoryChipsView view;
    view.frequentSelected = frequentSelected;
    view.allSelected = !frequentSelected && !selectedId;
    view.roots = chipsOf(tree.roots());
    view.hidden = !frequentOffered && view.roots.empty();
    if (view.hidden)
        return view;
    // Each category on the path adds a row of its children. With path 1, 4, 9 the rows belong to
    // 1, 4 and 9, and the last is dropped when 9 has no visible children.
    for (const qint64 id : pathIds) {
        std::vector<CategoryChip> chips = chipsOf(tree.childrenOf(id));
        if (!chips.empty())
            view.rows.push_back({id, std::move(chips)});
    }
    return view;
}

} // namespace orvane

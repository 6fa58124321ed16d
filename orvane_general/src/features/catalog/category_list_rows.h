#pragma once

// The categories page's rows, painted, 52 high: indented by depth, the button that opens or
// closes a category's children, the name (muted without products below it) with its children's
// count, the products pill and, on narrow pages, the menu button. The selected row is filled, a
// category just made is lit for a moment, and a thin rule closes each row.

#include "catalog/category_page_view.h"
#include "widgets/kit/record_key.h"
#include "widgets/paged_list_view.h"

#include <functional>
#include <optional>

namespace orvane {

class CategoryRowDelegate : public PagedRowDelegate
{
    Q_OBJECT

public:
    static constexpr int kHeight = 52;
    static constexpr int kIndentStep = 16;
    static constexpr int kToggleSlot = 44;
    // "product-category-row-<id>", "product-category-toggle-<id>", "product-category-menu-<id>".
    static constexpr RecordKey rowKey{"product-category-row-%1"};
    static constexpr RecordKey toggleKey{"product-category-toggle-%1"};
    static constexpr RecordKey menuKey{"product-category-menu-%1"};
    static inline const QString kToggleButton = QStringLiteral("toggle");
    static inline const QString kMenuButton = QStringLiteral("menu");

    // Whether the row is the selected category, and the one just made (bools); the products
    // pill's text.
    static constexpr int kSelectedRole = PagedListView::kFirstFreeRole;
    static constexpr int kHighlightedRole = PagedListView::kFirstFreeRole + 1;
    static constexpr int kCountRole = PagedListView::kFirstFreeRole + 2;

    using Model = PagedRowsModel<CategoryListRow>;
    // `selected` and `highlighted` are read as the rows paint; `menus` says whether the rows
    // carry their menu button.
    static Model* makeModel(std::function<std::optional<qint64>()> selected,
                            std::function<std::optional<qint64>()> highlighted,
                            std::function<bool()> menus, QObject* parent);
    static CategoryRowDelegate* make(const Model& rows, std::function<bool()> menus,
                                     QObject* parent = nullptr);

    // "<n> محصول".
    static QString countText(qint64 products);

protected:
    using PagedRowDelegate::PagedRowDelegate;
};

// The arrow along the reading direction opens the current row's children, the other closes them:
// `toggle` opens or closes the category it names.
void openCategoriesByArrows(PagedListView* list, const PagedRowsModel<CategoryListRow>& rows,
                            std::function<void(qint64 id)> toggle);

} // namespace orvane

#pragma once

// The category picker's rows, painted as the picker's option rows: indented by depth, the button
// that opens or closes a category's children, the name on one line, its products' count and a
// check mark on the chosen category.

#include "catalog/category_page_view.h"
#include "widgets/paged_list_view.h"

#include <functional>
#include <optional>

namespace orvane {

class CategoryPickerRows
{
public:
    // Whether the row is the chosen category, and whether its children show (bools).
    static constexpr int kChosenRole = PagedListView::kFirstFreeRole;
    static constexpr int kExpandedRole = PagedListView::kFirstFreeRole + 1;
    // The products of the category and its descendants (qint64).
    static constexpr int kCountRole = PagedListView::kFirstFreeRole + 2;
    // On a category with children: opens or closes them.
    static inline const QString kToggleButton = QStringLiteral("toggle");

    using Model = PagedRowsModel<CategoryListRow>;
    // Rows keyed by `rowKey`, the toggle's key (`toggleKey`) among the parts of those with
    // children; `chosen` is read as the rows paint.
    static Model* makeModel(std::function<QString(qint64)> rowKey,
                            std::function<QString(qint64)> toggleKey,
                            std::function<std::optional<qint64>()> chosen, QObject* parent);
    static PagedRowDelegate* makeDelegate(const Model& rows, QObject* parent = nullptr);
};

} // namespace orvane

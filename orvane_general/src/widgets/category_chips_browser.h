#pragma once

// The category tree as rows of chips for narrow layouts: the first row holds the frequent and
// all chips and the top-level categories; each category on the selected path adds a row of its
// children, so the user drills down one row per level. It loads nothing.

#include "widgets/category_browser_widget.h"

#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace orvane {

class CatalogChip;

class CategoryChipsBrowser final : public CategoryBrowserWidget
{
    Q_OBJECT

public:
    CategoryChipsBrowser(ProductCategoryTree tree, bool frequentOffered, bool frequentSelected,
                         std::optional<qint64> selectedId, Callbacks callbacks, QString keyPrefix,
                         QWidget* parent = nullptr);

private:
    void rebuild() override;
    QWidget* scrollingRow(const std::vector<QWidget*>& chips, const QString& key);
    CatalogChip* categoryChip(const CategoryChip& chip);

    QVBoxLayout* m_rows = nullptr;
};

} // namespace orvane

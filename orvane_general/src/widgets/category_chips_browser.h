#pragma once

// The category tree as rows of chips for narrow layouts: the first row holds the frequent and
// all chips and the top-level categories; each category on the selected path adds a row of its
// children, so the user drills down one row per level. It loads nothing.

#include "catalog/category_browser.h"

#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace orvane {

class CatalogChip;

class CategoryChipsBrowser : public QWidget
{
    Q_OBJECT

public:
    struct Callbacks
    {
        std::function<void()> onFrequent; // optional
        std::function<void()> onAll;
        std::function<void(const ProductCategory&)> onCategory;
    };

    CategoryChipsBrowser(ProductCategoryTree tree, bool frequentOffered, bool frequentSelected,
                         std::optional<qint64> selectedId, Callbacks callbacks, QString keyPrefix,
                         QWidget* parent = nullptr);

    void setContent(ProductCategoryTree tree, bool frequentSelected,
                    std::optional<qint64> selectedId);

private:
    void rebuild();
    QWidget* scrollingRow(const std::vector<QWidget*>& chips, const QString& key);
    CatalogChip* categoryChip(const CategoryChip& chip);

    ProductCategoryTree m_tree;
    bool m_frequentOffered;
    bool m_frequentSelected;
    std::optional<qint64> m_selectedId;
    Callbacks m_callbacks;
    QString m_prefix;
    QVBoxLayout* m_rows = nullptr;
};

} // namespace orvane

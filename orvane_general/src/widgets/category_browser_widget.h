#pragma once

// What the two faces of the category tree (the wide sidebar, the narrow rows of chips) hold and
// answer alike: the tree and the selection the host passes, the keys of their entries under the
// host's prefix, and the taps on the frequent, all and category entries, told to the host.

#include "catalog/category_browser.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace orvane {

class CategoryBrowserWidget : public QWidget
{
    Q_OBJECT

public:
    struct Callbacks
    {
        std::function<void()> onFrequent; // optional
        std::function<void()> onManage;   // optional: the sidebar's manage button, if any
        std::function<void()> onAll;
        std::function<void(const ProductCategory&)> onCategory;
    };

    // A new tree or selection from the host; what the user opened and searched stays.
    void setContent(ProductCategoryTree tree, bool frequentSelected,
                    std::optional<qint64> selectedId);

    // "<prefix>-category-<id>", "<prefix>-category-frequent", "<prefix>-category-all".
    QString entryKey(qint64 categoryId) const;
    QString frequentKey() const;
    QString allKey() const;

protected:
    CategoryBrowserWidget(ProductCategoryTree tree, bool frequentOffered, bool frequentSelected,
                          std::optional<qint64> selectedId, Callbacks callbacks, QString keyPrefix,
                          QWidget* parent);

    virtual void rebuild() = 0;

    // Tell the host of a tap; a callback it left out does nothing.
    void chooseFrequent() const;
    void chooseAll() const;
    void chooseCategory(const ProductCategory& category) const;

    ProductCategoryTree m_tree;
    bool m_frequentOffered;
    bool m_frequentSelected;
    std::optional<qint64> m_selectedId;
    Callbacks m_callbacks;
    QString m_prefix;
};

} // namespace orvane

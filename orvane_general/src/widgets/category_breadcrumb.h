#pragma once

// Where the selected category sits: "همه", then each category of its path, separated by
// chevrons. Every crumb but the last selects; the last one is the selection itself.

#include "catalog/category_tree.h"

#include <QWidget>

#include <functional>

class QHBoxLayout;

namespace orvane {

class CategoryBreadcrumb : public QWidget
{
    Q_OBJECT

public:
    // `keyPrefix` + "-breadcrumb" names the whole breadcrumb; each crumb is
    // `keyPrefix` + "-crumb-all" or `keyPrefix` + "-crumb-" + the category id.
    CategoryBreadcrumb(ProductCategoryTree tree, qint64 selectedId, std::function<void()> onAll,
                       std::function<void(qint64)> onCategory, QString keyPrefix,
                       QWidget* parent = nullptr);

    void setContent(ProductCategoryTree tree, qint64 selectedId);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    ProductCategoryTree m_tree;
    qint64 m_selectedId;
    std::function<void()> m_onAll;
    std::function<void(qint64)> m_onCategory;
    QString m_prefix;
    QHBoxLayout* m_row = nullptr;
};

} // namespace orvane

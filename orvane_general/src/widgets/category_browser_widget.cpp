/*
 * Keeps the tree, the selection, the host's callbacks and the key prefix for the widgets derived
 * from it, and leaves what is drawn to their rebuild(). The host pushes new state in through
 * setContent(), which redraws at once; taps go back out through the choose methods. The
 * constructor stores its arguments and draws nothing: a virtual call here would not reach the
 * derived class, so each derived constructor must call rebuild() itself once its own layout
 * exists.
 */
#include "widgets/category_browser_widget.h"

namespace orvane {

CategoryBrowserWidget::CategoryBrowserWidget(ProductCategoryTree tree, bool frequentOffered,
                                             bool frequentSelected,
                                             std::optional<qint64> selectedId, Callbacks callbacks,
                                             QString keyPrefix, QWidget* parent)
    : QWidget(parent), m_tree(std::move(tree)), m_frequentOffered(frequentOffered),
      m_frequentSelected(frequentSelected), m_selectedId(selectedId),
      m_callbacks(std::move(callbacks)), m_prefix(std::move(keyPrefix))
{
}

// Whether the frequent entry is offered stays as constructed; a host that wants to change that
// needs a new widget.
void CategoryBrowserWidget::setContent(ProductCategoryTree tree, bool frequentSelected,
                                       std::optional<qint64> selectedId)
{
    m_tree = std::move(tree);
    m_frequentSelected = frequentSelected;
    m_selectedId = selectedId;
    rebuild();
}

// With the prefix "shop", id 12 gives "shop-category-12".
QString CategoryBrowserWidget::entryKey(qint64 categoryId) const
{
    return m_prefix + QStringLiteral("-category-%1").arg(categoryId);
}

QString CategoryBrowserWidget::frequentKey() const
{
    return m_prefix + QStringLiteral("-category-frequent");
}

QString CategoryBrowserWidget::allKey() const
{
    return m_prefix + QStringLiteral("-category-all");
}

void CategoryBrowserWidget::chooseFrequent() const
{
    if (m_callbacks.onFrequent)
        m_callbacks.onFrequent();
}

void CategoryBrowserWidget::chooseAll() const
{
    if (m_callbacks.onAll)
        m_callbacks.onAll();
}

void CategoryBrowserWidget::chooseCategory(const ProductCategory& category) const
{
    if (m_callbacks.onCategory)
        m_callbacks.onCategory(category);
}

} // namespace orvane

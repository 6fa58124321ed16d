#pragma once

#include "catalog/category_repository.h"
#include "catalog/category_tree.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace orvane {

// The one category list of the application: a plain list, empty until loaded and after a failed
// load, with no loading or error state. It belongs to the active business: when that changes,
// the list empties at once and loads again (answers for the previous business are dropped), so
// no screen offers or sends another business's categories. Without an active business it stays
// empty and sends nothing.
class ProductCategoryController : public Notifier<std::vector<ProductCategory>>
{
public:
    std::vector<ProductCategory> build(Ref& ref) override;

    // Replaces the list with the server's; a CatalogException empties it and is dropped. Other
    // errors reach the caller and leave the list as it was. Overlapping reloads of one business
    // are not serialised: the answer that comes last wins.
    QCoro::Task<> reload();
    // Each writes, then awaits a reload. A failure reaches the caller before any reload and
    // leaves the list as it was.
    QCoro::Task<ProductCategory> createCategory(QString name, std::optional<qint64> parentId);
    QCoro::Task<> updateCategory(qint64 id, QString name, bool clearParent,
                                 std::optional<qint64> parentId);
    QCoro::Task<> deleteCategory(qint64 id);
    // The spreadsheet of every category; the list is not reloaded.
    QCoro::Task<CatalogExportFile> exportCategories();

    // The tree of the current list.
    ProductCategoryTree tree() const { return ProductCategoryTree(state()); }

private:
    // The reload that build starts: nobody awaits it, so it swallows every error.
    QCoro::Task<> firstReload();

    quint64 m_business = 0; // raised whenever the active business changes
    bool m_hasBusiness = false;
};

} // namespace orvane

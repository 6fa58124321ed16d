#pragma once

// The category management screen at "/products/categories": the active business's category tree
// with search, an empty-only filter and open-all / close-all; on wide windows a details pane
// beside it; the actions on a category (add a subcategory, rename, move, see its products,
// delete), a new top-level category, the import and the export.

#include "catalog/catalog_save.h"
#include "catalog/category_page_view.h"
#include "catalog/category_tree.h"
#include "features/catalog/category_list_rows.h"
#include "features/catalog/product_categories_parts.h"
#include "platform/providers/providers.h"
#include "platform/time/clock.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QWidget>

#include <optional>
#include <vector>

class QHBoxLayout;
class QStackedWidget;
class QVBoxLayout;

namespace orvane {

class OrvaneSubPageAppBar;
class SoftCard;

class ProductCategoriesPage : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("مدیریت دسته‌بندی‌ها");
    static constexpr int kWideBreakpoint = 760;
    static constexpr int kDetailsWidth = 340;
    static constexpr auto kHighlightFor = std::chrono::seconds(2);
    static inline const QString kImportKey = QStringLiteral("product-categories-import");
    static inline const QString kExportKey = QStringLiteral("product-categories-export");
    static inline const QString kAddRootKey = QStringLiteral("product-categories-add-root");
    static inline const QString kDetailsKey = QStringLiteral("product-category-details-pane");
    static inline const QString kListKey = QStringLiteral("product-categories-list");
    static inline const QString kNoMatchKey = QStringLiteral("product-categories-no-match");
    static inline const QString kConfirmDeleteKey =
        QStringLiteral("product-category-confirm-delete");
    static inline const QString kActionsSheetKey = QStringLiteral("product-category-actions-sheet");
    static inline const QString kEmptyText =
        QStringLiteral("هنوز دسته‌بندی‌ای ندارید.");
    static inline const QString kNoMatchText =
        QStringLiteral("دسته‌بندی‌ای با این مشخصات پیدا نشد.");
    static inline const QString kExportedText =
        QStringLiteral("فایل اکسل دسته‌بندی‌ها ذخیره شد.");

    ProductCategoriesPage(ProviderContainer& container, CatalogExportSaver saver,
                          QWidget* parent = nullptr);
    ~ProductCategoriesPage() override;

    bool isWide() const { return m_wide; }
    bool isExporting() const { return m_exporting; }
    const QSet<qint64>& expandedIds() const { return m_expanded; }
    std::optional<qint64> selectedId() const { return m_selected; }
    std::optional<qint64> highlightedId() const { return m_highlighted; }
    // The rows as computed at the last drawing, in order.
    const std::vector<CategoryListRow>& rows() const { return m_rows; }
    // The rows; a click, Enter or Space opens a row (selects it on a wide page, opens its actions
    // on a narrow one), its button or the arrow along the reading direction (against it) opens
    // (closes) its children.
    PagedListView* list() const { return m_list; }

    // Runs one action on a category, as its tile does.
    QCoro::Task<> runAction(RowAction action, ProductCategory category);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildActions();
    void refresh();
    void refreshDetails();
    void toggle(qint64 id);
    void tapped(const ProductCategory& category);
    QCoro::Task<> openActionsSheet(ProductCategory category);
    QCoro::Task<> addRoot();
    QCoro::Task<> openDialog(std::optional<ProductCategory> editing,
                             std::optional<qint64> initialParentId);
    void reveal(qint64 id);
    QCoro::Task<> deleteCategory(ProductCategory category);
    QCoro::Task<> exportCategories();
    void openImport();

    ProviderContainer& m_container;
    CatalogExportSaver m_saver;
    Clock& m_clock;
    Subscription m_categories;

    QSet<qint64> m_expanded;
    bool m_autoExpanded = false;
    QString m_search;
    bool m_emptyOnly = false;
    std::optional<qint64> m_selected;
    std::optional<qint64> m_highlighted;
    TimerHandle m_highlightTimer;
    bool m_exporting = false;
    bool m_wide = false;

    bool m_listChanged = true;
    quint64 m_treeVersion = 0;
    std::optional<std::pair<std::optional<qint64>, quint64>> m_detailsShownFor;
    ProductCategoryTree m_tree;
    QHash<qint64, qint64> m_totals;
    std::vector<CategoryListRow> m_rows;

    OrvaneSubPageAppBar* m_bar = nullptr;
    QWidget* m_actions = nullptr;
    QStackedWidget* m_states = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_content = nullptr;
    QHBoxLayout* m_contentLayout = nullptr;
    SoftCard* m_treeCard = nullptr;
    QWidget* m_treeColumn = nullptr;
    CategoryToolbar* m_toolbar = nullptr;
    QStackedWidget* m_listStates = nullptr;
    PagedListView* m_list = nullptr;
    CategoryRowDelegate::Model* m_model = nullptr;
    QWidget* m_noMatch = nullptr;
    SoftCard* m_details = nullptr;
    QVBoxLayout* m_detailsLayout = nullptr;
};

} // namespace orvane

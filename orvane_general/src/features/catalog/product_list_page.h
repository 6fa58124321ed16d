#pragma once

// The catalog's main screen at "/products": the products of the active business page by page,
// searched, browsed by category (a sidebar on wide windows, chips on narrow ones) and filtered by
// stock state; each row opens the edit form or deletes (or deactivates when the server refuses);
// the overflow menu manages categories, stock settings, the import and the export. The list, its
// filters and its pages live in the product list controller: this page drives it and draws its
// state.

#include "catalog/category_tree.h"
#include "catalog/models/product.h"
#include "catalog/product_insights_summary.h"
#include "catalog/product_list_state.h"
#include "platform/providers/providers.h"
#include "platform/time/clock.h"
#include "widgets/list_states.h"

#include "widgets/kit/record_key.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <optional>
#include <vector>

class QHBoxLayout;
class QLineEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace orvane {

class CatalogChip;
class CategoryBreadcrumb;
class CategoryChipsBrowser;
class CategorySidebar;
class PagedListView;
template<typename Item> class PagedRecords;
class ProductInsightsStrip;
class ResponsiveCenter;

class ProductListPage : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("محصولات");
    static constexpr std::chrono::milliseconds kSearchDelay{400};
    static constexpr int kWideMaxWidth = 980;
    static constexpr int kNarrowMaxWidth = 720;
    static constexpr int kSidebarWidth = 240;
    static inline const QString kKeyPrefix = QStringLiteral("product-list");

    static inline const QString kSearchKey = QStringLiteral("product-search-field");
    static inline const QString kInsightsActionKey = QStringLiteral("product-insights-action");
    static inline const QString kAddActionKey = QStringLiteral("product-add-action");
    static inline const QString kMoreMenuKey = QStringLiteral("product-more-menu");
    static inline const QString kCategoriesMenuKey = QStringLiteral("product-categories-menu-item");
    static inline const QString kStockSettingsMenuKey =
        QStringLiteral("product-stock-settings-menu-item");
    static inline const QString kImportMenuKey = QStringLiteral("product-import-menu-item");
    static inline const QString kExportMenuKey = QStringLiteral("product-export-menu-item");
    static inline const QString kStockRowKey = QStringLiteral("product-stock-filter-row");
    static inline const QString kStockAllKey = QStringLiteral("product-stock-filter-all");
    static inline const QString kStockLowKey = QStringLiteral("product-stock-filter-low");
    static inline const QString kStockOutKey = QStringLiteral("product-stock-filter-out");
    static inline const QString kManageChipKey = QStringLiteral("product-categories-manage-chip");
    static inline const QString kListKey = QStringLiteral("product-list");
    static inline const QString kLoadingKey = QStringLiteral("product-list-loading");
    static inline const QString kFooterKey = QStringLiteral("paged-list-load-more");
    static inline const QString kDeleteConfirmKey = QStringLiteral("product-delete-confirm");
    static inline const QString kDeleteStockNoteKey = QStringLiteral("product-delete-stock-note");
    static inline const QString kDeleteRefusedKey = QStringLiteral("product-delete-refused");
    static inline const QString kDeactivateKey =
        QStringLiteral("product-delete-refused-deactivate");

    static inline const QString kEmptyText = QStringLiteral("هنوز محصولی ثبت نشده است.");
    static inline const QString kNoMatchText = QStringLiteral("محصولی مطابق جستجو پیدا نشد.");
    static inline const QString kExportSavedText = QStringLiteral("فایل اکسل محصولات ذخیره شد.");
    static inline const QString kDeactivatedText = QStringLiteral("محصول غیرفعال شد.");

    // Per product: the row's key "product-row-<id>"; the keys of its parts "product-inactive-<id>",
    // "product-edit-<id>", "product-actions-<id>" (PagedListView::kPartKeysRole); and its menu's
    // one entry "product-delete-<id>". Stock is adjusted and its movements read in the form.
    static constexpr RecordKey rowKey{"product-row-%1"};
    static constexpr RecordKey inactiveKey{"product-inactive-%1"};
    static constexpr RecordKey editKey{"product-edit-%1"};
    static constexpr RecordKey actionsKey{"product-actions-%1"};
    static constexpr RecordKey deleteKey{"product-delete-%1"};

    // The category query of the route ("?category=<id>"), when it is a number.
    static std::optional<qint64> categoryFromLocation(const QString& location);

    ProductListPage(ProviderContainer& container, std::optional<qint64> initialCategory = {},
                    QWidget* parent = nullptr);
    ~ProductListPage() override;

    // The page's view of its filters.
    std::optional<qint64> selectedCategory() const { return m_selectedCategory; }
    std::optional<ProductStockFilter> stockFilter() const { return m_stockFilter; }
    bool isWide() const { return m_wide; }
    bool isExporting() const { return m_exporting; }
    // The insights strip, for the screen that reads the stock snapshot.
    ProductInsightsStrip* insightsStrip() const { return m_strip; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> start();
    void buildAppBar(QVBoxLayout* column);
    void buildStockRow(QVBoxLayout* column);

    void showListState(const ProductListState& state);
    void showCategories();
    void refreshBrowsers();
    void refreshLayout();
    void refreshStockChips();
    void refreshEmptyText();
    void openRowMenu(const Product& product, const QRect& anchor);

    void searchChanged();
    void chooseCategory(std::optional<qint64> id);
    void chooseStock(std::optional<ProductStockFilter> chosen);
    void openInsights();
    void openNew();
    void openEdit(const Product& product);
    void openStockSettings();
    void openImport();
    QCoro::Task<> manageCategories();
    QCoro::Task<> exportProducts();
    QCoro::Task<> deleteProduct(Product product);

    ProviderContainer& m_container;
    Clock& m_clock;
    std::optional<qint64> m_initialCategory;
    std::optional<qint64> m_selectedCategory;
    std::optional<ProductStockFilter> m_stockFilter;
    bool m_exporting = false;
    bool m_wide = false;
    TimerHandle m_searchTimer;
    ProductCategoryTree m_tree;

    Subscription m_listSubscription;
    Subscription m_categorySubscription;
    Subscription m_permissionSubscription;

    QToolButton* m_insightsAction = nullptr;
    ProductInsightsStrip* m_strip = nullptr;
    QWidget* m_sidebarPane = nullptr;
    QPointer<CategorySidebar> m_sidebar;
    ResponsiveCenter* m_center = nullptr;
    QLineEdit* m_search = nullptr;
    QPointer<CategoryChipsBrowser> m_chips;
    QVBoxLayout* m_chipsSlot = nullptr;
    CategoryBreadcrumb* m_breadcrumb = nullptr;
    CatalogChip* m_stockAll = nullptr;
    CatalogChip* m_stockLow = nullptr;
    CatalogChip* m_stockOut = nullptr;
    CatalogChip* m_manageChip = nullptr;
    PagedRecords<Product>* m_records = nullptr;
    PagedListView* m_list = nullptr;
};

} // namespace orvane

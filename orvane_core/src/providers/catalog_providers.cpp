/*
 * Wires the product catalog: products, categories, imports and mapping presets each get a
 * repository on the general API client, and notifier controllers hold the state. Two entries hand
 * out callables instead of objects, one that reads a product to open by its id and one that saves
 * an export file. The saver relies on a location chooser that the application has to supply.
 */
#include "catalog/catalog_providers.h"

#include "api/api_providers.h"
#include "catalog/catalog_export.h"
#include "catalog/category_controller.h"
#include "catalog/category_repository.h"
#include "catalog/import_flow_controller.h"
#include "catalog/import_repository.h"
#include "catalog/product_history_controllers.h"
#include "catalog/product_list_controller.h"
#include "catalog/product_repository.h"

namespace orvane {

const Provider<std::shared_ptr<ProductRepository>> productRepositoryProvider{[](Ref& ref) {
    return std::make_shared<ProductRepository>(ref.watch(generalApiClientProvider));
}};

const NotifierProvider<ProductListController> productListControllerProvider;

const Provider<ProductOpener> productOpenerProvider{[](Ref& ref) {
    std::shared_ptr<ProductRepository> products = ref.watch(productRepositoryProvider);
    // The lambda shares ownership of the repository, so an opener kept by a caller goes on using
    // the one it was made with after this entry is rebuilt.
    return ProductOpener([products](qint64 id) { return readProductToOpen(products, id); });
}};

const Family<qint64, NotifierProvider<StockMovementsController>> stockMovementsControllerProvider{
    AutoDispose::yes};
const Family<qint64, NotifierProvider<ProductPurchasesController>>
    productPurchasesControllerProvider{AutoDispose::yes};

// Override this before catalogExportSaverProvider is read: that entry watches the chooser while it
// is being built, not at the first save.
const Provider<CatalogSaveLocationChooser> catalogSaveLocationChooserProvider =
    Provider<CatalogSaveLocationChooser>::mustBeOverridden(
        QStringLiteral("catalogSaveLocationChooserProvider: the application supplies the save "
                       "dialog"));

const Provider<CatalogExportSaver> catalogExportSaverProvider{[](Ref& ref) {
    CatalogSaveLocationChooser choose = ref.watch(catalogSaveLocationChooserProvider);
    // The file is taken by value so it can be moved on to the saver, while the captured chooser
    // stays in place for the next export.
    return CatalogExportSaver([choose](CatalogExportFile file) {
        return defaultCatalogExportSaver(std::move(file), choose);
    });
}};

const Provider<std::shared_ptr<ProductCategoryRepository>> productCategoryRepositoryProvider{
    [](Ref& ref) {
        return std::make_shared<ProductCategoryRepository>(ref.watch(generalApiClientProvider));
    }};

const NotifierProvider<ProductCategoryController> productCategoryControllerProvider;

const Provider<std::shared_ptr<ProductImportRepository>> productImportRepositoryProvider{
    [](Ref& ref) {
        return std::make_shared<ProductImportRepository>(ref.watch(generalApiClientProvider));
    }};

const Provider<std::shared_ptr<ProductImportMappingPresetRepository>>
    productImportMappingPresetRepositoryProvider{[](Ref& ref) {
        return std::make_shared<ProductImportMappingPresetRepository>(
            ref.watch(generalApiClientProvider));
    }};

// An entry of its own, so a scope can override the pace; the value here is 2 seconds, held as 2000
// ms.
const Provider<std::chrono::milliseconds> productImportPollIntervalProvider{
    [](Ref&) { return std::chrono::milliseconds(std::chrono::seconds(2)); }};

const NotifierProvider<ProductImportController> productImportControllerProvider;

const NotifierProvider<ProductImportMappingPresetListController>
    productImportMappingPresetListControllerProvider;

} // namespace orvane

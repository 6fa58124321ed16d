#pragma once

// The catalog: the product, category and import clients, the product list, the categories, the
// spreadsheet import and the saving of downloaded spreadsheets. Every entry lives as long as the
// root scope, except a product's histories.

#include "catalog/catalog_save.h"
#include "catalog/product_opening.h"
#include "platform/providers/provider_entries.h"

#include <chrono>
#include <memory>

namespace orvane {

class ProductCategoryController;
class ProductCategoryRepository;
class ProductImportController;
class ProductImportMappingPresetListController;
class ProductImportMappingPresetRepository;
class ProductImportRepository;
class ProductListController;
class ProductPurchasesController;
class ProductRepository;
class StockMovementsController;

// Rebuilt with the general API client.
extern const Provider<std::shared_ptr<ProductRepository>> productRepositoryProvider;

extern const NotifierProvider<ProductListController> productListControllerProvider;

// Reads a product on the product client for the screens that open its form from a row.
extern const Provider<ProductOpener> productOpenerProvider;

// One product's stock movements and its purchases, by product id, freed when nothing watches
// them: each sheet reads from page 1.
extern const Family<qint64, NotifierProvider<StockMovementsController>>
    stockMovementsControllerProvider;
extern const Family<qint64, NotifierProvider<ProductPurchasesController>>
    productPurchasesControllerProvider;

// Where a spreadsheet is saved: the application supplies one built on the system's save
// dialog; reading it without one fails with a ProviderException.
extern const Provider<CatalogSaveLocationChooser> catalogSaveLocationChooserProvider;

// defaultCatalogExportSaver over the chooser above: what the catalog screens save with.
extern const Provider<CatalogExportSaver> catalogExportSaverProvider;

// On the general API client.
extern const Provider<std::shared_ptr<ProductCategoryRepository>> productCategoryRepositoryProvider;

// Follows the active business.
extern const NotifierProvider<ProductCategoryController> productCategoryControllerProvider;

// Both on the general API client.
extern const Provider<std::shared_ptr<ProductImportRepository>> productImportRepositoryProvider;
extern const Provider<std::shared_ptr<ProductImportMappingPresetRepository>>
    productImportMappingPresetRepositoryProvider;

// 2 seconds between reads of a running import job.
extern const Provider<std::chrono::milliseconds> productImportPollIntervalProvider;

// An import keeps its step when its screens close.
extern const NotifierProvider<ProductImportController> productImportControllerProvider;
extern const NotifierProvider<ProductImportMappingPresetListController>
    productImportMappingPresetListControllerProvider;

} // namespace orvane

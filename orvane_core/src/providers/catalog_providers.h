#pragma once

// The catalog's product client, its list and the saving of downloaded spreadsheets. Every entry
// lives as long as the root scope.

#include "catalog/catalog_export.h"
#include "catalog/product_list_controller.h"
#include "catalog/product_repository.h"
#include "platform/providers/providers.h"

#include <memory>

namespace orvane {

// Rebuilt with the general API client.
extern const Provider<std::shared_ptr<ProductRepository>> productRepositoryProvider;

extern const NotifierProvider<ProductListController> productListControllerProvider;

// Where a spreadsheet is saved: the application supplies one built on the system's save
// dialog; reading it without one fails with a ProviderException.
extern const Provider<CatalogSaveLocationChooser> catalogSaveLocationChooserProvider;

// defaultCatalogExportSaver over the chooser above: what the catalog screens save with.
extern const Provider<CatalogExportSaver> catalogExportSaverProvider;

} // namespace orvane

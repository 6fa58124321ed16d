#include "providers/catalog_providers.h"

#include "providers/api_providers.h"

namespace orvane {

const Provider<std::shared_ptr<ProductRepository>> productRepositoryProvider{[](Ref& ref) {
    return std::make_shared<ProductRepository>(ref.watch(generalApiClientProvider));
}};

const NotifierProvider<ProductListController> productListControllerProvider;

const Provider<CatalogSaveLocationChooser> catalogSaveLocationChooserProvider =
    Provider<CatalogSaveLocationChooser>::mustBeOverridden(
        QStringLiteral("catalogSaveLocationChooserProvider: the application supplies the save "
                       "dialog"));

const Provider<CatalogExportSaver> catalogExportSaverProvider{[](Ref& ref) {
    CatalogSaveLocationChooser choose = ref.watch(catalogSaveLocationChooserProvider);
    return CatalogExportSaver([choose](CatalogExportFile file) {
        return defaultCatalogExportSaver(std::move(file), choose);
    });
}};

} // namespace orvane

/*
 * Wires the spreadsheet import: two clients remade with the general API client, the polling
 * interval, and two controller entries left at their default options.
 */
#include "providers/import_providers.h"

#include "providers/api_providers.h"

namespace orvane {

const Provider<std::shared_ptr<ProductImportRepository>> productImportRepositoryProvider{
    [](Ref& ref) {
        return std::make_shared<ProductImportRepository>(ref.watch(generalApiClientProvider));
    }};

const Provider<std::shared_ptr<ProductImportMappingPresetRepository>>
    productImportMappingPresetRepositoryProvider{[](Ref& ref) {
        return std::make_shared<ProductImportMappingPresetRepository>(
            ref.watch(generalApiClientProvider));
    }};

// An entry rather than a constant, so a scope can override it; the seconds convert to 2000 ms
// without loss.
const Provider<std::chrono::milliseconds> productImportPollIntervalProvider{
    [](Ref&) { return std::chrono::milliseconds(std::chrono::seconds(2)); }};

const NotifierProvider<ProductImportController> productImportControllerProvider;

const NotifierProvider<ProductImportMappingPresetListController>
    productImportMappingPresetListControllerProvider;

} // namespace orvane

#pragma once

// The spreadsheet import: its two clients, the flow controller, the saved mappings and the
// polling interval of a running job.

#include "catalog/import_flow_controller.h"
#include "catalog/import_repository.h"
#include "platform/providers/providers.h"

#include <chrono>
#include <memory>

namespace orvane {

// Both on the general API client.
extern const Provider<std::shared_ptr<ProductImportRepository>> productImportRepositoryProvider;
extern const Provider<std::shared_ptr<ProductImportMappingPresetRepository>>
    productImportMappingPresetRepositoryProvider;

// 2 seconds between reads of a running import job.
extern const Provider<std::chrono::milliseconds> productImportPollIntervalProvider;

// Both live as long as the root scope, so an import keeps its step when its screens close.
extern const NotifierProvider<ProductImportController> productImportControllerProvider;
extern const NotifierProvider<ProductImportMappingPresetListController>
    productImportMappingPresetListControllerProvider;

} // namespace orvane

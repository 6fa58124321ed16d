#pragma once

// Exporting a spreadsheet from a catalog screen: a progress snack bar, the download, the save
// dialog, and a closing snack bar with the outcome.

#include "catalog/catalog_save.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

class QWidget;

namespace orvane {

using CatalogExportFetch = std::function<QCoro::Task<CatalogExportFile>()>;

// Shows "در حال آماده‌سازی فایل اکسل…", fetches, hands the file to `saver`, hides the progress
// and shows `successMessage` once saved, the catalog error's message or the generic save
// failure when something failed, and nothing when the user cancelled the save dialog. Never
// throws; the snack bars go to the window of `context`, taken before the first wait.
QCoro::Task<> runCatalogExport(QWidget* context, CatalogExportFetch fetch, QString successMessage,
                               CatalogExportSaver saver);

} // namespace orvane

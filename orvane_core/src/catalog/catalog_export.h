#pragma once

#include "api/hub_api_client.h"
#include "catalog/catalog_exception.h"
#include "catalog/catalog_save.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orvane {

// The name the server gave, as the captured group of `filename="?([^";]+)"?` in a
// `content-disposition` value; nothing when there is none (the extended `filename*=` form alone
// does not count).
std::optional<QString> fileNameFromContentDisposition(const QString& header);

// Reduces a name that came from outside to a plain file name: no folders, no "..", no control
// or direction characters, no characters Windows refuses, never a device name, ending in
// ".xlsx". Falls back to `defaultName` when nothing usable is left.
QString safeExportFileName(const QString& candidate, const QString& defaultName);

// GETs `path` for its raw bytes and names the file from `content-disposition` (else
// `defaultName`). An HTTP failure throws CatalogException with the error body's `message`
// text, else the fallback text; other errors pass through.
QCoro::Task<CatalogExportFile> downloadCatalogExport(std::shared_ptr<HubApiClient> client,
                                                     QString path, QString defaultName,
                                                     QueryParameters query = {});

// The save dialog's title.
QString catalogSaveDialogTitle();

// Asks `choose` for a location and writes the bytes there (atomically: a failed write leaves no
// half file). True when saved, false when cancelled; a file that cannot be written throws
// CatalogException.
QCoro::Task<bool> defaultCatalogExportSaver(CatalogExportFile file,
                                            CatalogSaveLocationChooser choose);

} // namespace orvane

#pragma once

#include "api/hub_api_client.h"
#include "catalog/catalog_exception.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orvane {

// A spreadsheet downloaded from the server: its bytes and a safe base name ending in ".xlsx".
struct CatalogExportFile
{
    QByteArray bytes;
    QString fileName;

    friend bool operator==(const CatalogExportFile&, const CatalogExportFile&) = default;
};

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

// What the save dialog is asked for.
struct CatalogSaveRequest
{
    QString title;        // "ذخیره فایل اکسل"
    QString extension;    // "xlsx", the only file type offered
    QString proposedName; // the file's name
};

// Asks the user where to save; nothing when the dialog is cancelled. The widget layer supplies
// one built on the system's save dialog.
using CatalogSaveLocationChooser =
    std::function<QCoro::Task<std::optional<QString>>(CatalogSaveRequest)>;

// Stores a downloaded file: true when saved, false when the user cancelled.
using CatalogExportSaver = std::function<QCoro::Task<bool>(CatalogExportFile)>;

// The save dialog's title.
QString catalogSaveDialogTitle();

// Asks `choose` for a location and writes the bytes there (atomically: a failed write leaves no
// half file). True when saved, false when cancelled; a file that cannot be written throws
// CatalogException.
QCoro::Task<bool> defaultCatalogExportSaver(CatalogExportFile file,
                                            CatalogSaveLocationChooser choose);

} // namespace orvane

#pragma once

// What saving a downloaded spreadsheet is about: the file, the question put to the save dialog
// and the functions that answer it.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace orvane {

// A spreadsheet downloaded from the server: its bytes and a safe base name ending in ".xlsx".
struct CatalogExportFile
{
    QByteArray bytes;
    QString fileName;

    friend bool operator==(const CatalogExportFile&, const CatalogExportFile&) = default;
};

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

} // namespace orvane

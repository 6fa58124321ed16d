#pragma once

// Choosing the spreadsheet to import: the system's open dialog for one xlsx or csv file, read
// whole.

#include "platform/providers/provider_entries.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace orvane {

struct ImportPickedFile
{
    QByteArray bytes;
    QString fileName; // without folders
};

// Nothing when the dialog is cancelled or the file is empty or unreadable.
using ImportFilePicker = std::function<QCoro::Task<std::optional<ImportPickedFile>>(QWidget*)>;

QCoro::Task<std::optional<ImportPickedFile>> pickImportFile(QWidget* parent);

// pickImportFile unless overridden (tests hand in their files).
extern const Provider<ImportFilePicker> importFilePickerProvider;

} // namespace orvane

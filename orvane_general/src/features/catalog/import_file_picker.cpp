/*
 * Opens the file dialog over the given widget and repacks the chosen file's bytes and name. A
 * cancelled or failed choice travels back as an empty result.
 */
#include "features/catalog/import_file_picker.h"

#include "platform/ui/file_dialogs.h"

#include <utility>

namespace orvane {

QCoro::Task<std::optional<ImportPickedFile>> pickImportFile(QWidget* parent)
{
    std::optional<OpenedFile> opened = co_await chooseFileToOpen(
        parent, {QStringLiteral("انتخاب فایل"), QStringLiteral("open-import-file-dialog"),
                 QStringLiteral("اکسل یا CSV (*.xlsx *.csv)")});
    if (!opened)
        co_return std::nullopt;
    co_return ImportPickedFile{std::move(opened->bytes), std::move(opened->fileName)};
}

// Holds only the function pointer; no dialog opens until it is called.
const Provider<ImportFilePicker> importFilePickerProvider{
    [](Ref&) { return ImportFilePicker(&pickImportFile); }};

} // namespace orvane

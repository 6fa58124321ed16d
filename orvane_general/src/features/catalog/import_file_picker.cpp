#include "features/catalog/import_file_picker.h"

#include "platform/async/resume_later.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include <memory>

namespace orvane {

namespace {

struct OpenAnswer
{
    std::optional<QString> path;
    Latch closed;
};

void finish(OpenAnswer& answer, std::optional<QString> path)
{
    if (answer.closed.isOpen())
        return;
    answer.path = std::move(path);
    answer.closed.open();
}

} // namespace

QCoro::Task<std::optional<ImportPickedFile>> pickImportFile(QWidget* parent)
{
    auto answer = std::make_shared<OpenAnswer>();
    auto* dialog =
        new QFileDialog(parent ? parent->window() : nullptr, QStringLiteral("انتخاب فایل"));
    dialog->setObjectName(QStringLiteral("open-import-file-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("اکسل یا CSV (*.xlsx *.csv)"));
    QObject::connect(dialog, &QDialog::finished, dialog, [answer, dialog](int result) {
        const QStringList chosen = dialog->selectedFiles();
        if (result == QDialog::Accepted && !chosen.isEmpty() && !chosen.front().isEmpty())
            finish(*answer, chosen.front());
        else
            finish(*answer, std::nullopt);
    });
    QObject::connect(dialog, &QObject::destroyed, [answer] { finish(*answer, std::nullopt); });
    dialog->open();
    co_await answer->closed.wait();
    if (!answer->path)
        co_return std::nullopt;
    QFile file(*answer->path);
    if (!file.open(QIODevice::ReadOnly))
        co_return std::nullopt;
    QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        co_return std::nullopt;
    co_return ImportPickedFile{std::move(bytes), QFileInfo(*answer->path).fileName()};
}

const Provider<ImportFilePicker> importFilePickerProvider{
    [](Ref&) { return ImportFilePicker(&pickImportFile); }};

} // namespace orvane

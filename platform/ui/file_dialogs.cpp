#include "platform/ui/file_dialogs.h"

#include "platform/async/resume_later.h"

#include <QFileDialog>

#include <memory>
#include <utility>

namespace orvane {
namespace {

struct DialogAnswer
{
    std::optional<QString> path;
    // Opens once; the caller resumes on a later turn, never inside the dialog's signal or
    // destructor.
    Latch closed;
};

void finish(DialogAnswer& answer, std::optional<QString> path)
{
    if (answer.closed.isOpen())
        return;
    answer.path = std::move(path);
    answer.closed.open();
}

} // namespace

QCoro::Task<std::optional<QString>> chooseSaveFile(QWidget* parent, SaveFileRequest request)
{
    auto answer = std::make_shared<DialogAnswer>();
    auto* dialog = new QFileDialog(parent ? parent->window() : nullptr, request.title);
    dialog->setObjectName(QStringLiteral("save-file-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!request.filter.isEmpty())
        dialog->setNameFilter(request.filter);
    if (!request.defaultSuffix.isEmpty())
        dialog->setDefaultSuffix(request.defaultSuffix);
    if (!request.proposedName.isEmpty())
        dialog->selectFile(request.proposedName);

    QObject::connect(dialog, &QDialog::finished, dialog, [answer, dialog](int result) {
        const QStringList chosen = dialog->selectedFiles();
        if (result == QDialog::Accepted && !chosen.isEmpty() && !chosen.front().isEmpty())
            finish(*answer, chosen.front());
        else
            finish(*answer, std::nullopt);
    });
    // Its window closed under it: nothing was chosen.
    QObject::connect(dialog, &QObject::destroyed, [answer] { finish(*answer, std::nullopt); });
    dialog->open();

    co_await answer->closed.wait();
    co_return std::move(answer->path);
}

} // namespace orvane

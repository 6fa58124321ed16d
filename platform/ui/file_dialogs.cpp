#include "platform/ui/file_dialogs.h"

#include "platform/async/resume_later.h"
#include "platform/ui/dialog_fitting.h"
#include "platform/ui/focus_return.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QTreeView>

#include <memory>
#include <utility>

namespace orvane {
namespace {

// Room for a name column of long Persian file names beside the size, type and date.
constexpr QSize kFileDialogSize(960, 600);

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

// Resolves `answer` when `dialog` closes, with the chosen path when it was accepted.
void answerOnClose(QFileDialog* dialog, const std::shared_ptr<DialogAnswer>& answer)
{
    QObject::connect(dialog, &QDialog::finished, dialog, [answer, dialog](int result) {
        const QStringList chosen = dialog->selectedFiles();
        if (result == QDialog::Accepted && !chosen.isEmpty() && !chosen.front().isEmpty())
            finish(*answer, chosen.front());
        else
            finish(*answer, std::nullopt);
    });
    // Its window closed under it: nothing was chosen.
    QObject::connect(dialog, &QObject::destroyed, [answer] { finish(*answer, std::nullopt); });
}

// The platform's own dialog, where there is one, sizes itself. Qt's stand-in opens small, its
// name column cut and the others squeezed: it takes room for the names, the columns as wide as
// what they show, inside the window it covers.
void fitToContent(QFileDialog* dialog)
{
    auto* files = dialog->findChild<QTreeView*>();
    if (!files)
        return;
    QHeaderView* header = files->header();
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(header->fontMetrics().horizontalAdvance(u'M') * 4);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    placeInsideItsWindow(dialog, kFileDialogSize);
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
    answerOnClose(dialog, answer);
    giveFocusBackWhenClosed(dialog, parent);
    dialog->open();
    fitToContent(dialog);

    co_await answer->closed.wait();
    co_return std::move(answer->path);
}

QCoro::Task<std::optional<OpenedFile>> chooseFileToOpen(QWidget* parent, OpenFileRequest request)
{
    auto answer = std::make_shared<DialogAnswer>();
    auto* dialog = new QFileDialog(parent ? parent->window() : nullptr, request.title);
    dialog->setObjectName(request.key);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    if (!request.filter.isEmpty())
        dialog->setNameFilter(request.filter);
    answerOnClose(dialog, answer);
    giveFocusBackWhenClosed(dialog, parent);
    dialog->open();
    fitToContent(dialog);

    co_await answer->closed.wait();
    if (!answer->path)
        co_return std::nullopt;
    QFile file(*answer->path);
    if (!file.open(QIODevice::ReadOnly))
        co_return std::nullopt;
    QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        co_return std::nullopt;
    co_return OpenedFile{std::move(bytes), QFileInfo(*answer->path).fileName()};
}

} // namespace orvane

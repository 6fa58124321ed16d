#include "platform/ui/file_dialogs.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QPointer>

#include <coroutine>
#include <memory>
#include <utility>

namespace orvane {
namespace {

struct DialogAnswer
{
    bool done = false;
    std::optional<QString> path;
    std::coroutine_handle<> waiter;
};

void finish(const std::shared_ptr<DialogAnswer>& answer, std::optional<QString> path)
{
    if (answer->done)
        return;
    answer->done = true;
    answer->path = std::move(path);
    // Later, so the caller never runs inside the dialog's signal or destructor.
    if (const auto waiter = std::exchange(answer->waiter, {}))
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
}

class DialogClosed
{
public:
    explicit DialogClosed(std::shared_ptr<DialogAnswer> answer) : m_answer(std::move(answer)) {}
    bool await_ready() const noexcept { return m_answer->done; }
    void await_suspend(std::coroutine_handle<> handle) const noexcept { m_answer->waiter = handle; }
    void await_resume() const noexcept {}

private:
    std::shared_ptr<DialogAnswer> m_answer;
};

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
            finish(answer, chosen.front());
        else
            finish(answer, std::nullopt);
    });
    // Its window closed under it: nothing was chosen.
    QObject::connect(dialog, &QObject::destroyed, [answer] { finish(answer, std::nullopt); });
    dialog->open();

    co_await DialogClosed(answer);
    co_return std::move(answer->path);
}

} // namespace orvane

/*
 * Checks the save and open file choosers, which are coroutines, from tests that are not. A wrapper
 * coroutine awaits the chooser and writes its answer into a shared outcome, while the test finds
 * the dialog among the visible top-level windows, checks its setup and answers it. The event loop
 * then has to turn before the outcome is done, so the order is start, answer, drive, compare. A
 * choice, a cancel and the loss of the parent window are covered for both choosers, and the last
 * test looks at the size and columns of Qt's own dialog.
 */
#include "platform/ui/file_dialogs.h"

#include "platform/testing/sync_await.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QPointer>
#include <QTemporaryDir>
#include <QTreeView>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::processEvents;

// `done` is kept apart from `path`, because no path is itself an answer: it is what a cancelled
// dialog gives.
struct Outcome
{
    bool done = false;
    std::optional<QString> path;
};

// Callers drop the returned task and the coroutine runs on by itself. Its parameters are taken by
// value, so the frame holds its own share of the outcome and can still write to it after a failed
// ASSERT_ has ended the test.
QCoro::Task<> runInto(QCoro::Task<std::optional<QString>> task, std::shared_ptr<Outcome> outcome)
{
    outcome->path = co_await std::move(task);
    outcome->done = true;
}

// Looks at visible dialogs only, so one that is closed but not yet deleted does not count as open.
QFileDialog* openDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

TEST(SaveFileDialogTest, asksWithTheTitleFilterAndNameWithoutBlockingAndAnswersTheChoice)
{
    QTemporaryDir folder;
    const struct
    {
        const char* name;
        std::function<void(QFileDialog&)> answer;
        std::optional<QString> expected;
    } cases[] = {
        {"chosen",
         [&](QFileDialog& dialog) {
             dialog.setDirectory(folder.path());
             dialog.selectFile(folder.filePath(QStringLiteral("کالاها.xlsx")));
             // QFileDialog makes accept() protected while QDialog has it public; the call through
             // the base is virtual and still runs the file dialog's own version.
             static_cast<QDialog&>(dialog).accept();
         },
         folder.filePath(QStringLiteral("کالاها.xlsx"))},
        {"cancelled", [](QFileDialog& dialog) { dialog.reject(); }, std::nullopt},
        {"window gone", [](QFileDialog& dialog) { delete dialog.parentWidget(); }, std::nullopt},
    };
    for (const auto& c : cases) {
        auto* window = new QWidget;
        window->show();
        // Becomes null when the "window gone" case deletes the window, so the delete at the end of
        // the round is then a no-op.
        const QPointer<QWidget> watched(window);
        auto outcome = std::make_shared<Outcome>();
        // Runs up to its first suspension and returns, with the dialog already open.
        runInto(chooseSaveFile(window, SaveFileRequest{QStringLiteral("ذخیره فایل اکسل"),
                                                       QStringLiteral("فایل اکسل (*.xlsx)"),
                                                       QStringLiteral("products.xlsx"),
                                                       QStringLiteral("xlsx")}),
                outcome);
        // Opened and left open: the caller is suspended, not spinning a loop of its own.
        EXPECT_FALSE(outcome->done) << c.name;
        QFileDialog* dialog = openDialog();
        ASSERT_NE(dialog, nullptr) << c.name;
        EXPECT_EQ(dialog->parentWidget(), window) << c.name;
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal) << c.name;
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("ذخیره فایل اکسل")) << c.name;
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave) << c.name;
        EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("فایل اکسل (*.xlsx)")})
            << c.name;
        ASSERT_FALSE(dialog->selectedFiles().isEmpty()) << c.name;
        // selectedFiles() gives absolute paths, and the folder depends on where the dialog opened,
        // so only the end is compared.
        EXPECT_TRUE(dialog->selectedFiles().front().endsWith(QStringLiteral("/products.xlsx")))
            << dialog->selectedFiles().front().toStdString();

        c.answer(*dialog);
        // The answer comes on a later turn of the event loop, never inside the dialog's signal.
        EXPECT_FALSE(outcome->done) << c.name;
        ASSERT_TRUE(driveUntil([&] { return outcome->done; })) << c.name;
        EXPECT_EQ(outcome->path, c.expected) << c.name;
        delete watched.data();
        processEvents();
        // A dialog left over here would also be the one openDialog() might find in the next round.
        EXPECT_EQ(openDialog(), nullptr) << c.name << ": the dialog is gone";
    }
}

struct OpenOutcome
{
    bool done = false;
    std::optional<OpenedFile> file;
};

// The counterpart of runInto for a chooser that answers with a file's name and bytes instead of a
// path.
QCoro::Task<> openInto(QCoro::Task<std::optional<OpenedFile>> task,
                       std::shared_ptr<OpenOutcome> outcome)
{
    outcome->file = co_await std::move(task);
    outcome->done = true;
}

TEST(OpenFileDialogTest, answersTheChosenFileReadWholeOrNothing)
{
    QTemporaryDir folder;
    const QString full = folder.filePath(QStringLiteral("فاکتور.pdf"));
    const QString empty = folder.filePath(QStringLiteral("خالی.pdf"));
    {
        // Both files close at the end of this block, which puts the bytes on disk before a dialog
        // reads them.
        QFile file(full);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4 bytes");
        QFile nothing(empty);
        // Opening for writing creates the file; nothing is written, so its size stays 0.
        ASSERT_TRUE(nothing.open(QIODevice::WriteOnly));
    }
    const auto choose = [&](const QString& path) {
        // Only builds the answer, which runs later, when its case comes up; the path is copied
        // into it for that reason.
        return [&, path](QFileDialog& dialog) {
            dialog.setDirectory(folder.path());
            dialog.selectFile(path);
            static_cast<QDialog&>(dialog).accept();
        };
    };
    const struct
    {
        const char* name;
        std::function<void(QFileDialog&)> answer;
        // None means that no file is expected. An empty file gives the same answer as a cancel,
        // although the dialog was accepted.
        std::optional<QByteArray> bytes;
    } cases[] = {
        {"chosen", choose(full), QByteArray("%PDF-1.4 bytes")},
        {"an empty file", choose(empty), std::nullopt},
        {"cancelled", [](QFileDialog& dialog) { dialog.reject(); }, std::nullopt},
        {"window gone", [](QFileDialog& dialog) { delete dialog.parentWidget(); }, std::nullopt},
    };
    for (const auto& c : cases) {
        auto* window = new QWidget;
        window->show();
        const QPointer<QWidget> watched(window);
        auto outcome = std::make_shared<OpenOutcome>();
        openInto(chooseFileToOpen(window, {QStringLiteral("انتخاب فایل"),
                                           QStringLiteral("open-test-dialog"),
                                           QStringLiteral("PDF (*.pdf)")}),
                 outcome);
        EXPECT_FALSE(outcome->done) << c.name;
        QFileDialog* dialog = openDialog();
        ASSERT_NE(dialog, nullptr) << c.name;
        EXPECT_EQ(dialog->objectName(), QStringLiteral("open-test-dialog")) << c.name;
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen) << c.name;
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile) << c.name;

        c.answer(*dialog);
        ASSERT_TRUE(driveUntil([&] { return outcome->done; })) << c.name;
        // Asserted, because the lines below dereference the file.
        ASSERT_EQ(outcome->file.has_value(), c.bytes.has_value()) << c.name;
        if (c.bytes) {
            EXPECT_EQ(outcome->file->bytes, *c.bytes) << c.name;
            EXPECT_EQ(outcome->file->fileName, QStringLiteral("فاکتور.pdf")) << "no folders";
        }
        delete watched.data();
        processEvents();
        EXPECT_EQ(openDialog(), nullptr) << c.name << ": the dialog is gone";
    }
}

// Qt's own dialog (there is no platform's dialog under the offscreen platform) opens roomy and
// centred over the window it covers, its columns as wide as their titles and contents, the name
// taking the rest.
TEST(OpenFileDialogTest, QtsOwnDialogIsSizedToItsContent)
{
    QTemporaryDir folder;
    QFile file(folder.filePath(
        QStringLiteral("صورت‌حساب فروشگاه مرکزی شماره ۱۴۰۳.pdf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF");
    // Closed first, so the file is complete before the dialog lists the folder.
    file.close();
    auto* window = new QWidget;
    window->setGeometry(40, 30, 1280, 720);
    window->show();
    const QPointer<QWidget> watched(window);
    auto outcome = std::make_shared<OpenOutcome>();
    openInto(chooseFileToOpen(window, {QStringLiteral("انتخاب فایل"),
                                       QStringLiteral("open-test-dialog"), QString()}),
             outcome);
    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(folder.path());
    auto* files = dialog->findChild<QTreeView*>();
    ASSERT_NE(files, nullptr);
    // Qt's dialog has a list view and a detail view; the columns belong to the detail view, which
    // is shown so that they get laid out.
    files->setVisible(true);
    // The file system model fills itself in the background; measured before the row is there, the
    // columns would have no contents to fit.
    ASSERT_TRUE(driveUntil([&] { return files->model()->rowCount(files->rootIndex()) == 1; }));
    processEvents(3);

    // In a window of 1280 by 720 this leaves 160 at each side and 60 above and below when centred.
    EXPECT_EQ(dialog->size(), QSize(960, 600));
    EXPECT_TRUE(window->geometry().contains(dialog->geometry()));
    QHeaderView* header = files->header();
    // Starts at 1, as the name column follows another rule and is checked after the loop.
    for (int column = 1; column < header->count(); ++column) {
        SCOPED_TRACE(column);
        if (header->isSectionHidden(column))
            continue;
        EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column));
        // sizeHintForColumn() is protected in QTreeView and public in its base, hence the cast.
        EXPECT_GE(header->sectionSize(column),
                  static_cast<QAbstractItemView*>(files)->sizeHintForColumn(column));
    }
    // The name column gets what the others leave, so there is a lower bound to check and no exact
    // width.
    EXPECT_GE(header->sectionSize(0), files->viewport()->width() / 3);

    // Answers the chooser, so that its coroutine finishes before the window goes.
    dialog->reject();
    ASSERT_TRUE(driveUntil([&] { return outcome->done; }));
    delete watched.data();
    processEvents();
}

} // namespace
} // namespace orvane

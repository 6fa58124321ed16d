#pragma once

// The system's file dialogs awaited as tasks of their answer. Each is opened with
// QFileDialog::open() (never exec() or the static helpers, which run a nested event loop) and the
// caller resumes on a later turn of the event loop once it has closed.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace orvane {

struct SaveFileRequest
{
    QString title;
    // One filter in the dialog's form, such as "Spreadsheet (*.xlsx)".
    QString filter;
    QString proposedName;
    // Added when the user types a name without one.
    QString defaultSuffix;
};

// A save dialog, window-modal over the window of `parent` (application-modal without one). The
// chosen path, or nothing when it is cancelled or its window goes away.
QCoro::Task<std::optional<QString>> chooseSaveFile(QWidget* parent, SaveFileRequest request);

struct OpenFileRequest
{
    QString title;
    // The dialog's key (object name), for tests that answer it.
    QString key;
    QString filter;
};

// A file the user chose to open, read whole.
struct OpenedFile
{
    QByteArray bytes;
    QString fileName; // without folders
};

// An open dialog for one existing file, window-modal like the save dialog. The file read whole,
// or nothing when it is cancelled, its window goes away, or the file is unreadable or empty.
QCoro::Task<std::optional<OpenedFile>> chooseFileToOpen(QWidget* parent, OpenFileRequest request);

} // namespace orvane

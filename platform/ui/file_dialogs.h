#pragma once

// The system's file dialogs awaited as tasks of their answer. Each is opened with
// QFileDialog::open() (never exec() or the static helpers, which run a nested event loop) and the
// caller resumes on a later turn of the event loop once it has closed.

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

} // namespace orvane

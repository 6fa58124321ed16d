#pragma once

// What the small dialogs share, so that a dialog says only its fields, texts, keys and request:
// the column with its title, the row of «انصراف» and the action at its foot, and the opening of
// the dialog at its own width.

#include "platform/providers/providers.h"
#include "platform/ui/modal.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace orvane {

class BusyButton;

inline const QString kDialogCancelText = QStringLiteral("انصراف");

// The dialog's column, 24 from its sides and top and 20 from its foot, and its title on top.
QVBoxLayout* dialogColumn(QWidget* dialog, const QString& title, int spacing,
                          const QString& titleKey = {});

// The row at a dialog's foot, at its trailing end: «انصراف» as a text button, then the action,
// which turns into a spinner while its request runs.
struct DialogActions
{
    QHBoxLayout* row;
    QPushButton* cancel;
    BusyButton* confirm;
};
DialogActions dialogActions(QWidget* dialog, const QString& cancelKey, const QString& confirmText,
                            const QString& confirmKey, std::function<void()> cancel,
                            std::function<void()> confirm);

// The question before a step that cannot be undone (delete, decline, end, reverse): «انصراف» is
// what Enter presses, the step a filled button, in the error colours when `danger`.
struct DestructiveQuestion
{
    QString key; // of the dialog's content
    QString title;
    QString message;
    QString yesText;
    QString yesKey;
    QString noKey = {};
    bool danger = false;
};
// True only when the step was chosen.
QCoro::Task<bool> confirmDestructive(QWidget* anchor, DestructiveQuestion question);

// Opens `Dialog(container, value, closer)` over the window of `anchor`, at most `Dialog::kWidth`
// wide; what it closes with, or nothing when it is dismissed.
template<typename Dialog, typename Result, typename Value>
QCoro::Task<std::optional<Result>> showDialogOf(QWidget* anchor, ProviderContainer& container,
                                                Value value, bool barrierDismissible = true)
{
    ProviderContainer* scope = &container;
    DialogOptions options;
    options.maxWidth = Dialog::kWidth;
    options.barrierDismissible = barrierDismissible;
    co_return co_await showDialog<Result>(
        anchor,
        [scope, value = std::move(value)](ModalCloser<Result> closer) -> QWidget* {
            return new Dialog(*scope, value, std::move(closer));
        },
        options);
}

} // namespace orvane

#pragma once

// What the small dialogs share, so that a dialog says only its fields, texts, keys and request:
// the column with its title, the row of «انصراف» and the action at its foot, the request it sends
// with its busy state and error line, and the opening of the dialog at its own width.

#include "api/connection_status.h"
#include "platform/async/guarded.h"
#include "platform/providers/providers.h"
#include "platform/ui/modal.h"
#include "widgets/kit/failure_message.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

class QBoxLayout;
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

// What a dialog or sheet that sends one request keeps besides its fields: the container it reads
// through, whether the request runs, the error line over its foot, and the foot's «انصراف» (when
// it has one) and busy action.
class DialogFrame : public QWidget
{
public:
    bool isBusy() const { return m_busy; }

protected:
    DialogFrame(ProviderContainer& container, QWidget* parent);

    // Draws the dialog again from its state; by default only the foot's busy state.
    virtual void render() { showBusy(); }

    // The error line keyed `key`, empty until a request fails, added to `column`.
    void addErrorLine(QBoxLayout* column, const QString& key);
    // «انصراف» and the action (see dialogActions), kept as the frame's; the row to add.
    QHBoxLayout* addActions(const QString& cancelKey, const QString& confirmText,
                            const QString& confirmKey, std::function<void()> cancel,
                            std::function<void()> confirm);
    // The action alone, pressed by Enter, at its text's width at the start of `column`.
    void addLeadingAction(QBoxLayout* column, const QString& text, const QString& key,
                          std::function<void()> confirm);
    // While the request runs «انصراف» is off and the action a spinner; idle, the action is
    // enabled while `ready`.
    void showBusy(bool ready = true);
    // The request starts: busy, the error line cleared.
    void beginRequest();
    // The request failed: free again with `message` on the error line.
    void endRequest(const QString& message);

    // Sends the task `request()` makes as the frame's one request, from its own detached
    // coroutine so that a dialog closed meanwhile drops it whole: `done` gets its answer once it
    // went through (the frame stays busy, about to close); a `Refusal` (none when void) puts its
    // message on the error line, any other failure `fallback`.
    template<typename Refusal, typename Request, typename Done>
    void send(Request request, Done done, QString fallback = genericFallbackText());

    ProviderContainer& m_container;
    bool m_busy = false;
    QLabel* m_error = nullptr;
    QPushButton* m_cancel = nullptr;
    BusyButton* m_confirm = nullptr;

private:
    template<typename Refusal, typename Request, typename Done>
    QCoro::Task<> sendTask(Request request, Done done, QString fallback);
    void startDetached(QCoro::Task<> task);
};

template<typename Refusal, typename Request, typename Done>
void DialogFrame::send(Request request, Done done, QString fallback)
{
    beginRequest();
    render();
    startDetached(sendTask<Refusal>(std::move(request), std::move(done), std::move(fallback)));
}

// The message of `failure`: a `Refusal`'s own (none when void), else `fallback`.
template<typename Refusal> QString failureText(std::exception_ptr failure, const QString& fallback)
{
    if constexpr (std::is_void_v<Refusal>)
        return fallback;
    else
        return failureMessage<Refusal>(failure, fallback);
}

template<typename Refusal, typename Request, typename Done>
QCoro::Task<> DialogFrame::sendTask(Request request, Done done, QString fallback)
{
    std::exception_ptr failure;
    try {
        if constexpr (std::is_void_v<typename decltype(request())::value_type>) {
            co_await guarded(this, request());
            done();
        } else {
            done(co_await guarded(this, request()));
        }
        co_return;
    } catch (...) {
        // Nobody awaits this task: any failure ends here, as a message.
        failure = std::current_exception();
    }
    endRequest(failureText<Refusal>(std::move(failure), fallback));
    render();
}

// A dialog or sheet that sends one request and closes with a `Result` through the closer it
// keeps; showDialogOf opens it by its type alone.
template<typename Result> class ResultDialog : public DialogFrame
{
public:
    using ResultType = Result;
    // Whether a tap outside closes it with nothing.
    static constexpr bool kBarrierDismissible = true;

protected:
    ResultDialog(ProviderContainer& container, ModalCloser<Result> closer, QWidget* parent)
        : DialogFrame(container, parent), m_closer(std::move(closer))
    {
    }

    ModalCloser<Result> m_closer;
};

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
// wide, closed by a tap outside unless the dialog says otherwise; what it closes with, or nothing
// when it is dismissed.
template<typename Dialog, typename Result = typename Dialog::ResultType, typename Value>
QCoro::Task<std::optional<Result>>
showDialogOf(QWidget* anchor, ProviderContainer& container, Value value,
             bool barrierDismissible = Dialog::kBarrierDismissible)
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

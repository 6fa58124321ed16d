#pragma once

// Dialogs and bottom sheets awaited as tasks of their result. Each is modal over the main window
// (shown, never exec()), drawn over a dimmed barrier that covers the window: the window under
// takes no input, and the keys it is still sent go to the top modal. Esc closes the top one with
// nothing, as does a tap on the barrier or a drag of a sheet's handle where allowed; the content
// closes it with a value through its closer.
// A modal belongs to the widget it was opened from: when that widget leaves the screen (its
// page popped, replaced or covered, the session ended) or goes away, it closes with nothing.
// The first text field of the content has the focus when it opens; without one, its default
// push button (QPushButton::setDefault) has it, so Enter presses what the dialog marked. Either
// way the focus it opens with shows as keyboard focus does, however the modal was opened.

#include <QPointer>

#include <QCoro/QCoroTask>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace orvane {

struct DialogOptions
{
    bool barrierDismissible = true; // a tap outside the dialog closes it with nothing
    int maxWidth = 560;
};

struct SheetOptions
{
    bool barrierDismissible = true;
    bool dragDismissible = true; // dragging the handle down far enough closes it with nothing
    int maxWidth = 640;
    // Height as a part of the window's; without it the content's own height, at most 90 %.
    std::optional<double> heightFactor{};
};

// Set on a modal's window until the focus it opened with has come in: that focus is shown as
// keyboard focus (the focus ring reads it), even when the modal was opened with the mouse.
inline constexpr char kShowFocusAtOpenProperty[] = "orvaneShowFocusAtOpen";

// The first field a user would type into inside `content`, in the order Tab visits them: an
// enabled, editable text field, spin box or editable combo box; null when there is none.
QWidget* firstInputField(QWidget* content);

// The enabled default push button shown inside `content` (the one Enter presses), or null.
QWidget* defaultButtonIn(QWidget* content);

// Where the focus goes when `content` opens: its first field, else its default button, else null.
QWidget* openingFocusIn(QWidget* content);

// Whether a dialog or sheet is open over the window of `widget`: its window takes no input then.
bool modalOpenOver(const QWidget* widget);

// Windows at least this wide show sheets as centred dialogs of the sheet's width, narrower
// ones as bottom sheets; without a width (the default) sheets are always bottom sheets. The
// application sets it once from its window size classes.
void setSheetDialogMinWindowWidth(std::optional<int> windowWidth);
std::optional<int> sheetDialogMinWindowWidth();

namespace detail {

class ModalOverlay;

struct ModalState
{
    bool done = false;
    bool accepted = false;
    std::coroutine_handle<> waiter;
    QPointer<ModalOverlay> overlay;
};

enum class ModalKind { dialog, sheet };

struct ModalSpec
{
    ModalKind kind = ModalKind::dialog;
    bool barrierDismissible = true;
    bool dragDismissible = false;
    int maxWidth = 560;
    std::optional<double> heightFactor{};
};

// Opens the overlay over the window of `anchor` with the content `build` makes. Without an
// anchor the state comes back finished with nothing.
std::shared_ptr<ModalState>
openModal(QWidget* anchor, const ModalSpec& setup,
          const std::function<QWidget*(const std::shared_ptr<ModalState>&)>& build);
// Closes the modal: accepted when the content gave a value.
void closeModal(const std::shared_ptr<ModalState>& state, bool accepted);

// Resumes on a later turn of the event loop once the modal has closed, so the caller never
// runs inside the dialog's own signal handlers or destructor.
class ModalAwaiter
{
public:
    explicit ModalAwaiter(std::shared_ptr<ModalState> state) : m_state(std::move(state)) {}
    bool await_ready() const noexcept { return m_state->done; }
    void await_suspend(std::coroutine_handle<> handle) const noexcept { m_state->waiter = handle; }
    void await_resume() const noexcept {}

private:
    std::shared_ptr<ModalState> m_state;
};

} // namespace detail

// Handed to the content of a modal: closes it with a value or with nothing. Copies share the
// modal; after the first close every call does nothing.
template<typename T> class ModalCloser
{
public:
    ModalCloser(std::shared_ptr<detail::ModalState> state, std::shared_ptr<std::optional<T>> slot)
        : m_state(std::move(state)), m_slot(std::move(slot))
    {
    }

    void close(T value) const
    {
        if (m_state->done)
            return;
        *m_slot = std::move(value);
        detail::closeModal(m_state, true);
    }
    void dismiss() const { detail::closeModal(m_state, false); }
    bool isOpen() const { return !m_state->done; }

private:
    std::shared_ptr<detail::ModalState> m_state;
    std::shared_ptr<std::optional<T>> m_slot;
};

// Makes the content of a modal (a new widget that the modal then owns).
template<typename T> using ModalBuilder = std::function<QWidget*(ModalCloser<T>)>;

namespace detail {

template<typename T>
QCoro::Task<std::optional<T>> showModal(QWidget* anchor, ModalBuilder<T> build, ModalSpec setup)
{
    auto slot = std::make_shared<std::optional<T>>();
    const std::shared_ptr<ModalState> state =
        openModal(anchor, setup, [&build, &slot](const std::shared_ptr<ModalState>& opened) {
            return build(ModalCloser<T>(opened, slot));
        });
    co_await ModalAwaiter(state);
    if (!state->accepted)
        co_return std::nullopt;
    co_return std::move(*slot);
}

} // namespace detail

// A dialog centred over the window of `anchor`; completes with the value the content closes it
// with, or with nothing when it is dismissed or its window goes away.
template<typename T>
QCoro::Task<std::optional<T>> showDialog(QWidget* anchor, ModalBuilder<T> build,
                                         DialogOptions options = {})
{
    return detail::showModal<T>(anchor, std::move(build),
                                detail::ModalSpec{detail::ModalKind::dialog,
                                                  options.barrierDismissible, false,
                                                  options.maxWidth, std::nullopt});
}

// A sheet rising from the bottom edge of the window of `anchor`, with a drag handle on top; a
// centred dialog of the same width on windows of at least sheetDialogMinWindowWidth().
template<typename T>
QCoro::Task<std::optional<T>> showSheet(QWidget* anchor, ModalBuilder<T> build,
                                        SheetOptions options = {})
{
    return detail::showModal<T>(
        anchor, std::move(build),
        detail::ModalSpec{detail::ModalKind::sheet, options.barrierDismissible,
                          options.dragDismissible, options.maxWidth, options.heightFactor});
}

} // namespace orvane

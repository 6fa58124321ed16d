/*
 * Builds the shared parts of small dialogs and keeps the state of their one request. A subclass
 * first adds its error line and actions, which fill the frame's pointers. The header's send() then
 * calls beginRequest(), renders, and starts the task; a failure goes through endRequest() and
 * another render. The busy flag and error text are changed apart from the buttons, which follow
 * only when showBusy() runs.
 */
#include "widgets/kit/dialog_parts.h"

#include "platform/ui/detached.h"
#include "widgets/catalog_question.h"
#include "widgets/form_parts.h"
#include "widgets/kit/busy_button.h"
#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

QVBoxLayout* dialogColumn(QWidget* dialog, const QString& title, int spacing,
                          const QString& titleKey)
{
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(spacing);
    auto* heading = new QLabel(title, dialog);
    heading->setObjectName(titleKey);
    heading->setWordWrap(true);
    heading->setFont(currentOrvaneTheme().font(TextRole::titleLarge));
    column->addWidget(heading);
    return column;
}

// The buttons belong to the dialog at once, but the row has no parent until the caller adds it to
// a layout.
DialogActions dialogActions(QWidget* dialog, const QString& cancelKey, const QString& confirmText,
                            const QString& confirmKey, std::function<void()> cancel,
                            std::function<void()> confirm)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    auto* cancelButton = new QPushButton(kDialogCancelText, dialog);
    cancelButton->setObjectName(cancelKey);
    cancelButton->setProperty("orvaneVariant", QStringLiteral("text"));
    // With the dialog as context, the connection ends when the dialog is destroyed, so the
    // callback is not run after that.
    QObject::connect(cancelButton, &QPushButton::clicked, dialog, std::move(cancel));
    row->addWidget(cancelButton);
    auto* confirmButton = new BusyButton(confirmText, confirmKey, dialog);
    QObject::connect(confirmButton, &QPushButton::clicked, dialog, std::move(confirm));
    row->addWidget(confirmButton);
    return {row, cancelButton, confirmButton};
}

DialogFrame::DialogFrame(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container)
{
}

// Optional: without this call m_error stays null, and beginRequest() and endRequest() change only
// the busy flag.
void DialogFrame::addErrorLine(QBoxLayout* column, const QString& key)
{
    m_error = errorLine(this, Qt::AlignLeading);
    m_error->setObjectName(key);
    column->addWidget(m_error);
}

QHBoxLayout* DialogFrame::addActions(const QString& cancelKey, const QString& confirmText,
                                     const QString& confirmKey, std::function<void()> cancel,
                                     std::function<void()> confirm)
{
    const DialogActions actions = dialogActions(this, cancelKey, confirmText, confirmKey,
                                                std::move(cancel), std::move(confirm));
    m_cancel = actions.cancel;
    m_confirm = actions.confirm;
    return actions.row;
}

// Sets only m_confirm; m_cancel stays null unless addActions() is called too.
void DialogFrame::addLeadingAction(QBoxLayout* column, const QString& text, const QString& key,
                                   std::function<void()> confirm)
{
    m_confirm = new BusyButton(text, key, this);
    m_confirm->setDefault(true);
    // At its text's width at the sheet's start, not a pill across the sheet.
    column->addWidget(m_confirm, 0, Qt::AlignLeading);
    connect(m_confirm, &QPushButton::clicked, this, std::move(confirm));
}

// Either button may be missing, depending on how the foot was built. While busy, ready has no
// effect, since the action is disabled anyway.
void DialogFrame::showBusy(bool ready)
{
    if (m_cancel)
        m_cancel->setEnabled(!m_busy);
    if (m_confirm)
        m_confirm->setBusy(m_busy, ready);
}

// Changes no button: send() renders right after it, and a render() override has to call showBusy()
// for the spinner to appear.
void DialogFrame::beginRequest()
{
    m_busy = true;
    if (m_error)
        setErrorText(m_error, QString());
}

void DialogFrame::endRequest(const QString& message)
{
    // Cleared before the render that follows in sendTask(), so that showBusy() finds the frame
    // idle and enables the buttons again.
    m_busy = false;
    if (m_error)
        setErrorText(m_error, message);
}

void DialogFrame::startDetached(QCoro::Task<> task)
{
    // Lets the header's send() template start its task without the header including the detached
    // runner.
    runDetached(std::move(task));
}

QCoro::Task<bool> confirmDestructive(QWidget* anchor, DestructiveQuestion question)
{
    const std::optional<bool> yes =
        co_await askCatalogQuestion(anchor, CatalogQuestion{.objectName = std::move(question.key),
                                                            .title = std::move(question.title),
                                                            .message = std::move(question.message),
                                                            .noKey = std::move(question.noKey),
                                                            .yesText = std::move(question.yesText),
                                                            .yesKey = std::move(question.yesKey),
                                                            .yesFilled = true,
                                                            .yesDanger = question.danger,
                                                            .destructive = true});
    // The answer has three states: yes, no, and empty. Only a yes equals true, so an empty one
    // gives false.
    co_return yes == true;
}

} // namespace orvane

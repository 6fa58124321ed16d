/*
 * Asks the user before a page with unsaved input is left. The constructor installs a check as the
 * page's pop guard; a request to leave runs through decide() to mayLeave(), which either answers
 * at once or waits for the dialog that buildQuestion() fills. The buttons send their answer back
 * through the modal closer.
 */
#include "widgets/unsaved_changes_guard.h"

#include "platform/router/pop_guard.h"
#include "platform/ui/modal.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace orvane {
namespace {

QWidget* buildQuestion(const UnsavedChangesGuard::Question& question, ModalCloser<bool> closer)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* content = new QWidget;
    content->setObjectName(question.dialogName);
    QVBoxLayout* column = bareColumn(content, 0);

    auto* title = new QLabel(question.title);
    // Plain text, so that markup characters in a page's own wording show as written.
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    title->setFont(theme.font(TextRole::headlineSmall));
    column->addWidget(title);
    column->addSpacing(16);

    auto* message = new QLabel(question.message);
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setFont(theme.font(TextRole::bodyMedium));
    message->setProperty("orvaneTone", QStringLiteral("variant"));
    column->addWidget(message);
    column->addSpacing(24);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    const auto button = [&actions](const QString& label, const QString& name) {
        auto* b = new QPushButton(label);
        b->setObjectName(name);
        b->setProperty("orvaneVariant", QStringLiteral("text"));
        b->setCursor(Qt::PointingHandCursor);
        actions->addWidget(b);
        return b;
    };
    QPushButton* stay = button(UnsavedChangesGuard::kStayLabel, question.stayName);
    QPushButton* leave = button(UnsavedChangesGuard::kLeaveLabel, question.leaveName);
    // The handlers outlive this function, so each holds its own copy of the closer.
    QObject::connect(stay, &QPushButton::clicked, [closer] { closer.close(false); });
    QObject::connect(leave, &QPushButton::clicked, [closer] { closer.close(true); });
    column->addLayout(actions);
    // Leaving drops the changes: Enter stays.
    stay->setDefault(true);
    return content;
}

// Takes the QPointer by value, so the coroutine owns its copy and can tell whether the guard still
// exists when it starts.
QCoro::Task<bool> decide(QPointer<UnsavedChangesGuard> guard)
{
    // A guard gone with its page has nothing left to protect.
    if (!guard)
        co_return true;
    co_return co_await guard->mayLeave();
}

} // namespace

UnsavedChangesGuard::UnsavedChangesGuard(QWidget* page) : UnsavedChangesGuard(page, Question()) {}

UnsavedChangesGuard::UnsavedChangesGuard(QWidget* page, Question question)
    : QObject(page), m_page(page), m_question(std::move(question))
{
    // Without the guard (deleted on its own) the installed check lets the page go.
    QPointer<UnsavedChangesGuard> self(this);
    setPopGuard(page, [self]() { return decide(self); });
}

void UnsavedChangesGuard::setStateSource(std::function<bool()> dirty, std::function<bool()> saving)
{
    m_dirtySource = std::move(dirty);
    m_savingSource = std::move(saving);
}

QCoro::Task<bool> UnsavedChangesGuard::mayLeave()
{
    // The state is read at the moment of leaving. Saving matters only for a dirty page, so a
    // saving source is not asked while the page is unchanged.
    if (!isDirty() || isSaving())
        co_return true;
    co_return co_await confirmDiscard(m_page, m_question);
}

QCoro::Task<bool> UnsavedChangesGuard::confirmDiscard(QWidget* anchor)
{
    return confirmDiscard(anchor, Question());
}

QCoro::Task<bool> UnsavedChangesGuard::confirmDiscard(QWidget* anchor, Question question)
{
    // The question is copied into the builder, which therefore does not depend on the caller's
    // object.
    auto dialog = showDialog<bool>(anchor, [question](ModalCloser<bool> closer) {
        return buildQuestion(question, std::move(closer));
    });
    const std::optional<bool> answer = co_await std::move(dialog);
    // A dialog closed without either button gives no value, which counts as staying.
    co_return answer.value_or(false);
}

} // namespace orvane

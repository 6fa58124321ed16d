/*
 * Runs the draft, issue and revision actions of the invoice form from its buttons and shortcuts.
 * Each action hands its steps to runAction(), which holds m_busy while they run and gives back an
 * invoice id or none; only an id leads on to the message or the navigation. The form controller
 * supplies the state and does the saving, while the Host callbacks answer for the page. A Host
 * callback left empty is skipped: not revising, nothing paid, no question before issuing. render()
 * derives the buttons from the controller's state and m_busy, so it runs on form changes and at
 * both ends of an action.
 */
#include "features/invoicing/invoice_save_bar.h"

#include "features/invoicing/invoice_form_of_type.h"
#include "features/invoicing/invoice_totals_footer.h"
#include "formatting/formatting_providers.h"
#include "formatting/money_format.h"
#include "foundation/invoicing_exception.h"
#include "invoicing/invoice_form_controller.h"
#include "invoicing/invoice_form_state.h"
#include "invoicing/invoice_labels.h"
#include "invoicing/invoicing_providers.h"
#include "platform/async/guarded.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "widgets/action_row.h"
#include "widgets/catalog_question.h"
#include "widgets/kit/form_controls.h"
#include "widgets/responsive_layout.h"
#include "widgets/unsaved_changes_guard.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <chrono>
#include <exception>
#include <utility>

namespace orvane {
namespace {

QPushButton* saveBarButton(const QString& text, const QString& key, const QString& variant,
                           QWidget* parent)
{
    QPushButton* button = keyedButton(text, key, variant, parent);
    button->setMinimumHeight(44);
    return button;
}

// Shared by the page's guard and confirmDiscard(), so both ways of leaving ask with the same words
// and dialog keys.
UnsavedChangesGuard::Question invoiceDiscardQuestion()
{
    UnsavedChangesGuard::Question question;
    question.title = QStringLiteral("تغییرات ذخیره نشده");
    question.message = QStringLiteral("این فاکتور تغییراتی دارد که هنوز ذخیره نشده است. بدون "
                                      "ذخیره خارج می‌شوید؟");
    question.dialogName = InvoiceSaveBar::kDiscardDialogKey;
    question.stayName = InvoiceSaveBar::kDiscardStayKey;
    question.leaveName = InvoiceSaveBar::kDiscardLeaveKey;
    return question;
}

} // namespace

InvoiceSaveBar::InvoiceSaveBar(ProviderContainer& container, InvoiceType type,
                               std::optional<qint64> formKey, QWidget* page, Host host,
                               QWidget* parent)
    : QWidget(parent), m_container(container), m_type(type), m_formKey(formKey), m_page(page),
      m_host(std::move(host))
{
    setObjectName(kBarKey);
    SnackBarHost::keepAbove(this);
    auto* column = new QVBoxLayout(this);
    // Off the window's edges, as the totals above are.
    column->setContentsMargins(16, 0, 16, 12);
    // The buttons keep to the form's width, as the totals above them do.
    auto* buttons = new ActionRow(this);
    m_saveDraft = saveBarButton(QStringLiteral("ذخیره پیش‌نویس"), kSaveDraftKey,
                                QStringLiteral("outlined"), this);
    m_saveDraft->setToolTip(QStringLiteral("ذخیره پیش‌نویس (Ctrl+S)"));
    // Read once: the issue button's text and tooltip stay as chosen here, while render() asks
    // `revising` again each time.
    const bool isReturn = m_host.isReturn && m_host.isReturn();
    m_issue = saveBarButton(isReturn ? QStringLiteral("ثبت برگشت") : QStringLiteral("صدور فاکتور"),
                            kIssueKey, QString(), this);
    m_issue->setToolTip(m_issue->text() + QStringLiteral(" (Ctrl+Enter)"));
    m_saveRevision =
        saveBarButton(QStringLiteral("ذخیره تغییرات"), kSaveRevisionKey, QString(), this);
    m_saveRevision->setToolTip(QStringLiteral("ذخیره تغییرات (Ctrl+S)"));
    buttons->addButton(m_saveDraft);
    buttons->addButton(m_issue);
    buttons->addButton(m_saveRevision);
    auto* center = new ResponsiveCenter(buttons, InvoiceTotalsFooter::kMaxContentWidth, this);
    center->setExpandedMaxWidth(InvoiceTotalsFooter::kExpandedMaxContentWidth);
    column->addWidget(center);

    connect(m_saveDraft, &QPushButton::clicked, this, [this] { runDetached(saveDraft()); });
    connect(m_issue, &QPushButton::clicked, this, [this] { runDetached(issue()); });
    connect(m_saveRevision, &QPushButton::clicked, this, [this] { runDetached(saveRevision()); });
    // Lets eventFilter() see the key presses of the three buttons.
    for (QPushButton* button : {m_saveDraft, m_issue, m_saveRevision})
        button->installEventFilter(this);

    // Anywhere on the page, as a cashier expects: Ctrl+S saves, Ctrl+Enter issues.
    QWidget* scope = m_page ? m_page.data() : this;
    auto* save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), scope);
    // The shortcut fires while the focus is on the scope or on a widget inside it; without a page
    // the scope is the bar alone.
    save->setContext(Qt::WidgetWithChildrenShortcut);
    connect(save, &QShortcut::activated, this, [this] {
        // Asked at the press, so the shortcut picks the same action as the button that is visible
        // for that mode.
        const bool revising = m_host.revising && m_host.revising();
        runDetached(revising ? saveRevision() : saveDraft());
    });
    // Qt reports the main Enter and the keypad's as two different keys, so each gets its own
    // shortcut.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* issueKey = new QShortcut(QKeySequence(Qt::CTRL | key), scope);
        issueKey->setContext(Qt::WidgetWithChildrenShortcut);
        connect(issueKey, &QShortcut::activated, this, [this] {
            // Revising hides the issue button, and this keeps its shortcut from issuing as well.
            if (!(m_host.revising && m_host.revising()))
                runDetached(issue());
        });
    }

    if (m_page) {
        m_guard = new UnsavedChangesGuard(m_page, invoiceDiscardQuestion());
        // Read when leaving: a form marked unchanged after loading tells nobody.
        m_guard->setStateSource([this] { return controller().isDirty(); },
                                [this] { return controller().state().submitting || m_busy; });
    }
    // Form changes redraw the buttons for as long as m_form holds the subscription; the direct
    // call below draws the starting state without waiting for one.
    m_form = listenToInvoiceFormOfType(m_container, m_type, m_formKey, [this] { render(); });
    render();
}

InvoiceSaveBar::~InvoiceSaveBar() = default;

// Looked up on each call instead of being kept as a member, so the steps can ask again after a
// wait.
InvoiceFormController& InvoiceSaveBar::controller() const
{
    return invoiceFormOfType(m_container, m_type, m_formKey);
}

void InvoiceSaveBar::render()
{
    const bool revising = m_host.revising && m_host.revising();
    // Either flag turns all three buttons off, the hidden ones too, so a change of mode cannot
    // reveal an enabled one during a save.
    const bool enabled = !controller().state().submitting && !m_busy;
    m_saveDraft->setVisible(!revising);
    m_issue->setVisible(!revising);
    m_saveRevision->setVisible(revising);
    for (QPushButton* button : {m_saveDraft, m_issue, m_saveRevision})
        button->setEnabled(enabled);
}

bool InvoiceSaveBar::eventFilter(QObject* watched, QEvent* event)
{
    // Enter presses the focused button, as Space does.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* button = qobject_cast<QPushButton*>(watched);
        if (button && key->modifiers() == Qt::NoModifier &&
            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // The key is consumed even when the button is disabled, so the press does not travel
            // on to another handler. Enter with Ctrl does not reach this branch and stays with the
            // shortcuts.
            if (button->isEnabled())
                button->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void InvoiceSaveBar::showSnack(const QString& text)
{
    // Without a host around the bar the message is dropped, and the action goes on.
    if (SnackBarHost* host = SnackBarHost::of(this))
        host->show(SnackBar{text, {}, std::chrono::seconds(4)});
}

void InvoiceSaveBar::reportFailure(std::exception_ptr failure)
{
    // The general text stands unless the rethrown exception is an InvoicingException, which
    // carries its own message for the user.
    QString message = kUnexpected;
    try {
        std::rethrow_exception(failure);
    } catch (const InvoicingException& refused) {
        message = refused.message();
    } catch (...) {
    }
    if (m_host.showError)
        m_host.showError(message);
}

void InvoiceSaveBar::goToDetail(qint64 id)
{
    if (m_host.replaceWith)
        m_host.replaceWith(invoiceDetailRouteOf(id, m_type));
}

QCoro::Task<std::optional<qint64>> InvoiceSaveBar::runAction(Steps steps)
{
    // Disabled buttons do not stop the shortcuts, so this check does. A second Ctrl+S while the
    // revision question is open finds m_busy true and ends with none. Nothing is awaited between
    // the check and the assignment, so two presses cannot both pass.
    if (m_busy || controller().state().submitting)
        co_return std::nullopt;
    m_busy = true;
    render();
    std::optional<qint64> outcome;
    std::exception_ptr failure;
    try {
        outcome = co_await guarded(this, (this->*steps)());
    } catch (...) {
        // Kept for later, so that the bar is ready again before the page shows the error.
        failure = std::current_exception();
    }
    // Cleared before the buttons are drawn again, however the steps ended: a question answered
    // "no" leaves them ready for the next press.
    m_busy = false;
    render();
    // The caller gets the same empty result as for a stopped action, so it neither shows a success
    // message nor leaves the page.
    if (failure) {
        reportFailure(failure);
        co_return std::nullopt;
    }
    co_return outcome;
}

QCoro::Task<std::optional<qint64>> InvoiceSaveBar::draftSteps()
{
    co_return co_await guarded(this, controller().saveDraft());
}

// The checks come before the question, so the user is not asked to confirm changes that would be
// refused. Each early return shows its own message and gives none, without an exception.
QCoro::Task<std::optional<qint64>> InvoiceSaveBar::revisionSteps()
{
    InvoiceFormController& form = controller();
    const std::int64_t paid = m_host.paidTotal ? m_host.paidTotal() : 0;
    const std::int64_t total = form.totals().total;
    if (const std::optional<QString> message = form.validate()) {
        if (m_host.showError)
            m_host.showError(*message);
        co_return std::nullopt;
    }
    // The comparison is strict: with 500 paid, a total of 480 stops here and a total of 500 goes
    // on.
    if (total < paid) {
        const MoneyFormatter money = m_container.read(moneyFormatterProvider);
        if (m_host.showError)
            m_host.showError(
                QStringLiteral(
                    "جمع فاکتور نمی‌تواند کمتر از مبلغ پرداخت‌شده (") +
                money.formatWithUnit(paid) + QStringLiteral(") باشد."));
        co_return std::nullopt;
    }
    CatalogQuestion question;
    question.objectName = kReviseDialogKey;
    question.title = QStringLiteral("ذخیره تغییرات فاکتور صادرشده");
    question.message = QStringLiteral(
        "سند حسابداری این فاکتور باطل و با مقادیر جدید دوباره ثبت می‌شود و موجودی کالا "
        "بازمحاسبه می‌شود. شماره فاکتور تغییری نمی‌کند و این ویرایش در تاریخچه فاکتور ثبت "
        "می‌شود.");
    question.noKey = kReviseCancelKey;
    question.yesText = QStringLiteral("ذخیره تغییرات");
    question.yesKey = kReviseConfirmKey;
    question.yesFilled = true;
    const std::optional<bool> answer =
        co_await guarded(this, askCatalogQuestion(this, std::move(question)));
    // Only an explicit yes continues; a "no" and a question that ended without an answer both stop
    // here.
    if (answer != true)
        co_return std::nullopt;
    co_return co_await guarded(this, controller().saveRevision());
}

QCoro::Task<std::optional<qint64>> InvoiceSaveBar::issueSteps()
{
    // Without the callback issuing goes straight on; a false answer ends the steps before any
    // request.
    if (m_host.confirmIssue && !co_await guarded(this, m_host.confirmIssue()))
        co_return std::nullopt;
    co_await guarded(this, controller().issue());
    // Read after the issue has finished, because the result of issue() itself is not used for the
    // id.
    co_return controller().invoiceId();
}

QCoro::Task<> InvoiceSaveBar::saveDraft()
{
    // None covers a refused press, a stopped action and a failure; runAction() has already
    // reported the last, so nothing more is shown.
    const std::optional<qint64> saved =
        co_await guarded(this, runAction(&InvoiceSaveBar::draftSteps));
    if (!saved)
        co_return;
    // An earlier issue whose answer was lost had gone through: nothing was saved, the page
    // closes as after that issue.
    if (controller().foundIssued()) {
        if (m_host.leave)
            m_host.leave();
        co_return;
    }
    // Comes before the navigation, because the message finds its host from this bar, which sits in
    // the page about to be replaced.
    showSnack(kDraftSaved);
    goToDetail(*saved);
}

QCoro::Task<> InvoiceSaveBar::saveRevision()
{
    const std::optional<qint64> saved =
        co_await guarded(this, runAction(&InvoiceSaveBar::revisionSteps));
    if (!saved)
        co_return;
    // Same order as for a draft: the message first, then the detail page takes this one's place.
    showSnack(kRevised);
    goToDetail(*saved);
}

QCoro::Task<> InvoiceSaveBar::issue()
{
    // Tests whether an id is present, not its value. Unlike the two saves, a success here shows no
    // message from the bar.
    if (!co_await guarded(this, runAction(&InvoiceSaveBar::issueSteps)))
        co_return;
    // The controller has refreshed the lists and the dashboard already: the page just closes.
    if (m_host.leave)
        m_host.leave();
}

QCoro::Task<bool> InvoiceSaveBar::confirmDiscard()
{
    // Falls back to the bar when no page was given or the page has been destroyed, which empties
    // m_page. Only the answer is returned; leaving is up to the caller.
    co_return co_await guarded(this, UnsavedChangesGuard::confirmDiscard(
                                         m_page ? m_page.data() : this, invoiceDiscardQuestion()));
}

} // namespace orvane

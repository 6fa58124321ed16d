#pragma once

// The actions that end work on the invoice form: save a draft and issue side by side, or save
// the changes of an issued invoice; and the question before leaving with unsaved changes.
// Keys: Ctrl+S saves (the draft, or the changes while revising), Ctrl+Enter issues, and Enter
// on a focused button presses it. A press while an action of the bar runs does nothing, so one
// press sends at most one request; the controller repeats a create with the form's own key.

#include "invoicing/models/invoice_enums.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class QPushButton;

namespace orvane {

class InvoiceFormController;
class UnsavedChangesGuard;

class InvoiceSaveBar : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kBarKey = QStringLiteral("invoice-form-save-bar");
    static inline const QString kSaveDraftKey = QStringLiteral("invoice-form-save-draft-button");
    static inline const QString kIssueKey = QStringLiteral("invoice-form-issue-button");
    static inline const QString kSaveRevisionKey =
        QStringLiteral("invoice-form-save-revision-button");
    static inline const QString kReviseDialogKey = QStringLiteral("invoice-form-revise-dialog");
    static inline const QString kReviseCancelKey = QStringLiteral("invoice-form-revise-cancel");
    static inline const QString kReviseConfirmKey = QStringLiteral("invoice-form-revise-confirm");
    static inline const QString kDiscardDialogKey = QStringLiteral("invoice-form-discard-dialog");
    static inline const QString kDiscardStayKey = QStringLiteral("invoice-form-discard-stay");
    static inline const QString kDiscardLeaveKey = QStringLiteral("invoice-form-discard-leave");
    static inline const QString kDraftSaved = QStringLiteral("پیش‌نویس ذخیره شد.");
    static inline const QString kRevised = QStringLiteral("فاکتور ویرایش شد.");
    static inline const QString kUnexpected = QStringLiteral("خطای غیرمنتظره، دوباره تلاش کنید.");

    // What the bar asks of the page it sits in.
    struct Host
    {
        // An issued invoice is being edited: one button saves its changes.
        std::function<bool()> revising;
        std::function<bool()> isReturn;
        // What the loaded invoice has been paid (0 for a new one).
        std::function<std::int64_t()> paidTotal;
        // Before issuing: true to go on (a sale past the party's credit limit is asked about).
        std::function<QCoro::Task<bool>()> confirmIssue;
        std::function<void(const QString&)> showError;
        // Closes the page: pops it, else goes to the invoices.
        std::function<void()> leave;
        // Puts the page of `location` in this page's place.
        std::function<void(const QString& location)> replaceWith;
    };

    // The form of `type` kept open under `formKey`; `page` is what the back actions leave,
    // and the shortcuts work anywhere in it.
    InvoiceSaveBar(ProviderContainer& container, InvoiceType type, std::optional<qint64> formKey,
                   QWidget* page, Host host, QWidget* parent = nullptr);
    ~InvoiceSaveBar() override;

    // The three actions, as the buttons and keys run them.
    QCoro::Task<> saveDraft();
    QCoro::Task<> saveRevision();
    QCoro::Task<> issue();
    // The unsaved-changes question: true when the user chose to leave without saving.
    QCoro::Task<bool> confirmDiscard();

    bool isBusy() const { return m_busy; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What one action does between its press and its end: the saved invoice's id, or none when
    // it stopped on the way (a rule broken, a question answered "no").
    using Steps = QCoro::Task<std::optional<qint64>> (InvoiceSaveBar::*)();

    // Runs the steps of one action: nothing while another action or a save runs; the buttons off
    // from the press until the steps end, however they end; a failure reported.
    QCoro::Task<std::optional<qint64>> runAction(Steps steps);
    QCoro::Task<std::optional<qint64>> draftSteps();
    QCoro::Task<std::optional<qint64>> revisionSteps();
    QCoro::Task<std::optional<qint64>> issueSteps();
    InvoiceFormController& controller() const;
    void render();
    void showSnack(const QString& text);
    void reportFailure(std::exception_ptr failure);
    void goToDetail(qint64 id);

    ProviderContainer& m_container;
    InvoiceType m_type;
    std::optional<qint64> m_formKey;
    QPointer<QWidget> m_page;
    Host m_host;
    Subscription m_form;
    // From the press until the action ends, dialogs included.
    bool m_busy = false;

    QPushButton* m_saveDraft = nullptr;
    QPushButton* m_issue = nullptr;
    QPushButton* m_saveRevision = nullptr;
    UnsavedChangesGuard* m_guard = nullptr;
};

} // namespace orvane

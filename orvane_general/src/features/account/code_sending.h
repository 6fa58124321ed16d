#pragma once

// What the two account sheets share: asking for a one-time code, the resend countdown on the
// injected clock, the busy flag and the error line, with the widgets that show them.

#include "account/code_sending_controller.h"
#include "auth/otp_sent.h"
#include "platform/providers/providers.h"
#include "platform/time/clock.h"
#include "platform/ui/modal.h"
#include "widgets/form_parts.h"
#include "widgets/kit/busy_button.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace orvane {

class OtpChannelNotice;

class CodeSending : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kCodeKey = QStringLiteral("account-code");
    static inline const QString kResendKey = QStringLiteral("account-resend");
    static inline const QString kErrorKey = QStringLiteral("account-error");
    static constexpr int kCodeLength = 5;

    // The resend button's text for the seconds left.
    static QString resendText(int secondsLeft);

    bool codeSent() const { return m_sending->state().lastSent.has_value(); }
    const std::optional<OtpSent>& lastSent() const { return m_sending->state().lastSent; }
    int countdown() const { return m_sending->state().secondsLeft; }
    bool isBusy() const { return m_sending->state().busy; }
    const std::optional<QString>& errorMessage() const { return m_sending->state().error; }

protected:
    // Closes through `closer` with the success text after a change.
    CodeSending(ProviderContainer& container, QString currentMobile, ModalCloser<QString> closer,
                QWidget* parent);

    // The sheet's own request for a code; SMS only when asked.
    virtual CodeSendingController::CodeRequest codeRequest(bool sms) const = 0;
    // The number the last code went to, shown in the channel notice.
    virtual QString codeRecipient() const = 0;
    // The primary button was pressed, or a field asked for the sheet's next step.
    virtual void submit() = 0;
    // Shows the state; a sheet draws its own parts and calls renderShared().
    virtual void render() = 0;

    // Both do nothing while busy; an AuthException becomes the error line.
    void requestCode(bool sms = false);
    // Busy while `action` runs; `done` follows its success while the sheet is shown.
    void run(CodeSendingController::Action action, std::function<void()> done);

    void resetCode();
    // The code typed, in Latin digits, when it has the right length; else sets the error.
    std::optional<QString> validCode();
    // Still open: a result that arrives after the sheet was closed changes nothing.
    bool isShown() const { return m_closer.isOpen(); }
    void closeWith(const QString& text) const { m_closer.close(text); }

    void setError(std::optional<QString> error);
    // The channel notice, the code field and the resend button; shown once a code was sent.
    QWidget* codeSection() const { return m_codeSection; }
    QLineEdit* codeField() const { return m_code; }
    QPushButton* primaryButton() const { return m_primary; }
    // The primary button's key and label for the current state.
    void setPrimary(const QString& key, const QString& label);
    void renderShared();
    // The sheet's column: its caller fills it and ends with the error line and the button.
    QVBoxLayout* column() const { return m_column; }
    void finishColumn();

    ProviderContainer& m_container;
    const QString m_currentMobile;

private:
    void showNotice();
    void dropNotice();

    void codeArrived(bool first);

    ModalCloser<QString> m_closer;
    CodeSendingController* m_sending = nullptr;

    QVBoxLayout* m_column = nullptr;
    QWidget* m_codeSection = nullptr;
    QVBoxLayout* m_codeLayout = nullptr;
    QPointer<OtpChannelNotice> m_notice;
    QLineEdit* m_code = nullptr;
    QPushButton* m_resend = nullptr;
    QLabel* m_errorLine = nullptr;
    BusyButton* m_primary = nullptr;
    QString m_primaryLabel;
};

// Small pieces of the account screens.
QLabel* accountTitle(const QString& text, QWidget* parent);
// A secondary line that wraps.
QLabel* accountNote(const QString& text, QWidget* parent);

} // namespace orvane

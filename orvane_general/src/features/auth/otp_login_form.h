#pragma once

// Sign-in with a one-time code sent through Bale or by SMS: the mobile number, then the code.

#include "auth/auth_state.h"
#include "auth/otp_sent.h"
#include "platform/providers/providers.h"
#include "platform/time/clock.h"
#include "widgets/form_parts.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace orvane {

class BusyRow;
class OtpChannelNotice;

// Keeps `state` at the session's state, calling `changed` at once and after every change.
Subscription followSessionState(ProviderContainer& container, AuthState& state,
                                std::function<void()> changed);

class OtpLoginForm : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kMobileKey = QStringLiteral("otp-mobile");
    static inline const QString kCodeKey = QStringLiteral("otp-code");
    static inline const QString kRequestKey = QStringLiteral("otp-request");
    static inline const QString kSubmitKey = QStringLiteral("otp-submit");
    static inline const QString kResendKey = QStringLiteral("otp-resend");
    static inline const QString kErrorKey = QStringLiteral("otp-error");
    static constexpr int kCodeLength = 5;

    explicit OtpLoginForm(ProviderContainer& container, QWidget* parent = nullptr);

    // The resend button's text for the seconds left.
    static QString resendText(int secondsLeft);

private:
    // Nobody awaits it: every failure ends as the form's error or is dropped here.
    QCoro::Task<> requestCode(bool sms);
    void startCountdown(int seconds);
    void submit();
    void showSentNotice();
    void render();

    ProviderContainer& m_container;
    Subscription m_session;
    AuthState m_sessionState;

    bool m_codeSent = false;
    bool m_busy = false;
    std::optional<OtpChannel> m_channel;
    std::optional<QString> m_error;
    ResendCountdown m_countdown;

    QVBoxLayout* m_layout = nullptr;
    QLineEdit* m_mobile = nullptr;
    OtpChannelNotice* m_notice = nullptr;
    QWidget* m_codeSection = nullptr;
    QLineEdit* m_code = nullptr;
    BusyRow* m_actions = nullptr;
    QPushButton* m_request = nullptr;
    QPushButton* m_submit = nullptr;
    QPushButton* m_resend = nullptr;
    QLabel* m_errorLine = nullptr;
};

} // namespace orvane

#pragma once

// The sign-in screen: mobile number and password, or a one-time code, and the way to sign in
// with a code shown by another device. It only calls the session controller; the redirect chain
// leaves the screen once the session is signed in.

#include "auth/auth_state.h"
#include "features/auth/otp_login_form.h"
#include "platform/providers/providers.h"
#include "widgets/kit/form_controls.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace orvane {

class BusyRow;

class LoginPage : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kBrandKey = QStringLiteral("login-brand");
    static inline const QString kMobileKey = QStringLiteral("login-mobile");
    static inline const QString kMobileErrorKey = QStringLiteral("login-mobile-error");
    static inline const QString kPasswordKey = QStringLiteral("login-password");
    static inline const QString kPasswordErrorKey = QStringLiteral("login-password-error");
    static inline const QString kSubmitKey = QStringLiteral("login-submit");
    static inline const QString kErrorKey = QStringLiteral("login-error");
    static inline const QString kToggleKey = QStringLiteral("login-toggle-otp");
    static inline const QString kQrKey = QStringLiteral("login-qr");
    static constexpr int kColumnWidth = 420;
    static constexpr int kMargin = 24;
    static constexpr int kBrandHeight = 56;

    explicit LoginPage(ProviderContainer& container, QWidget* parent = nullptr);

    // Starts decoding the brand picture of the current theme on a worker thread: a start without
    // a stored session lands here, and the page takes the picture when it is built.
    static void prepareBrand(ProviderContainer& container, qreal devicePixelRatio);

    bool isCodeMode() const { return m_otpForm != nullptr; }
    // The QR claim page while it covers the sign-in content.
    QWidget* claimPage() const { return m_claimPage; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    static QString brandPath(ProviderContainer& container);
    QWidget* buildSignInColumn(QWidget* parent);
    QWidget* buildPasswordForm(QWidget* parent);
    void toggleMode();
    void openQrClaim();
    void closeQrClaim();
    void submit();
    bool validateMobile();
    bool validatePassword();
    void render();
    void applyTheme();

    ProviderContainer& m_container;
    Subscription m_session;
    AuthState m_sessionState;

    QStackedWidget* m_stack = nullptr;
    QWidget* m_signIn = nullptr;
    QLabel* m_brand = nullptr;
    QVBoxLayout* m_cardLayout = nullptr;
    QWidget* m_passwordForm = nullptr;
    CheckedField<QLineEdit> m_mobile;
    CheckedField<QLineEdit> m_password;
    BusyRow* m_actions = nullptr;
    QLabel* m_errorLine = nullptr;
    QPointer<OtpLoginForm> m_otpForm;
    QPushButton* m_toggle = nullptr;
    QPushButton* m_qr = nullptr;
    QPointer<QWidget> m_claimPage;
};

} // namespace orvane

#pragma once

// On a signed-in device: a fresh sign-in code as a QR image and as text, then the kind of device
// that claimed it, with approve and deny.

#include "handoff/qr_approve_controller.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <chrono>
#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace orvane {

class QrCodeView;

class QrLoginApproveView : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kObjectName = QStringLiteral("qr-login-approve");
    static inline const QString kCodeImageKey = QStringLiteral("qr-login-code-image");
    static inline const QString kCodeTextKey = QStringLiteral("qr-login-code-text");
    static inline const QString kClaimedKey = QStringLiteral("qr-login-claimed");
    static inline const QString kApproveKey = QStringLiteral("qr-login-approve");
    static inline const QString kDenyKey = QStringLiteral("qr-login-deny");
    static inline const QString kMessageKey = QStringLiteral("qr-login-message");
    static inline const QString kMessageButtonKey = QStringLiteral("qr-login-message-button");

    // `close` runs when the user is done ("بستن" after a decision).
    QrLoginApproveView(ProviderContainer& container, std::chrono::milliseconds pollInterval,
                       std::function<void()> close, QWidget* parent = nullptr);
    ~QrLoginApproveView() override;

    // The code in two groups: its first four characters, a space, the rest.
    static QString groupedCode(const QString& code);

    const QrApproveState& state() const { return m_controller->state(); }

private:
    void render();
    void showMessage(const QString& icon, const QString& text, const QString& button,
                     std::function<void()> action);

    QrApproveController* m_controller = nullptr;
    std::function<void()> m_close;
    std::function<void()> m_messageAction;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_waiting = nullptr;
    QrCodeView* m_image = nullptr;
    QLabel* m_codeText = nullptr;
    QWidget* m_claimed = nullptr;
    QLabel* m_claimedTitle = nullptr;
    QPushButton* m_approve = nullptr;
    QPushButton* m_deny = nullptr;
    QWidget* m_message = nullptr;
    QLabel* m_messageIcon = nullptr;
    QLabel* m_messageText = nullptr;
    QPushButton* m_messageButton = nullptr;
};

// Opens the view in a sheet over the window of `anchor`, polling every 2 seconds; completes when
// the sheet closes.
QCoro::Task<> showQrLoginApprove(QWidget* anchor, ProviderContainer& container);

} // namespace orvane

#pragma once

// Signing in on this device with a code shown by a device that is already signed in: the code is
// claimed, the other device approves, and the ticket it hands over signs this device in.

#include "handoff/qr_claim_controller.h"
#include "platform/providers/providers.h"

#include <QWidget>

#include <chrono>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvane {

class QrLoginClaimPage : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kCodeKey = QStringLiteral("qr-claim-code");
    static inline const QString kSubmitKey = QStringLiteral("qr-claim-submit");
    static inline const QString kWaitingKey = QStringLiteral("qr-claim-waiting");
    static inline const QString kErrorKey = QStringLiteral("qr-claim-error");
    static constexpr int kMaxCodeLength = 12;
    static constexpr int kMinCodeLength = QrClaimController::kMinCodeLength;
    static constexpr std::chrono::seconds kClaimDeadline = QrClaimController::kClaimDeadline;

    QrLoginClaimPage(ProviderContainer& container, std::chrono::milliseconds pollInterval,
                     QWidget* parent = nullptr);

    // Latin digits, without white space or hyphens, in capitals.
    static QString normalizeCode(const QString& text);

    bool isWaiting() const { return m_claim->state().waiting; }

signals:
    // Leaving the page: its back button, or the sign-in after an approval has run.
    void closed();

private:
    void submit(const QString& text);
    void leave();
    void render();

    QrClaimController* m_claim = nullptr;

    QWidget* m_form = nullptr;
    QWidget* m_waitingRow = nullptr;
    QLineEdit* m_code = nullptr;
    QPushButton* m_submit = nullptr;
    QLabel* m_errorLine = nullptr;
};

} // namespace orvane

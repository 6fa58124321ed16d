#pragma once

// Signing in on this device with a code shown by a device that is already signed in: the code is
// claimed, the other device approves, and the ticket it hands over signs this device in.

#include "platform/providers/providers.h"
#include "platform/time/clock.h"

#include <QDateTime>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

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
    static constexpr int kMinCodeLength = 6;
    // How long this device waits for the other one after claiming.
    static constexpr std::chrono::seconds kClaimDeadline{130};

    QrLoginClaimPage(ProviderContainer& container, std::chrono::milliseconds pollInterval,
                     QWidget* parent = nullptr);

    // Latin digits, without white space or hyphens, in capitals.
    static QString normalizeCode(const QString& text);

    bool isWaiting() const { return m_waiting; }

signals:
    // Leaving the page: its back button, or the sign-in after an approval has run.
    void closed();

protected:
    void changeEvent(QEvent* event) override;

private:
    // Nobody awaits these: every failure ends as the page's error or is dropped.
    QCoro::Task<> submit(QString text);
    QCoro::Task<> poll();
    void fail(const QString& text);
    void leave();
    void render();

    ProviderContainer& m_container;
    Clock& m_clock;
    std::chrono::milliseconds m_pollInterval;

    std::optional<QString> m_claimId;
    std::optional<QString> m_error;
    bool m_waiting = false;
    std::optional<QDateTime> m_deadline;
    TimerHandle m_pollTimer;

    QWidget* m_form = nullptr;
    QWidget* m_waitingRow = nullptr;
    QLineEdit* m_code = nullptr;
    QPushButton* m_submit = nullptr;
    QLabel* m_errorLine = nullptr;
};

} // namespace orvane

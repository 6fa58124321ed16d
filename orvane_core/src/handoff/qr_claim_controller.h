#pragma once

#include "handoff/models/handoff_models.h"
#include "platform/time/clock.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace orvane {

// What claiming a sign-in code goes through: the claim (this device named already), a read of
// the claim, and the sign-in with the ticket an approval hands over.
struct QrClaimSource
{
    std::function<QCoro::Task<QString>(QString code)> claim;
    std::function<QCoro::Task<QrPoll>(QString claimId)> poll;
    std::function<QCoro::Task<>(QString mobile, QString ticket)> signIn;
};

struct QrClaimState
{
    // Claimed, and waiting for the other device.
    bool waiting = false;
    std::optional<QString> error;
};

// Signing in with a code shown by a device that is already signed in: the code is claimed, the
// claim is read on every tick of the poll interval until it is approved, denied or expired or
// the deadline passes, and an approval signs this device in. Nothing resumes after the
// controller is gone; an answer for a claim that has ended since changes nothing.
class QrClaimController : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMinCodeLength = 6;
    // How long this device waits for the other one after claiming.
    static constexpr std::chrono::seconds kClaimDeadline{130};

    static inline const QString kIncompleteCodeText = QStringLiteral("کد را کامل وارد کنید.");
    static inline const QString kExpiredText = QStringLiteral("کد منقضی شد. دوباره امتحان کنید.");
    static inline const QString kDeniedText = QStringLiteral("ورود در دستگاه دیگر رد شد.");
    static inline const QString kIncompleteSignInText =
        QStringLiteral("ورود کامل نشد. دوباره امتحان کنید.");

    QrClaimController(QrClaimSource source, Clock& clock, std::chrono::milliseconds pollInterval,
                      QObject* parent = nullptr);
    ~QrClaimController() override;

    const QrClaimState& state() const { return m_state; }

    // Claims `code` (normalised already); nothing while waiting.
    void submit(const QString& code);
    // Stops reading the claim: the screen is left.
    void stop();

signals:
    void changed();
    // The sign-in after an approval has run; it reports its own outcome.
    void signedIn();

private:
    QCoro::Task<> claim(QString code);
    QCoro::Task<> poll();
    void fail(const QString& text);

    QrClaimSource m_source;
    Clock& m_clock;
    std::chrono::milliseconds m_pollInterval;
    QrClaimState m_state;
    std::optional<QString> m_claimId;
    std::optional<QDateTime> m_deadline;
    TimerHandle m_pollTimer;
};

} // namespace orvane

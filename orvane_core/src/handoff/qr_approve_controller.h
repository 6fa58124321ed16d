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

// What showing a sign-in code goes through on the signed-in device.
struct QrApproveSource
{
    std::function<QCoro::Task<QrCreated>()> create;
    std::function<QCoro::Task<QrStatus>(QString code)> status;
    std::function<QCoro::Task<>(QString code)> approve;
    std::function<QCoro::Task<>(QString code)> deny;
};

enum class QrApprovePhase { loading, waiting, claimed, done, denied, expired, failed };

struct QrApproveState
{
    QrApprovePhase phase = QrApprovePhase::loading;
    std::optional<QrCreated> created;
    // The platform the claiming device reported.
    std::optional<QString> device;
    std::optional<QString> error;
    // A decision is on its way.
    bool busy = false;

    friend bool operator==(const QrApproveState&, const QrApproveState&) = default;
};

// Shows a new sign-in code, reads its state on every tick of the poll interval until a device
// claims it or it runs out (by this device's clock too), and sends the user's decision. Nothing
// resumes after the controller is gone; leaving sends nothing, the code simply runs out.
class QrApproveController : public QObject
{
    Q_OBJECT

public:
    QrApproveController(QrApproveSource source, Clock& clock,
                        std::chrono::milliseconds pollInterval, QObject* parent = nullptr);

    const QrApproveState& state() const { return m_state; }

    // Creates a fresh code (at the start, and again after an expired or failed one).
    void start();
    // Approves or denies the claim; nothing without a code or while a decision is on its way.
    void decide(bool approve);
    // Stops reading the code's state: the sheet is closed.
    void stop();

signals:
    void changed();

private:
    QCoro::Task<> create();
    QCoro::Task<> poll();
    QCoro::Task<> send(bool approve, QString code);
    void setPhase(QrApprovePhase phase);

    QrApproveSource m_source;
    Clock& m_clock;
    std::chrono::milliseconds m_pollInterval;
    QrApproveState m_state;
    std::optional<QDateTime> m_expiresAt;
    TimerHandle m_pollTimer;
    // Bumped by every start, so an answer for an older code changes nothing.
    quint64 m_run = 0;
};

} // namespace orvane

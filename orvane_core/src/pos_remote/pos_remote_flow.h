#pragma once

#include "pos_remote/pos_remote_models.h"
#include "pos_remote/pusher_socket.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace orvane {

class Clock;
class PosRemoteChannel;
class PosRemoteRepository;

// Where a remote card payment stands, as this device follows it.
enum class PosFlowPhase {
    starting,        // creating the request
    waitingTerminal, // pending or delivered: the terminal has not opened the card screen yet
    waitingCard,     // the card screen is open on the terminal
    paid,
    failed,
    cancelled,
    expired,    // the terminal did not answer in time
    unresolved, // the outcome needs checking by hand (also a dismissed request)
    error,      // the request was not created
};

// True for every phase after which nothing more is followed.
bool isFinishedPosPhase(PosFlowPhase phase);
// An unlisted status has already been read as pending by the model: it never finishes a flow.
PosFlowPhase posFlowPhaseOf(PosRequestStatus status);

// "private-pos-request.<id>", or nothing when the id is not a plain positive number or a short
// token of letters, digits, "-" and "_": anything else could name another channel.
std::optional<QString> posRequestChannel(const QString& requestId);

// Takes one card payment for an invoice on a paired terminal: creates the request, then follows
// it by a poll every 2 seconds and, with a realtime server, by the request's channel, until the
// server reports a finished status. The request itself lives on on the server whatever happens
// here. All on the UI thread; reads of the request never overlap.
class PosRemoteFlow : public QObject
{
    Q_OBJECT

public:
    using SocketFactory = std::function<std::shared_ptr<PusherSocket>(
        const PosRealtimeConfig& config, PusherSocket::Authorize authorize)>;

    static constexpr std::chrono::milliseconds kPollInterval{2'000};

    static inline const QString kOfflineText =
        QStringLiteral("ارتباط با سرور برقرار نشد؛ اینترنت را بررسی کنید.");
    static inline const QString kCancelFailedText =
        QStringLiteral("لغو انجام نشد؛ اینترنت را بررسی کنید.");

    struct Setup
    {
        std::shared_ptr<PosRemoteRepository> repository;
        std::shared_ptr<const PosRemoteChannel> terminalChannel;
        qint64 invoiceId = 0;
        // None lets the server choose.
        std::optional<QString> terminalId;
        // This device is itself the paired terminal.
        bool claim = false;
        std::optional<PosRealtimeConfig> realtime;
        // Without one: a socket of the default events that does not reconnect.
        SocketFactory socketFactory;
    };

    PosRemoteFlow(Setup setup, Clock& clock, QObject* parent = nullptr);
    ~PosRemoteFlow() override;

    // Creates the request and starts following it; only the first call does anything.
    QCoro::Task<> start();
    // Reads the request again; nothing while one read is in flight, before the request exists,
    // once finished or after dispose().
    QCoro::Task<> refresh();
    // Asks the server to cancel, while canCancel() holds; one request at a time.
    QCoro::Task<> cancel();
    // Stops following and tells nobody anything more. Answers still arriving are stored.
    void dispose();

    PosFlowPhase phase() const { return m_phase; }
    const std::optional<PosPaymentRequest>& request() const { return m_request; }
    const std::optional<QString>& message() const { return m_message; }
    bool isFinished() const { return isFinishedPosPhase(m_phase); }
    bool canCancel() const;
    bool isDisposed() const { return m_disposed; }

signals:
    void changed();

private:
    void apply(const PosPaymentRequest& request);
    void set(PosFlowPhase phase);
    void notify();
    void follow();
    void stopFollowing();
    QCoro::Task<> runHere(QString requestId);

    Setup m_setup;
    Clock& m_clock;
    PosFlowPhase m_phase = PosFlowPhase::starting;
    std::optional<PosPaymentRequest> m_request;
    std::optional<QString> m_message;
    bool m_started = false;
    bool m_disposed = false;
    bool m_refreshing = false;
    bool m_cancelling = false;
    TimerHandle m_pollTimer;
    std::shared_ptr<PusherSocket> m_socket;
};

} // namespace orvane

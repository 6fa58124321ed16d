#pragma once

#include "api/api_hooks.h"
#include "platform/http/http_types.h"
#include "platform/http/interceptor.h"
#include "platform/providers/providers.h"
#include "platform/time/clock.h"

#include <QString>

#include <chrono>
#include <functional>

namespace orvane {

// No response came because the connection failed or timed out.
bool isConnectionError(const HttpFailure& failure);

// The connection text for a connection error, else the generic text.
QString apiFallbackMessage(const HttpFailure& failure);

QString connectionFallbackText();
QString genericFallbackText();
// What the hub API's sign-in, account and hand-off clients say when no answer came.
QString hubNoAnswerText();

// Whether the general API can be reached. While it cannot, the server is probed on a fixed
// interval; any answer of the general API, the probe's included, makes it reachable again.
class ConnectionStatusController : public Notifier<bool>
{
public:
    static constexpr std::chrono::milliseconds kDefaultRecheckInterval{15'000};

    // What the controller reads from its scope, handed in by the entry that makes it. The probe
    // is read when it runs: it goes through the general client, which watches this controller.
    struct Reads
    {
        std::function<Clock*(Ref&)> clock;
        std::function<ConnectionProbe(Ref&)> probe;
    };

    explicit ConnectionStatusController(
        Reads reads, std::chrono::milliseconds recheckInterval = kDefaultRecheckInterval);

    bool build(Ref& ref) override;

    void reportReachable();
    void reportUnreachable();
    // Probes now unless a probe is already running; never fails.
    QCoro::Task<> recheck();

    // Expires when the container drops this controller; a request can outlive it.
    std::weak_ptr<const void> lifetime() const { return guard(); }

private:
    Reads m_reads;
    std::chrono::milliseconds m_recheckInterval;
    Clock* m_clock = nullptr;
    TimerHandle m_timer;
    bool m_probeInFlight = false;
};

// Records on the general client whether the server answered at all.
class ConnectionStatusInterceptor final : public Interceptor
{
public:
    ConnectionStatusInterceptor(std::function<void()> reportReachable,
                                std::function<void()> reportUnreachable);

    QCoro::Task<HttpResponse> onResponse(HttpResponse response) override;
    QCoro::Task<ErrorOutcome> onError(HttpFailure failure) override;

private:
    std::function<void()> m_reportReachable;
    std::function<void()> m_reportUnreachable;
};

} // namespace orvane

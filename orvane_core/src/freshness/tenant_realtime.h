#pragma once

#include "freshness/tenant_realtime_repository.h"
#include "platform/time/clock.h"
#include "pos_remote/pusher_socket.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace orvane {

// Keeps a socket subscribed to the active business's channel and calls onDataChanged for every
// change the server announces there. Lives for one session state; stop() ends it.
class TenantRealtime
{
public:
    static constexpr const char* kDataChangedEvent = "tenant.data.changed";

    TenantRealtime(std::shared_ptr<TenantRealtimeRepository> repository,
                   std::function<void()> onDataChanged, Clock& clock);
    TenantRealtime(const TenantRealtime&) = delete;
    TenantRealtime& operator=(const TenantRealtime&) = delete;

    // Reads the channel and the server, then connects (reconnecting on its own after a drop).
    // Never fails: without a usable answer there is simply no socket.
    QCoro::Task<> start();
    // Completes when the socket is closed; a start still waiting for its answer opens nothing.
    QCoro::Task<> stop();

private:
    std::shared_ptr<TenantRealtimeRepository> m_repository;
    std::function<void()> m_onDataChanged;
    Clock& m_clock;
    std::shared_ptr<PusherSocket> m_socket;
    bool m_stopped = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace orvane

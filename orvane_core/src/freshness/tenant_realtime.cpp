/*
 * Fetches the channel and socket configuration, then opens one socket whose channel signatures
 * come from the same repository. Stopping sets a flag for a start still in progress and closes the
 * socket if there is one.
 */
#include "freshness/tenant_realtime.h"

#include "platform/async/guarded.h"

#include <utility>

namespace orvane {

TenantRealtime::TenantRealtime(std::shared_ptr<TenantRealtimeRepository> repository,
                               std::function<void()> onDataChanged, Clock& clock)
    : m_repository(std::move(repository)), m_onDataChanged(std::move(onDataChanged)), m_clock(clock)
{
}

QCoro::Task<> TenantRealtime::start()
{
    try {
        const std::shared_ptr<TenantRealtimeRepository> repository = m_repository;
        const TenantRealtimeInfo info =
            co_await guarded(std::weak_ptr<const void>(m_alive), repository->info());
        // stop() may have run during the wait and found no socket to close, so one opened now
        // would stay open.
        if (m_stopped || !info.config)
            co_return;
        PusherSocketOptions options;
        options.events = {QString::fromLatin1(kDataChangedEvent)};
        options.autoReconnect = true;
        m_socket = std::make_shared<PusherSocket>(
            *info.config,
            [repository](QString socketId, QString channel) {
                return repository->auth(std::move(socketId), std::move(channel));
            },
            m_clock, std::move(options));
        m_socket->listen(info.channel, m_onDataChanged);
    } catch (...) {
        // No realtime for this session; lists still refresh on resume and on navigation.
    }
}

QCoro::Task<> TenantRealtime::stop()
{
    // Usually started on disposal with nobody awaiting it.
    try {
        m_stopped = true;
        // Emptying the member first means a second stop() finds nothing, while the local pointer
        // keeps the socket alive until close() completes.
        const std::shared_ptr<PusherSocket> socket = std::exchange(m_socket, nullptr);
        if (socket)
            co_await socket->close();
    } catch (...) {
    }
}

} // namespace orvane

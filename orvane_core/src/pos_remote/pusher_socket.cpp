#include "pos_remote/pusher_socket.h"

#include "api/json_read.h"
#include "platform/async/guarded.h"
#include "platform/async/resume_later.h"
#include "platform/http/json_parse.h"
#include "platform/time/timeout.h"

#include <algorithm>
#include <string>

namespace orvane {

namespace {

constexpr int kMaxBackoffExponent = 5;

QCoro::Task<> untilOpen(Latch latch)
{
    co_await latch.wait();
}

// Finishes the closing handshake, or cuts the connection when the server does not answer in time.
QCoro::Task<> closeConnection(Clock& clock, std::shared_ptr<net::WebSocketLink> link)
{
    try {
        if (link->state() == net::LinkState::unconnected)
            co_return;
        const Latch ended;
        net::WebSocketLink::Events events;
        events.disconnected = [ended] { ended.open(); };
        link->setEvents(std::move(events));
        link->close();
        if (link->state() == net::LinkState::unconnected)
            co_return;
        if (!co_await withTimeout(clock, untilOpen(ended), PusherSocket::kCloseTimeout)) {
            link->abort();
            // The wait left behind ends here even if the cut is never reported.
            ended.open();
        }
    } catch (...) {
        // Errors while closing change nothing for the owner.
    }
}

QString textField(const Json& object, const char* key)
{
    return json_read::requiredText(object, "pusher message", key);
}

} // namespace

PusherMessage readPusherMessage(const QString& text)
{
    try {
        const Json message = parseJsonOrDiscarded(text.toStdString());
        const QString event = textField(message, "event");
        if (event == u"pusher:connection_established") {
            const Json data = parseJsonOrDiscarded(textField(message, "data").toStdString());
            return {PusherMessage::Kind::connected, textField(data, "socket_id"), {}, {}};
        }
        if (event == u"pusher:ping")
            return {PusherMessage::Kind::ping, {}, {}, {}};
        return {PusherMessage::Kind::event, {}, event, textField(message, "channel")};
    } catch (const MalformedAnswer&) {
        return {};
    }
}

PusherSocket::PusherSocket(PosRealtimeConfig config, Authorize authorize, Clock& clock,
                           PusherSocketOptions options)
    : m_config(std::move(config)), m_authorize(std::move(authorize)), m_clock(clock),
      m_options(std::move(options)), m_lastActivity(clock.nowUtc())
{
}

PusherSocket::~PusherSocket()
{
    m_alive.reset();
    m_reconnectTimer.cancel();
    m_watchdog.cancel();
    if (m_connection) {
        m_connection->setEvents({});
        m_connection->abort();
    }
}

void PusherSocket::listen(const QString& channel, std::function<void()> callback)
{
    if (m_closed)
        return;
    const auto it = std::find_if(m_listeners.begin(), m_listeners.end(),
                                 [&](const auto& entry) { return entry.first == channel; });
    if (it != m_listeners.end())
        it->second = std::move(callback);
    else
        m_listeners.emplace_back(channel, std::move(callback));

    if (!m_connection)
        connect();
    else if (m_socketId)
        subscribe(channel);
}

void PusherSocket::connect()
{
    m_reconnectTimer.cancel();
    const QUrl url = m_config.uri();
    if (!isAllowedRealtimeUrl(url))
        return;

    const net::NetworkModule* module = net::networkModule();
    // Without the network module, as a connection that could not be opened.
    std::shared_ptr<net::WebSocketLink> link = module ? module->makeWebSocket() : nullptr;
    if (!link) {
        drop();
        return;
    }
    net::WebSocketLink::Events events;
    events.text = [this](const QString& text) { onMessage(text); };
    events.binary = [this] { m_lastActivity = m_clock.nowUtc(); };
    events.disconnected = [this] { drop(); };
    events.error = [this] { drop(); };
    link->setEvents(std::move(events));
    m_connection = link;

    // Before open(): a socket that fails at once reports it from inside open(), and that drop
    // must find the watchdog already running to stop it. The local copy keeps the link alive
    // through such a drop.
    m_lastActivity = m_clock.nowUtc();
    startWatchdog();
    link->open(url);
}

void PusherSocket::onMessage(const QString& text)
{
    m_lastActivity = m_clock.nowUtc();
    const PusherMessage message = readPusherMessage(text);
    try {
        switch (message.kind) {
        case PusherMessage::Kind::ignored:
            return;
        case PusherMessage::Kind::connected: {
            m_socketId = message.socketId;
            m_attempt = 0;
            std::vector<QString> channels;
            for (const auto& entry : m_listeners)
                channels.push_back(entry.first);
            const std::weak_ptr<bool> alive = m_alive;
            for (const QString& channel : channels) {
                if (alive.expired())
                    return;
                subscribe(channel);
            }
            return;
        }
        case PusherMessage::Kind::ping: {
            Json pong = Json::object();
            pong["event"] = "pusher:pong";
            pong["data"] = Json::object();
            send(pong);
            return;
        }
        case PusherMessage::Kind::event: {
            if (!m_options.events.contains(message.event))
                return;
            const auto it =
                std::find_if(m_listeners.begin(), m_listeners.end(),
                             [&](const auto& entry) { return entry.first == message.channel; });
            if (it == m_listeners.end())
                return;
            // A copy: the callback may replace itself, close the socket or end its owner.
            const std::function<void()> callback = it->second;
            callback();
            return;
        }
        }
    } catch (...) {
        // A failing callback is ignored.
    }
}

QCoro::Task<> PusherSocket::subscribe(QString channel)
{
    try {
        if (!m_socketId)
            co_return;
        const Authorize authorize = m_authorize;
        const QString signature =
            co_await guarded(std::weak_ptr<const void>(m_alive), authorize(*m_socketId, channel));
        // Whatever connection is open now: a newer connection message subscribes again anyway.
        Json data = Json::object();
        data["channel"] = channel.toStdString();
        data["auth"] = signature.toStdString();
        Json message = Json::object();
        message["event"] = "pusher:subscribe";
        message["data"] = std::move(data);
        send(message);
    } catch (...) {
        // Without a signature the channel waits for the next connection message.
    }
}

void PusherSocket::send(const Json& message)
{
    if (!m_connection)
        return;
    if (m_connection->state() != net::LinkState::connected) {
        drop();
        return;
    }
    m_connection->sendText(QString::fromStdString(message.dump()));
}

std::shared_ptr<net::WebSocketLink> PusherSocket::drop()
{
    m_socketId.reset();
    m_watchdog.cancel();
    std::shared_ptr<net::WebSocketLink> previous = std::exchange(m_connection, nullptr);
    if (previous)
        previous->setEvents({});
    if (!m_options.autoReconnect || m_closed || m_reconnectTimer.isActive())
        return previous;

    const int exponent = std::min(m_attempt, kMaxBackoffExponent);
    m_attempt = std::min(m_attempt + 1, kMaxBackoffExponent + 1);
    const auto delay = std::min(kBaseReconnectDelay * (1 << exponent), kMaxReconnectDelay);
    m_reconnectTimer = m_clock.singleShot(delay, [this] { reconnectDue(); });
    return previous;
}

void PusherSocket::reconnectDue()
{
    if (!m_closed && !m_listeners.empty())
        connect();
}

void PusherSocket::startWatchdog()
{
    if (!m_options.autoReconnect)
        return;
    m_watchdog.cancel();
    m_watchdog = m_clock.periodic(kWatchdogInterval, [this] { checkSilence(); });
}

void PusherSocket::checkSilence()
{
    if (m_lastActivity.msecsTo(m_clock.nowUtc()) <= kIdleLimit.count())
        return;
    if (const std::shared_ptr<net::WebSocketLink> silent = drop())
        silent->close();
}

QCoro::Task<> PusherSocket::close()
{
    if (m_closed)
        co_return;
    std::shared_ptr<net::WebSocketLink> socket;
    try {
        m_closed = true;
        m_reconnectTimer.cancel();
        m_listeners.clear();
        socket = drop();
    } catch (...) {
        // Owners need not await this: nothing may escape.
    }
    if (!socket)
        co_return;
    // Only the frame's own copies from here on: the owner may destroy this socket meanwhile.
    co_await closeConnection(m_clock, std::move(socket));
}

} // namespace orvane

#pragma once

// The stand-in's realtime server: the Pusher WebSocket protocol (version 7) on a port of
// 127.0.0.1, enough of it for the program's sockets. A new connection gets its connection
// message; a subscription to a private channel must carry the signature the general API handed
// out for that socket and channel; pings are answered; events go to the channel's subscribers.
// Plain ws: it only ever listens on this machine.

#include "platform/http/json.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvane::standin {

class RealtimeSocketServer
{
public:
    // The application key in the address the clients open ("/app/<key>").
    static constexpr const char* kAppKey = "orvane-stand-in";

    RealtimeSocketServer();
    ~RealtimeSocketServer(); // stops
    RealtimeSocketServer(const RealtimeSocketServer&) = delete;
    RealtimeSocketServer& operator=(const RealtimeSocketServer&) = delete;

    // Binds 127.0.0.1 (port 0 picks a free one) and serves on threads of its own.
    void start(int port = 0);
    void stop();
    int port() const { return m_port; }

    // {"key", "host", "port", "scheme"} as the general API hands it out.
    Json config() const;

    // The signature of `channel` for the connection `socketId`, as a subscription must carry it.
    std::string sign(const std::string& socketId, const std::string& channel) const;
    // Sends the event, its data as JSON text, to every connection subscribed to the channel.
    void publish(const std::string& channel, const std::string& event, const Json& data);

    // While down, every open connection is cut and new ones are closed as they come, as a
    // realtime server that went away; the REST routes keep answering.
    void setUp(bool up);
    bool isUp() const { return m_up; }

    // Connections that have subscribed `channel` at least once (tests wait for it).
    int subscribers(const std::string& channel) const;

private:
    struct Connection;

    void acceptLoop();
    void serve(std::shared_ptr<Connection> connection);
    void handle(Connection& connection, const std::string& text);
    void cutAll();

    int m_listenFd = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_up{true};
    std::thread m_acceptThread;
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<Connection>> m_connections;
    std::vector<std::thread> m_threads;
    const std::string m_secret;              // what signatures are made with, new for every server
    std::map<std::string, int> m_subscribed; // channel -> subscriptions accepted
    int m_nextSocket = 1;
};

} // namespace orvane::standin

/*
 * Runs a small WebSocket server on the loopback address that speaks the Pusher message format, so
 * a client can subscribe to channels and receive what publish() sends. One thread accepts
 * connections and each connection gets its own thread, which does the handshake, reads frames and
 * passes complete messages on. A client is told its socket id first, needs a signature made by
 * sign() for that id and a channel, and is then entered in the channel list that publish()
 * searches. The server's mutex guards the connections, their channels and the threads, while each
 * connection has a second mutex for writing. Stopping cuts the connections and waits for their
 * threads.
 */
#include "tools/stand_in_server/realtime_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <random>
#include <stdexcept>

namespace orvane::standin {

namespace {

// SHA-1, for the handshake's accept key only (RFC 6455 asks for it; nothing here is secret).
std::array<std::uint8_t, 20> sha1(const std::string& text)
{
    std::uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    std::string message = text;
    // The length must be that of the text before padding, counted in bits.
    const std::uint64_t bits = std::uint64_t(text.size()) * 8;
    message += char(0x80);
    // Pads to 8 bytes short of a full block, leaving room for the length. A 3-byte text becomes 4,
    // then 56, then 64 bytes; a 60-byte text no longer fits and takes two blocks, 128 bytes.
    while (message.size() % 64 != 56)
        message += char(0);
    for (int i = 7; i >= 0; --i)
        message += char((bits >> (i * 8)) & 0xff);
    // The distance must lie between 1 and 31, since shifting a 32-bit value by 32 is undefined.
    const auto rotl = [](std::uint32_t v, int n) { return (v << n) | (v >> (32 - n)); };
    for (std::size_t chunk = 0; chunk < message.size(); chunk += 64) {
        std::uint32_t w[80];
        // Each byte is made unsigned before widening; where char is signed, a byte of 0x80 or more
        // would otherwise fill the upper bits with ones.
        for (int i = 0; i < 16; ++i)
            w[i] = std::uint32_t(std::uint8_t(message[chunk + i * 4])) << 24 |
                   std::uint32_t(std::uint8_t(message[chunk + i * 4 + 1])) << 16 |
                   std::uint32_t(std::uint8_t(message[chunk + i * 4 + 2])) << 8 |
                   std::uint32_t(std::uint8_t(message[chunk + i * 4 + 3]));
        for (int i = 16; i < 80; ++i)
            w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (int i = 0; i < 80; ++i) {
            std::uint32_t f, k;
            if (i < 20) {
                f = (b & c) | (~b & d);
                k = 0x5A827999;
            } else if (i < 40) {
                f = b ^ c ^ d;
                k = 0x6ED9EBA1;
            } else if (i < 60) {
                f = (b & c) | (b & d) | (c & d);
                k = 0x8F1BBCDC;
            } else {
                f = b ^ c ^ d;
                k = 0xCA62C1D6;
            }
            const std::uint32_t next = rotl(a, 5) + f + e + k + w[i];
            e = d;
            d = c;
            c = rotl(b, 30);
            b = a;
            a = next;
        }
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
    }
    std::array<std::uint8_t, 20> digest{};
    // Writes each word high byte first: byte 5 of the digest is h[1] shifted right by 16.
    for (int i = 0; i < 20; ++i)
        digest[i] = std::uint8_t(h[i / 4] >> (24 - (i % 4) * 8));
    return digest;
}

std::string base64(const std::uint8_t* data, std::size_t size)
{
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < size; i += 3) {
        // Missing bytes of the last group count as zero and their places are written as '='. The
        // 20 bytes of a SHA-1 digest make 28 characters, the last one '='.
        const std::uint32_t n = std::uint32_t(data[i]) << 16 |
                                (i + 1 < size ? std::uint32_t(data[i + 1]) << 8 : 0) |
                                (i + 2 < size ? std::uint32_t(data[i + 2]) : 0);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += i + 1 < size ? kAlphabet[(n >> 6) & 63] : '=';
        out += i + 2 < size ? kAlphabet[n & 63] : '=';
    }
    return out;
}

// Gives two characters for each byte, so 16 bytes make a text of 32.
std::string randomHex(int bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::random_device random;
    std::uniform_int_distribution<int> byte(0, 255);
    std::string text;
    for (int i = 0; i < bytes; ++i) {
        const int value = byte(random);
        text += kDigits[value >> 4];
        text += kDigits[value & 15];
    }
    return text;
}

bool sendAll(int fd, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // send() may take only part of the bytes, hence the loop. MSG_NOSIGNAL makes a connection
        // closed by the other side an ordinary failure instead of a signal that would end the
        // process.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += std::size_t(n);
    }
    return true;
}

// Reads exactly `size` bytes, or fails when the connection ends.
bool readExactly(int fd, std::string& into, std::size_t size)
{
    // A size of zero succeeds without touching the socket, which frames with an empty payload
    // depend on.
    into.resize(size);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::recv(fd, into.data() + got, size - got, 0);
        if (n <= 0)
            return false;
        got += std::size_t(n);
    }
    return true;
}

// Builds one complete, unmasked frame, as the protocol requires of a server. The length takes one
// byte below 126, otherwise a marker and 2 or 8 bytes, high byte first: 300 is written as 126, 1,
// 44.
std::string frame(int opcode, const std::string& payload)
{
    std::string out;
    out += char(0x80 | opcode);
    if (payload.size() < 126) {
        out += char(payload.size());
    } else if (payload.size() < 65536) {
        out += char(126);
        out += char((payload.size() >> 8) & 0xff);
        out += char(payload.size() & 0xff);
    } else {
        out += char(127);
        for (int i = 7; i >= 0; --i)
            out += char((std::uint64_t(payload.size()) >> (i * 8)) & 0xff);
    }
    return out + payload;
}

// The name must be given in lower case, because only the request's side is lowered. The search
// starts after the first line break, so the request line is never taken for a header.
std::string headerValue(const std::string& request, const std::string& name)
{
    std::size_t at = 0;
    while ((at = request.find("\r\n", at)) != std::string::npos) {
        at += 2;
        const std::size_t colon = request.find(':', at);
        const std::size_t end = request.find("\r\n", at);
        // A line without a colon, such as the blank one that ends the headers, would otherwise
        // pick up a colon from further on.
        if (colon == std::string::npos || end == std::string::npos || colon > end)
            continue;
        std::string key = request.substr(at, colon - at);
        for (char& ch : key)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
        if (key != name)
            continue;
        std::string value = request.substr(colon + 1, end - colon - 1);
        const std::size_t first = value.find_first_not_of(' ');
        const std::size_t last = value.find_last_not_of(' ');
        return first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
    }
    return {};
}

} // namespace

// Shared between its own serving thread, the server's list and any publish() in progress, so it
// lives until the last of them lets go.
struct RealtimeSocketServer::Connection
{
    int fd = -1;
    std::string socketId;
    // Held while a frame is written, since the serving thread and publish() callers may write at
    // the same time and mixed bytes would ruin the stream.
    std::mutex writing;
    std::vector<std::string> channels; // guarded by the server's mutex
    std::atomic<bool> open{true};

    bool sendText(const std::string& text)
    {
        std::lock_guard lock(writing);
        return open && sendAll(fd, frame(1, text));
    }
    // Only shuts the socket down, which wakes a serving thread blocked in recv(); that thread
    // closes the descriptor itself. The exchange lets only the first call act.
    void cut()
    {
        if (open.exchange(false))
            ::shutdown(fd, SHUT_RDWR);
    }
};

// The secret is drawn anew for each server object, so a signature from one is not accepted by
// another.
RealtimeSocketServer::RealtimeSocketServer() : m_secret(randomHex(16)) {}

RealtimeSocketServer::~RealtimeSocketServer()
{
    stop();
}

void RealtimeSocketServer::start(int port)
{
    // A listening descriptor of zero or more marks the server as started; stop() sets it back to
    // -1, after which it can be started again.
    if (m_listenFd >= 0)
        throw std::runtime_error("RealtimeSocketServer: already started");
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 16) != 0) {
        ::close(fd);
        throw std::runtime_error("RealtimeSocketServer: cannot bind 127.0.0.1");
    }
    // Reads back the port really bound, which differs from the one asked for when that was 0 and
    // the system chose.
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_listenFd = fd;
    // Must be cleared before the thread starts, or after an earlier stop() the accept loop would
    // end at once.
    m_stopping = false;
    m_acceptThread = std::thread([this] { acceptLoop(); });
}

// The order matters: once the accept thread has ended no connection can be added, so cutAll()
// reaches them all, and the listening socket is closed only when nothing polls it any more.
// Calling it on a stopped server does nothing.
void RealtimeSocketServer::stop()
{
    if (m_listenFd < 0)
        return;
    m_stopping = true;
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    cutAll();
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_mutex);
        // The threads are taken out under the lock but joined without it, because serve() needs
        // the same mutex to finish and would otherwise wait forever.
        threads.swap(m_threads);
    }
    for (std::thread& thread : threads)
        thread.join();
    ::close(m_listenFd);
    m_listenFd = -1;
}

Json RealtimeSocketServer::config() const
{
    return Json{{"key", kAppKey}, {"host", "127.0.0.1"}, {"port", m_port}, {"scheme", "ws"}};
}

// Ties a permission to one socket and one channel, so it fits no other connection. The result is
// the app key, a colon and 40 hex digits; handle() computes it again and compares.
std::string RealtimeSocketServer::sign(const std::string& socketId,
                                       const std::string& channel) const
{
    const auto digest = sha1(m_secret + "|" + socketId + "|" + channel);
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const std::uint8_t byte : digest) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return std::string(kAppKey) + ":" + hex;
}

void RealtimeSocketServer::publish(const std::string& channel, const std::string& event,
                                   const Json& data)
{
    // The data travels as JSON text inside the JSON message, as Pusher clients expect, so {"id":7}
    // arrives as a string to be parsed a second time.
    const std::string message =
        Json{{"event", event}, {"channel", channel}, {"data", data.dump()}}.dump();
    // Subscribers are collected under the lock and written to after it is released, so a slow
    // client does not hold up accepting or subscribing.
    std::vector<std::shared_ptr<Connection>> subscribed;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& connection : m_connections)
            for (const std::string& name : connection->channels)
                if (name == channel)
                    subscribed.push_back(connection);
    }
    for (const auto& connection : subscribed)
        connection->sendText(message);
}

void RealtimeSocketServer::setUp(bool up)
{
    // Set before the cut, so a client that reconnects straight away is turned away by
    // acceptLoop(). The port stays open meanwhile.
    m_up = up;
    if (!up)
        cutAll();
}

// Counts accepted subscriptions; serve() does not lower the figure when a connection ends.
int RealtimeSocketServer::subscribers(const std::string& channel) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_subscribed.find(channel);
    return found == m_subscribed.end() ? 0 : found->second;
}

// Takes the server's mutex, so the caller must not hold it. The list itself is left alone: each
// serving thread removes its own connection.
void RealtimeSocketServer::cutAll()
{
    std::lock_guard lock(m_mutex);
    for (const auto& connection : m_connections)
        connection->cut();
}

void RealtimeSocketServer::acceptLoop()
{
    while (!m_stopping) {
        pollfd waiting{m_listenFd, POLLIN, 0};
        // Waits at most 50 ms at a time, so a stop is noticed without a new connection having to
        // arrive.
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        const int fd = ::accept(m_listenFd, nullptr, nullptr);
        if (fd < 0)
            continue;
        if (!m_up) {
            ::close(fd);
            continue;
        }
        auto connection = std::make_shared<Connection>();
        connection->fd = fd;
        std::lock_guard lock(m_mutex);
        // Descriptors are reused after closing, so the counter is what keeps ids distinct.
        connection->socketId = std::to_string(m_nextSocket++) + "." + std::to_string(fd);
        m_connections.push_back(connection);
        m_threads.emplace_back([this, connection] { serve(connection); });
    }
}

void RealtimeSocketServer::serve(std::shared_ptr<Connection> connection)
{
    const int fd = connection->fd;
    std::string request;
    char buffer[1024];
    // The request may arrive in pieces; reading goes on until the blank line that ends the
    // headers, or until 16384 bytes have come in without one.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        request.append(buffer, std::size_t(n));
    }
    const std::string key = headerValue(request, "sec-websocket-key");
    const std::string path = "GET /app/" + std::string(kAppKey) + "?";
    if (key.empty() || request.rfind(path, 0) != 0) {
        sendAll(fd, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    } else {
        // The accept key defined by the WebSocket standard: the client's key joined with this
        // fixed text, hashed and written in base64.
        const auto digest = sha1(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11");
        sendAll(fd, "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                    "Connection: Upgrade\r\nSec-WebSocket-Accept: " +
                        base64(digest.data(), digest.size()) + "\r\n\r\n");
        // The client needs this id to ask for a signature, so it is sent before anything else.
        const Json established{{"socket_id", connection->socketId}, {"activity_timeout", 120}};
        connection->sendText(
            Json{{"event", "pusher:connection_established"}, {"data", established.dump()}}.dump());
        // Kept outside the loop because a message may be spread over several frames.
        std::string message;
        std::string header, extended, mask, payload;
        while (connection->open) {
            if (!readExactly(fd, header, 2))
                break;
            const bool fin = header[0] & 0x80;
            const int opcode = header[0] & 0x0f;
            std::uint64_t length = std::uint8_t(header[1]) & 0x7f;
            // A length of 126 or 127 says that the real one follows in 2 or 8 bytes, high byte
            // first: 1 and 44 give 256 + 44 = 300.
            if (length == 126 || length == 127) {
                if (!readExactly(fd, extended, length == 126 ? 2 : 8))
                    break;
                length = 0;
                for (char byte : extended)
                    length = length << 8 | std::uint8_t(byte);
            }
            // Checked before the payload is read, since readExactly() reserves the full length at
            // once.
            if (length > (1u << 20))
                break;
            const bool masked = header[1] & 0x80;
            if ((masked && !readExactly(fd, mask, 4)) ||
                !readExactly(fd, payload, std::size_t(length)))
                break;
            // The four mask bytes repeat over the payload: byte 5 is combined with mask byte 1.
            for (std::size_t i = 0; masked && i < payload.size(); ++i)
                payload[i] = char(payload[i] ^ mask[i % 4]);
            // A close is answered with the status code from its first two bytes, then the
            // connection ends.
            if (opcode == 8) {
                std::lock_guard lock(connection->writing);
                sendAll(fd, frame(8, payload.substr(0, 2)));
                break;
            }
            // A ping may come between the parts of a message, so it is answered without touching
            // the text gathered so far.
            if (opcode == 9) {
                std::lock_guard lock(connection->writing);
                sendAll(fd, frame(10, payload));
                continue;
            }
            if (opcode != 0 && opcode != 1)
                continue;
            message += payload;
            if (!fin)
                continue;
            handle(*connection, message);
            message.clear();
        }
    }
    connection->cut();
    {
        // Waits for a write in progress before closing; later writes see the connection as no
        // longer open, so none reaches a descriptor number that has been given to another socket.
        std::lock_guard lock(connection->writing);
        ::close(fd);
    }
    std::lock_guard lock(m_mutex);
    std::erase(m_connections, connection);
}

void RealtimeSocketServer::handle(Connection& connection, const std::string& text)
{
    // Parsing without exceptions turns bad text into a value that is not an object, so it is
    // dropped here instead of ending the thread with an error.
    const Json message = Json::parse(text, nullptr, false);
    if (!message.is_object() || !message.contains("event") || !message["event"].is_string())
        return;
    const std::string event = message["event"].get<std::string>();
    if (event == "pusher:ping") {
        connection.sendText(R"({"event":"pusher:pong","data":{}})");
        return;
    }
    if (event != "pusher:subscribe")
        return;
    const Json data = message.value("data", Json::object());
    // A missing field or one that is not text becomes an empty string, which leads to a refusal
    // below.
    const auto field = [&data](const char* key) {
        const Json value = data.is_object() ? data.value(key, Json()) : Json();
        return value.is_string() ? value.get<std::string>() : std::string();
    };
    const std::string channel = field("channel");
    const std::string auth = field("auth");
    const bool accepted = !channel.empty() && auth == sign(connection.socketId, channel);
    {
        // publish() reads the channels under this lock. The channel is entered before the
        // confirmation goes out, so a client that has been told it is subscribed misses nothing
        // published afterwards.
        std::lock_guard lock(m_mutex);
        if (accepted) {
            connection.channels.push_back(channel);
            ++m_subscribed[channel];
        }
    }
    if (accepted)
        connection.sendText(Json{
            {"event", "pusher_internal:subscription_succeeded"},
            {"channel", channel},
            {"data", "{}"}}.dump());
    else
        connection.sendText(
            Json{{"event", "pusher:error"},
                 {"data", Json{{"code", 4009}, {"message", "subscription refused"}}}}
                .dump());
}

} // namespace orvane::standin

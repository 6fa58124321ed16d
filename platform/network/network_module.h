#pragma once

// Qt Network and Qt WebSockets live in a module of their own beside the application image,
// data/libapp_network.so, loaded with the first use of the network (the sign-in, a restored
// session's first read): a start no longer maps, relocates and binds them, nor the Kerberos and
// proxy libraries Qt Network brings (about 4.5 ms of a start). The program reaches them through
// these interfaces only, so the image has no symbol of theirs to resolve. Programs that link the
// module in (the tests, the tools, the benchmarks) use it without loading a file.
//
// Everything here runs on the thread that made it, from its event loop. No callback is ever called
// from inside the call that hands it over.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QObject;

namespace orvane::net {

using RawHeaders = QList<QPair<QByteArray, QByteArray>>;

// ---- HTTP, as the API clients speak it ----------------------------------------------------

struct WireMultipart
{
    struct File
    {
        QString field;
        QString fileName;
        QByteArray bytes;
    };
    std::vector<std::pair<QString, QString>> fields;
    std::vector<File> files;
};

struct HttpWireRequest
{
    QUrl url;
    QByteArray verb;
    // As sent, in order; a multipart body brings its own Content-Type.
    RawHeaders headers;
    enum class Body { none, bytes, multipart };
    Body body = Body::none;
    QByteArray bytes;
    WireMultipart multipart;
    bool followRedirects = false;
    // Until the request is out.
    std::optional<std::chrono::milliseconds> connectTimeout;
    // Silence once the request is out: every sign of life starts it again.
    std::optional<std::chrono::milliseconds> receiveTimeout;
    // A body announced or arriving past this is cut off and the exchange ends `tooLarge`.
    std::optional<qint64> maxBodyBytes;
};

// How a transport failure reads, before the HTTP layer names it.
enum class WireFailure { connection, badCertificate, cancelled, other };

struct HttpWireAnswer
{
    enum class Ended { answered, tooLarge, connectTimedOut, receiveTimedOut, broke };
    Ended ended = Ended::broke;
    // broke: what failed and the transport's words for it.
    WireFailure failure = WireFailure::other;
    QString errorString;
    // answered: the status, the headers as received and the whole body.
    int status = 0;
    RawHeaders headers;
    QByteArray body;
};

class HttpWireCall
{
public:
    virtual ~HttpWireCall() = default;
    // Ends the exchange now; its callback is called before this returns, as `broke` with
    // `cancelled` unless it had already been called.
    virtual void abort() = 0;
};

// One per HTTP client: its connections, kept alive between requests.
class HttpWire
{
public:
    // Idle connections close at once; the rest of the transport goes on a later turn.
    virtual ~HttpWire() = default;
    // `done` is called once, with the outcome.
    virtual std::shared_ptr<HttpWireCall> send(HttpWireRequest request,
                                               std::function<void(HttpWireAnswer)> done) = 0;
};

// ---- The price radar's reads of outside pages ---------------------------------------------

struct PageWireRequest
{
    // With the checked address as its host.
    QUrl target;
    // The host name as the page's site knows it, for the Host header and the certificate.
    QByteArray hostHeader;
    QString peerVerifyName;
    // Sent as well, in order.
    RawHeaders headers;
    qint64 maxBodyBytes = 0;
    // Until the answer's headers arrive.
    std::chrono::milliseconds connectTimeout{0};
    // Silence while receiving.
    std::chrono::milliseconds receiveTimeout{0};
};

struct PageWireAnswer
{
    enum class Ended { answered, connectTimedOut, broke };
    Ended ended = Ended::broke;
    QString errorString;
    int status = 0;
    // The Location headers, as received.
    QStringList locations;
    // At most maxBodyBytes; `cut` when more came.
    QByteArray body;
    bool cut = false;
};

// One per radar transport: no proxy (the connection must reach the address checked), no cookies,
// no redirects followed, nothing cached.
class PageWire
{
public:
    virtual ~PageWire() = default;
    virtual void fetch(PageWireRequest request, std::function<void(PageWireAnswer)> done) = 0;
};

// ---- Sockets ------------------------------------------------------------------------------

enum class LinkState { unconnected, connecting, connected, closing };

// A WebSocket client connection.
class WebSocketLink
{
public:
    struct Events
    {
        std::function<void(const QString& text)> text;
        std::function<void()> binary;
        std::function<void()> disconnected;
        std::function<void()> error;
    };

    // Abandons the connection: nothing is reported after.
    virtual ~WebSocketLink() = default;
    // Replaces what was set before; empty members report nothing.
    virtual void setEvents(Events events) = 0;
    virtual void open(const QUrl& url) = 0;
    virtual LinkState state() const = 0;
    // The bytes handed on, or -1.
    virtual qint64 sendText(const QString& text) = 0;
    // The closing handshake; `disconnected` reports its end.
    virtual void close() = 0;
    virtual void abort() = 0;
};

// A raw TCP client connection.
class TcpLink
{
public:
    virtual ~TcpLink() = default;
    // Called after every change of state and every write the system took, until replaced.
    virtual void onChange(std::function<void()> changed) = 0;
    virtual void connectToHost(const QString& host, quint16 port) = 0;
    virtual LinkState state() const = 0;
    virtual QString errorString() const = 0;
    // The bytes taken, or -1.
    virtual qint64 write(const QByteArray& bytes) = 0;
    virtual qint64 bytesToWrite() const = 0;
    virtual void disconnectFromHost() = 0;
    virtual void abort() = 0;
};

// ---- The module ---------------------------------------------------------------------------

struct NetworkModule
{
    std::unique_ptr<HttpWire> (*makeHttpWire)();
    std::unique_ptr<PageWire> (*makePageWire)();
    // The addresses `host` resolves to, in the resolver's order; none when it does not. Dropped,
    // without a call, once `context` is gone.
    void (*lookUpHost)(const QString& host, QObject* context,
                       std::function<void(QStringList addresses)> done);
    std::unique_ptr<WebSocketLink> (*makeWebSocket)();
    std::unique_ptr<TcpLink> (*makeTcpLink)();
};

// The module, loaded on the first call; null (with a warning logged) when it is missing or cannot
// be loaded, and then every exchange fails as a connection that could not be made.
const NetworkModule* networkModule();

} // namespace orvane::net

// HTTP for the API clients, over QNetworkAccessManager: the request sent as the client built it,
// its time limits and body cap watched, and the reply read into an answer.

#include "platform/network/module/module_parts.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

namespace orvane::net {
namespace {

// Form-data names are quoted strings: percent-escape what would end the quote or the header
// line. A backslash goes too, or a name ending in one escapes the closing quote for a reader
// of quoted pairs.
QByteArray quoted(const QString& text)
{
    QByteArray out = "\"";
    for (const char c : text.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\' || byte < 0x20 || byte == 0x7f) {
            static const char kHex[] = "0123456789ABCDEF";
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
    return out + '"';
}

QHttpMultiPart* buildMultipart(const WireMultipart& body)
{
    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto& [name, value] : body.fields) {
        QHttpPart part;
        part.setRawHeader("Content-Disposition", "form-data; name=" + quoted(name));
        part.setBody(value.toUtf8());
        multipart->append(part);
    }
    for (const auto& file : body.files) {
        QHttpPart part;
        part.setRawHeader("Content-Disposition", "form-data; name=" + quoted(file.field) +
                                                     "; filename=" + quoted(file.fileName));
        part.setBody(file.bytes);
        multipart->append(part);
    }
    return multipart;
}

WireFailure classify(QNetworkReply::NetworkError error, bool sawSslErrors)
{
    switch (error) {
    case QNetworkReply::SslHandshakeFailedError:
        // A rejected certificate shows up as sslErrors first; other handshake failures do not.
        return sawSslErrors ? WireFailure::badCertificate : WireFailure::connection;
    case QNetworkReply::OperationCanceledError:
        return WireFailure::cancelled;
    default:
        break;
    }
    // Network-layer and proxy errors: the server was never properly reached.
    if (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)
        return WireFailure::connection;
    return WireFailure::other;
}

class QtHttpCall final : public HttpWireCall
{
public:
    QtHttpCall(QNetworkReply* reply, std::function<void(HttpWireAnswer)> done)
        : m_reply(reply), m_done(std::move(done))
    {
    }

    void abort() override
    {
        if (m_reply)
            m_reply->abort();
    }

    // Why we aborted the reply ourselves, so the abort is not reported as cancelled.
    void abortFor(HttpWireAnswer::Ended why)
    {
        if (m_abortedFor)
            return;
        m_abortedFor = why;
        if (m_reply)
            m_reply->abort();
    }

    void watch(const HttpWireRequest& request)
    {
        QNetworkReply* reply = m_reply;
        QObject::connect(reply, &QNetworkReply::sslErrors, reply,
                         [this](const QList<QSslError>&) { m_sawSslErrors = true; });
        if (request.connectTimeout) {
            auto* timer = new QTimer(reply);
            timer->setSingleShot(true);
            QObject::connect(timer, &QTimer::timeout, reply,
                             [this] { abortFor(HttpWireAnswer::Ended::connectTimedOut); });
            QObject::connect(reply, &QNetworkReply::requestSent, timer, &QTimer::stop);
            timer->start(*request.connectTimeout);
        }
        if (request.receiveTimeout) {
            // Inactivity once the request is out: every sign of life restarts it.
            auto* timer = new QTimer(reply);
            timer->setSingleShot(true);
            timer->setInterval(*request.receiveTimeout);
            QObject::connect(timer, &QTimer::timeout, reply,
                             [this] { abortFor(HttpWireAnswer::Ended::receiveTimedOut); });
            QObject::connect(reply, &QNetworkReply::requestSent, timer,
                             qOverload<>(&QTimer::start));
            auto restart = [timer] {
                if (timer->isActive())
                    timer->start();
            };
            QObject::connect(reply, &QNetworkReply::metaDataChanged, timer, restart);
            QObject::connect(reply, &QNetworkReply::downloadProgress, timer, restart);
            QObject::connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
        }
        if (request.maxBodyBytes) {
            // Stopped at the cap, whether the header announces more or the body keeps coming.
            const qint64 limit = *request.maxBodyBytes;
            auto cut = [this, limit](qint64 seen) {
                if (seen > limit)
                    abortFor(HttpWireAnswer::Ended::tooLarge);
            };
            QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, cut] {
                const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
                if (length.isValid())
                    cut(length.toLongLong());
            });
            QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                             [cut](qint64 received, qint64) { cut(received); });
        }
    }

    // From the reply's finished signal.
    void finish()
    {
        if (!m_done)
            return;
        HttpWireAnswer answer = read();
        // Once: a second finished (none is expected) reports nothing.
        auto done = std::move(m_done);
        m_done = nullptr;
        done(std::move(answer));
    }

private:
    HttpWireAnswer read() const
    {
        HttpWireAnswer answer;
        if (m_abortedFor) {
            answer.ended = *m_abortedFor;
            return answer;
        }
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QNetworkReply::NetworkError error = m_reply->error();
        const bool transportBroke =
            error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
        if (!status.isValid() || transportBroke) {
            answer.ended = HttpWireAnswer::Ended::broke;
            answer.failure = classify(error, m_sawSslErrors);
            answer.errorString = m_reply->errorString();
            return answer;
        }
        answer.ended = HttpWireAnswer::Ended::answered;
        answer.status = status.toInt();
        answer.headers = m_reply->rawHeaderPairs();
        answer.body = m_reply->readAll();
        return answer;
    }

    QPointer<QNetworkReply> m_reply;
    std::function<void(HttpWireAnswer)> m_done;
    std::optional<HttpWireAnswer::Ended> m_abortedFor;
    bool m_sawSslErrors = false;
};

class QtHttpWire final : public HttpWire
{
public:
    QtHttpWire() : m_manager(new QNetworkAccessManager) {}

    ~QtHttpWire() override
    {
        // Idle keep-alive connections close now; the manager itself goes later, since we may be
        // inside one of its replies' signals.
        m_manager->clearConnectionCache();
        m_manager->deleteLater();
    }

    std::shared_ptr<HttpWireCall> send(HttpWireRequest request,
                                       std::function<void(HttpWireAnswer)> done) override
    {
        QNetworkRequest networkRequest(request.url);
        networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                    request.followRedirects
                                        ? QNetworkRequest::NoLessSafeRedirectPolicy
                                        : QNetworkRequest::ManualRedirectPolicy);
        // The manager's cookie jar is never read nor filled.
        networkRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute,
                                    QNetworkRequest::Manual);
        networkRequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute,
                                    QNetworkRequest::Manual);
        for (const auto& [name, value] : request.headers)
            networkRequest.setRawHeader(name, value);

        QNetworkReply* reply = nullptr;
        switch (request.body) {
        case HttpWireRequest::Body::none:
            reply = m_manager->sendCustomRequest(networkRequest, request.verb);
            break;
        case HttpWireRequest::Body::bytes:
            reply = m_manager->sendCustomRequest(networkRequest, request.verb, request.bytes);
            break;
        case HttpWireRequest::Body::multipart: {
            // Built for this send only: a QHttpMultiPart is read once and cannot be sent again.
            QHttpMultiPart* parts = buildMultipart(request.multipart);
            reply = m_manager->sendCustomRequest(networkRequest, request.verb, parts);
            parts->setParent(reply);
            break;
        }
        }

        auto call = std::make_shared<QtHttpCall>(reply, std::move(done));
        call->watch(request);
        // The connection keeps the call alive until the reply is gone; the reply goes once it
        // has finished emitting.
        QObject::connect(reply, &QNetworkReply::finished, reply, [call, reply] {
            call->finish();
            reply->deleteLater();
        });
        return call;
    }

private:
    QNetworkAccessManager* m_manager;
};

} // namespace

std::unique_ptr<HttpWire> makeQtHttpWire()
{
    return std::make_unique<QtHttpWire>();
}

} // namespace orvane::net

// The price radar's reads of outside pages over QNetworkAccessManager.

#include "platform/network/module/capped_body.h"
#include "platform/network/module/module_parts.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace orvane::net {
namespace {

PageWireAnswer pageAnswer(QNetworkReply& reply, CappedBody& body, bool connectTimedOut)
{
    PageWireAnswer answer;
    if (!body.cut())
        body.append(reply.readAll());
    if (connectTimedOut) {
        answer.ended = PageWireAnswer::Ended::connectTimedOut;
        return answer;
    }
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply.error();
    // Connection, TLS and proxy errors; the content and protocol ones come with a status to read.
    const bool broke = error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
    if (!status.isValid() || (broke && !body.cut())) {
        answer.ended = PageWireAnswer::Ended::broke;
        answer.errorString = reply.errorString();
        return answer;
    }
    answer.ended = PageWireAnswer::Ended::answered;
    answer.status = status.toInt();
    for (const auto& [name, value] : reply.rawHeaderPairs())
        if (name.compare("location", Qt::CaseInsensitive) == 0)
            answer.locations.push_back(QString::fromUtf8(value));
    answer.cut = body.cut();
    answer.body = body.takeBytes();
    return answer;
}

class QtPageWire final : public PageWire
{
public:
    QtPageWire()
    {
        // A proxy would make the connection somewhere other than the address just checked.
        m_manager.setProxy(QNetworkProxy::NoProxy);
        m_manager.setCookieJar(nullptr);
        m_manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }

    void fetch(PageWireRequest page, std::function<void(PageWireAnswer)> done) override
    {
        QNetworkRequest request(page.target);
        request.setRawHeader("Host", page.hostHeader);
        request.setPeerVerifyName(page.peerVerifyName);
        for (const auto& [name, value] : page.headers)
            request.setRawHeader(name, value);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             QNetworkRequest::AlwaysNetwork);
        // The Host header must reach the server as written; HTTP/2 would carry it differently.
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        request.setTransferTimeout(static_cast<int>(page.receiveTimeout.count()));

        QNetworkReply* reply = m_manager.get(request);
        auto body = std::make_shared<CappedBody>(page.maxBodyBytes);
        auto connectTimedOut = std::make_shared<bool>(false);
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, body] {
            if (!body->append(reply->readAll()))
                reply->abort();
        });
        auto* connectTimer = new QTimer(reply);
        connectTimer->setSingleShot(true);
        QObject::connect(connectTimer, &QTimer::timeout, reply, [reply, connectTimedOut] {
            *connectTimedOut = true;
            reply->abort();
        });
        QObject::connect(reply, &QNetworkReply::metaDataChanged, connectTimer, &QTimer::stop);
        connectTimer->start(page.connectTimeout);

        auto finish = [reply, body, connectTimedOut, done = std::move(done)]() mutable {
            reply->deleteLater();
            // Taken out first: the caller may drop this wire, and the reply with it.
            const auto callback = std::move(done);
            callback(pageAnswer(*reply, *body, *connectTimedOut));
        };
        // A reply that failed at once may be finished already; the answer still comes later.
        if (reply->isFinished())
            QTimer::singleShot(0, reply, std::move(finish));
        else
            QObject::connect(reply, &QNetworkReply::finished, reply, std::move(finish));
    }

private:
    QNetworkAccessManager m_manager;
};

} // namespace

std::unique_ptr<PageWire> makeQtPageWire()
{
    return std::make_unique<QtPageWire>();
}

} // namespace orvane::net

#include "price_radar/network_page_transport.h"

#include "price_radar/price_url.h"

#include <QCoro/QCoroNetworkReply>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <coroutine>

namespace orvane {
namespace {

struct LookupAwaiter
{
    QString host;
    QObject* context;
    QHostInfo result;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        QHostInfo::lookupHost(host, context, [this, handle](const QHostInfo& info) {
            result = info;
            handle.resume();
        });
    }
    QHostInfo await_resume() { return std::move(result); }
};

QString hostHeader(const QUrl& url, const QString& host)
{
    const QString name = host.contains(u':') ? u'[' + host + u']' : host;
    return url.port() == -1 ? name : name + u':' + QString::number(url.port());
}

} // namespace

SystemHostResolver::SystemHostResolver() : m_context(std::make_unique<QObject>()) {}

SystemHostResolver::~SystemHostResolver() = default;

QCoro::Task<QList<QHostAddress>> SystemHostResolver::resolve(QString host)
{
    const QHostInfo info = co_await LookupAwaiter{host, m_context.get(), QHostInfo()};
    if (info.error() != QHostInfo::NoError)
        co_return QList<QHostAddress>{};
    co_return info.addresses();
}

QCoro::Task<QHostAddress> checkedAddress(QString host, std::shared_ptr<HostResolver> resolver,
                                         AddressPolicy allowed)
{
    const QHostAddress literal(host);
    QList<QHostAddress> addresses;
    if (!literal.isNull())
        addresses.push_back(literal);
    else if (!host.isEmpty())
        addresses = co_await resolver->resolve(host);
    if (addresses.isEmpty())
        throw PriceFetchFailure(PriceFetchFailure::kNetworkError, QStringLiteral("host not found"));
    // One address outside the rules is enough to refuse: the next lookup may pick it.
    for (const QHostAddress& address : addresses)
        if (!allowed(address))
            throw PriceFetchFailure(PriceFetchFailure::kUnsupportedSite, address.toString());
    co_return addresses.front();
}

bool CappedBody::append(const QByteArray& chunk)
{
    const qsizetype room = m_cap - m_bytes.size();
    if (chunk.size() > room) {
        m_bytes.append(chunk.left(room));
        m_cut = true;
        return false;
    }
    m_bytes.append(chunk);
    return true;
}

struct NetworkPageTransport::State
{
    Options options;
    QNetworkAccessManager manager;
};

NetworkPageTransport::NetworkPageTransport() : NetworkPageTransport(Options{}) {}

NetworkPageTransport::NetworkPageTransport(Options options) : m_state(std::make_shared<State>())
{
    if (!options.resolver)
        options.resolver = std::make_shared<SystemHostResolver>();
    if (!options.allowed)
        options.allowed = &PriceUrl::isGlobalAddress;
    m_state->options = std::move(options);
    // A proxy would make the connection somewhere other than the address just checked.
    m_state->manager.setProxy(QNetworkProxy::NoProxy);
    m_state->manager.setCookieJar(nullptr);
    m_state->manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

NetworkPageTransport::~NetworkPageTransport() = default;

QCoro::Task<PageAnswer> NetworkPageTransport::get(QUrl url)
{
    std::shared_ptr<State> state = m_state;
    const QString host = PriceUrl::canonicalHost(url.toString(QUrl::FullyEncoded));
    const QHostAddress address =
        co_await checkedAddress(host, state->options.resolver, state->options.allowed);

    QUrl target = url;
    target.setHost(address.toString());
    QNetworkRequest request(target);
    request.setRawHeader("Host", hostHeader(url, host).toLatin1());
    request.setPeerVerifyName(host);
    request.setRawHeader("User-Agent", kUserAgent.toLatin1());
    request.setRawHeader("Accept", "text/html,application/xhtml+xml,application/json");
    request.setRawHeader("Accept-Language", "fa-IR,fa;q=0.9,en;q=0.5");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    // The Host header must reach the server as written; HTTP/2 would carry it differently.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setTransferTimeout(static_cast<int>(kReceiveTimeout.count()));

    QNetworkReply* reply = state->manager.get(request);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owned(
        reply, [](QNetworkReply* r) { r->deleteLater(); });
    auto body = std::make_shared<CappedBody>(state->options.maxBodyBytes);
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
    connectTimer->start(kConnectTimeout);

    co_await reply;

    if (!body->cut())
        body->append(reply->readAll());
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (*connectTimedOut)
        throw PriceFetchFailure(PriceFetchFailure::kNetworkError,
                                QStringLiteral("connect time-out"));
    const QNetworkReply::NetworkError error = reply->error();
    const bool broke = error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
    if (!status.isValid() || (broke && !body->cut()))
        throw PriceFetchFailure(PriceFetchFailure::kNetworkError, reply->errorString());
    PageAnswer answer;
    answer.status = status.toInt();
    for (const auto& [name, value] : reply->rawHeaderPairs())
        if (name.compare("location", Qt::CaseInsensitive) == 0)
            answer.locations.push_back(QString::fromUtf8(value));
    answer.body = body->bytes();
    co_return answer;
}

} // namespace orvane

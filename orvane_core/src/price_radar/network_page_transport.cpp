/*
 * Fetches a single page from an outside shop. get() derives the canonical host, lets
 * checkedAddress() resolve and vet it, and only then builds the request and hands it to the wire.
 * Failures on the way surface as PriceFetchFailure, while status, locations and body go back for
 * the caller to judge. Resolver, address rule and wire live in one shared State, which outlasts
 * the transport for as long as a request is suspended.
 */
#include "price_radar/network_page_transport.h"

#include "platform/async/answer_of.h"
#include "platform/network/network_module.h"
#include "price_radar/price_url.h"

namespace orvane {
namespace {

QString hostHeader(const QUrl& url, const QString& host)
{
    // An IPv6 literal needs brackets so that its own colons are not taken for the port separator:
    // with port 8443 it becomes [literal]:8443. A URL without an explicit port gives -1 and gets
    // no suffix.
    const QString name = host.contains(u':') ? u'[' + host + u']' : host;
    return url.port() == -1 ? name : name + u':' + QString::number(url.port());
}

} // namespace

SystemHostResolver::SystemHostResolver() : m_context(std::make_unique<QObject>()) {}

SystemHostResolver::~SystemHostResolver() = default;

QCoro::Task<QList<net::IpAddress>> SystemHostResolver::resolve(QString host)
{
    QList<net::IpAddress> addresses;
    // Without the module the list stays empty, which checkedAddress() reports as a host that was
    // not found.
    const net::NetworkModule* module = net::networkModule();
    if (!module)
        co_return addresses;
    const QStringList found = co_await answerOf<QStringList>(
        [&](auto done) { module->lookUpHost(host, m_context.get(), std::move(done)); });
    for (const QString& text : found)
        if (const net::IpAddress address(text); !address.isNull())
            addresses.push_back(address);
    co_return addresses;
}

QCoro::Task<net::IpAddress> checkedAddress(QString host, std::shared_ptr<HostResolver> resolver,
                                           AddressPolicy allowed)
{
    // A host that already is an address needs no lookup, yet it goes through the same policy check
    // below. An empty host is neither looked up nor accepted and ends as "host not found".
    const net::IpAddress literal(host);
    QList<net::IpAddress> addresses;
    if (!literal.isNull())
        addresses.push_back(literal);
    else if (!host.isEmpty())
        addresses = co_await resolver->resolve(host);
    if (addresses.isEmpty())
        throw PriceFetchFailure(PriceFetchFailure::kNetworkError, QStringLiteral("host not found"));
    // One address outside the rules is enough to refuse: the next lookup may pick it.
    for (const net::IpAddress& address : addresses)
        if (!allowed(address))
            throw PriceFetchFailure(PriceFetchFailure::kUnsupportedSite, address.toString());
    co_return addresses.front();
}

struct NetworkPageTransport::State
{
    Options options;
    // Made by the first request, so that a transport made and never used loads no module.
    std::unique_ptr<net::PageWire> wire;
};

NetworkPageTransport::NetworkPageTransport() : NetworkPageTransport(Options{}) {}

NetworkPageTransport::NetworkPageTransport(Options options) : m_state(std::make_shared<State>())
{
    // Gaps in the options are filled here, so get() can use the resolver and the rule without
    // testing them.
    if (!options.resolver)
        options.resolver = std::make_shared<SystemHostResolver>();
    if (!options.allowed)
        options.allowed = &PriceUrl::isGlobalAddress;
    m_state->options = std::move(options);
}

NetworkPageTransport::~NetworkPageTransport() = default;

QCoro::Task<PageAnswer> NetworkPageTransport::get(QUrl url)
{
    // The frame shares ownership of the state, because the transport may be destroyed while this
    // request is suspended.
    std::shared_ptr<State> state = m_state;
    const QString host = PriceUrl::canonicalHost(url.toString(QUrl::FullyEncoded));
    const net::IpAddress address =
        co_await checkedAddress(host, state->options.resolver, state->options.allowed);

    // The wire is kept for later requests. While there is none, each request tries again, so a
    // module that turns up later is still used.
    if (!state->wire)
        if (const net::NetworkModule* module = net::networkModule())
            state->wire = module->makePageWire();
    if (!state->wire)
        throw PriceFetchFailure(PriceFetchFailure::kNetworkError,
                                QStringLiteral("network unavailable"));

    net::PageWireRequest request;
    request.target = url;
    // With the address in the target, connecting needs no second lookup that could yield one
    // nobody checked. The name must then travel separately: with any port in the Host header,
    // without it for certificate verification.
    request.target.setHost(address.toString());
    request.hostHeader = hostHeader(url, host).toLatin1();
    request.peerVerifyName = host;
    request.headers = {{"User-Agent", kUserAgent.toLatin1()},
                       {"Accept", "text/html,application/xhtml+xml,application/json"},
                       {"Accept-Language", "fa-IR,fa;q=0.9,en;q=0.5"}};
    request.maxBodyBytes = state->options.maxBodyBytes;
    request.connectTimeout = kConnectTimeout;
    request.receiveTimeout = kReceiveTimeout;

    net::PageWireAnswer answer = co_await answerOf<net::PageWireAnswer>(
        [&](auto done) { state->wire->fetch(std::move(request), std::move(done)); });
    // Only a connection that timed out or broke throws here. An answered request returns whatever
    // its status, so a 302 or 404 reaches the fetcher as an ordinary PageAnswer.
    switch (answer.ended) {
    case net::PageWireAnswer::Ended::connectTimedOut:
        throw PriceFetchFailure(PriceFetchFailure::kNetworkError,
                                QStringLiteral("connect time-out"));
    case net::PageWireAnswer::Ended::broke:
        throw PriceFetchFailure(PriceFetchFailure::kNetworkError, answer.errorString);
    case net::PageWireAnswer::Ended::answered:
        break;
    }
    co_return PageAnswer{answer.status, std::move(answer.locations), std::move(answer.body)};
}

} // namespace orvane

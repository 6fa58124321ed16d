#pragma once

// The radar's own HTTP transport to outside shops. Before every request the host is resolved
// and every address it resolves to must be allowed (global by default); the connection is then
// made to that checked address, with the host name kept for the Host header and TLS. The body
// is read against a byte cap and cut off there.

#include "platform/network/ip_address.h"
#include "price_radar/price_page_fetcher.h"

#include <QList>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

namespace orvane {

class HostResolver
{
public:
    virtual ~HostResolver() = default;
    // Every address of the host; empty when it does not resolve.
    virtual QCoro::Task<QList<net::IpAddress>> resolve(QString host) = 0;
};

// The system's resolver, through the network module; nothing resolves without the module.
class SystemHostResolver final : public HostResolver
{
public:
    SystemHostResolver();
    ~SystemHostResolver() override;
    QCoro::Task<QList<net::IpAddress>> resolve(QString host) override;

private:
    std::unique_ptr<QObject> m_context;
};

using AddressPolicy = std::function<bool(const net::IpAddress&)>;

// The address to connect to for `host` (canonical, see PriceUrl::canonicalHost): the literal
// itself, or the first address it resolves to. Throws PriceFetchFailure: "unsupported_site" when
// any address fails `allowed`, "network_error" when the name does not resolve.
QCoro::Task<net::IpAddress> checkedAddress(QString host, std::shared_ptr<HostResolver> resolver,
                                           AddressPolicy allowed);

class NetworkPageTransport final : public PageTransport
{
public:
    // Well beyond the page limit in characters, whatever their encoding.
    static constexpr qsizetype kMaxBodyBytes = 8'000'000;
    static constexpr std::chrono::milliseconds kConnectTimeout{10'000};
    static constexpr std::chrono::milliseconds kReceiveTimeout{20'000};
    static inline const QString kUserAgent =
        QStringLiteral("Mozilla/5.0 (compatible; OrvanePriceRadar/1.0; +https://orvane.ir)");

    struct Options
    {
        std::shared_ptr<HostResolver> resolver;
        AddressPolicy allowed;
        qsizetype maxBodyBytes = kMaxBodyBytes;
    };

    // Defaults: the system resolver and global addresses only.
    NetworkPageTransport();
    explicit NetworkPageTransport(Options options);
    ~NetworkPageTransport() override;

    QCoro::Task<PageAnswer> get(QUrl url) override;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace orvane

/*
 * Decides from text and numeric addresses alone whether a page address may be requested; nothing
 * here resolves a name or opens a connection. isFetchable checks the parts of the URL, reduces its
 * host with canonicalHost, and gives that one form to both isPrivateHost and hostMatches, so the
 * two judge the same spelling. A host that is itself an IPv4 address goes on to isGlobalAddress,
 * which picks the range table by family. The functions share no state, and a URL that does not
 * parse is refused.
 */
#include "price_radar/price_url.h"

#include <QUrl>

#include <array>
#include <utility>

namespace orvane {
namespace {

// "shop.example." and "shop.example" name the same host, so the dots go before any equality or
// suffix test.
QString withoutTrailingDot(QString host)
{
    while (host.endsWith(u'.'))
        host.chop(1);
    return host;
}

bool inSubnet(const net::IpAddress& address, const char* network, int prefix)
{
    return address.isInSubnet(net::IpAddress(QLatin1String(network)), prefix);
}

bool isGlobalIpv4(const net::IpAddress& address)
{
    static constexpr std::array<std::pair<const char*, int>, 17> kSpecial{{
        {"0.0.0.0", 8},
        {"10.0.0.0", 8},
        {"100.64.0.0", 10},
        {"127.0.0.0", 8},
        {"169.254.0.0", 16},
        {"172.16.0.0", 12},
        {"192.0.0.0", 24},
        {"192.0.2.0", 24},
        {"192.31.196.0", 24},
        {"192.52.193.0", 24},
        {"192.88.99.0", 24},
        {"192.168.0.0", 16},
        {"192.175.48.0", 24},
        {"198.18.0.0", 15},
        {"198.51.100.0", 24},
        {"203.0.113.0", 24},
        {"224.0.0.0", 3}, // multicast, reserved and broadcast
    }};
    for (const auto& [network, prefix] : kSpecial)
        if (inSubnet(address, network, prefix))
            return false;
    return true;
}

bool isGlobalIpv6(const net::IpAddress& address)
{
    // Only global unicast (2000::/3) outside its special blocks; the blocks that carry an IPv4
    // address inside (NAT64, 6to4, Teredo) are refused rather than unpacked.
    if (!inSubnet(address, "2000::", 3))
        return false;
    // 2000::/3 covers first groups 2000 to 3fff, so loopback (::1), unique local (fc00::/7) and
    // link-local (fe80::/10) addresses are already gone. This list needs only blocks inside that
    // range.
    static constexpr std::array<std::pair<const char*, int>, 5> kSpecial{{
        {"2001::", 23},
        {"2001:db8::", 32},
        {"2002::", 16},
        {"3fff::", 20},
        {"2001:2::", 48},
    }};
    for (const auto& [network, prefix] : kSpecial)
        if (inSubnet(address, network, prefix))
            return false;
    return true;
}

} // namespace

QString PriceUrl::canonicalHost(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid())
        return {};
    QString host = withoutTrailingDot(parsed.host(QUrl::EncodeUnicode).toLower());
    const net::IpAddress address(host);
    if (!address.isNull())
        host = address.toString();
    return host;
}

bool PriceUrl::isFetchable(const QString& url, const QStringList& domains)
{
    // Strict parsing makes a malformed URL invalid, where the default mode would try to repair it
    // and judge something other than the given text.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid())
        return false;
    if (parsed.scheme().toLower() != QLatin1String("https"))
        return false;
    if (!parsed.userInfo().isEmpty() || url.section(u'/', 2, 2).contains(u'@'))
        return false;
    // port() is -1 when the URL names none; ":443" passes too, ":8443" does not.
    if (parsed.port() != -1 && parsed.port() != 443)
        return false;
    const QString host = canonicalHost(url);
    // Comes before the domain test, so a private host is refused even when it is listed among the
    // domains. An empty host ends here as well.
    if (isPrivateHost(host))
        return false;
    return hostMatches(host, domains);
}

bool PriceUrl::hostMatches(const QString& host, const QStringList& domains)
{
    const QString lower = withoutTrailingDot(host.toLower());
    for (const QString& domain : domains) {
        const QString wanted = withoutTrailingDot(domain.toLower());
        // Without this an empty entry would equal an empty host.
        if (wanted.isEmpty())
            continue;
        if (lower == wanted || lower.endsWith(u'.' + wanted))
            return true;
    }
    return false;
}

bool PriceUrl::isPrivateHost(const QString& host)
{
    const QString lower = withoutTrailingDot(host.toLower());
    if (lower.isEmpty() || lower == QLatin1String("localhost") ||
        lower.endsWith(QLatin1String(".localhost")))
        return true;
    if (!lower.contains(u'.') && !lower.contains(u':'))
        return true;
    // Stricter than isGlobalAddress: a literal is refused here even when its address is global,
    // while isGlobalAddress accepts global IPv6 addresses.
    if (lower.contains(u':'))
        return true;
    const net::IpAddress address(lower);
    if (!address.isNull())
        return !isGlobalAddress(address);
    return false;
}

bool PriceUrl::isGlobalAddress(const net::IpAddress& address)
{
    // Has to come before the IPv6 branch: a mapped address such as ::ffff:a.b.c.d lies outside
    // 2000::/3 and would be refused there whatever its IPv4 part.
    if (const std::optional<quint32> ipv4 = address.toIpv4())
        return isGlobalIpv4(net::IpAddress::fromIpv4(*ipv4));
    if (address.family() == net::IpAddress::Family::v6)
        return isGlobalIpv6(address);
    return false;
}

} // namespace orvane

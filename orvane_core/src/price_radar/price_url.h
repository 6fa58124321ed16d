#pragma once

// Which outside addresses the radar may read: HTTPS on the public internet, on a host of one of
// the site's domains. The text rules run before any request; the address rules run on every
// address a host resolves to, before each request (redirects included).

#include "platform/network/ip_address.h"

#include <QString>
#include <QStringList>

namespace orvane {

class PriceUrl
{
public:
    static bool isFetchable(const QString& url, const QStringList& domains);
    // The host in lower case equals a domain or ends with "." and the domain.
    static bool hostMatches(const QString& host, const QStringList& domains);
    // Empty, "localhost", a single label, any IPv6 literal, or an IP address that is not global.
    static bool isPrivateHost(const QString& host);
    // The host as a request would reach it: ASCII, lower case, without a trailing dot, and an
    // IPv4 address in its dotted form ("127.1" is "127.0.0.1"). Empty when the URL has none.
    static QString canonicalHost(const QString& url);
    // Whether an address is reachable on the public internet (RFC 6890 special ranges are not,
    // 100.64.0.0/10 included; an IPv4-mapped IPv6 address is judged as its IPv4 address).
    static bool isGlobalAddress(const net::IpAddress& address);
};

} // namespace orvane

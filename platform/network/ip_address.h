#pragma once

// An IP address read and written as QHostAddress does, for the code that checks hosts and must
// not link Qt Network: the same text makes the same address, and it prints the same way.

#include <QString>

#include <array>
#include <optional>

namespace orvane::net {

class IpAddress
{
public:
    enum class Family { none, v4, v6 };

    // The null address.
    IpAddress() = default;
    // Null unless `text` is an address. IPv4 also in its short and numeric forms ("127.1",
    // "2130706433", "0x7f.1", "0177.0.0.1"); IPv6 with an optional scope ("fe80::1%eth0").
    explicit IpAddress(const QString& text);
    static IpAddress fromIpv4(quint32 value);

    bool isNull() const { return m_family == Family::none; }
    Family family() const { return m_family; }
    // 127.0.0.0/8, ::1 and ::ffff:127.0.0.0/104.
    bool isLoopback() const;
    // Within `network`/`prefix`, of the same family; a prefix past the address's length is its
    // length, a negative one matches nothing.
    bool isInSubnet(const IpAddress& network, int prefix) const;
    // The IPv4 address, also out of an IPv4-mapped IPv6 one (and 0.0.0.0 out of "::").
    std::optional<quint32> toIpv4() const;
    // Dotted quad; IPv6 in lower case with the longest zero run shortened, an IPv4-mapped or
    // IPv4-compatible address ending in its dotted quad; empty for the null address.
    QString toString() const;

    // The same family and bits; the scope is not compared.
    friend bool operator==(const IpAddress& a, const IpAddress& b)
    {
        return a.m_family == b.m_family && a.m_bytes == b.m_bytes;
    }

private:
    Family m_family = Family::none;
    // Network order; an IPv4 address in the last four.
    std::array<quint8, 16> m_bytes{};
    QString m_scope;
};

// "localhost", or an address of this machine written out (127.0.0.0/8, ::1): the hosts plain
// HTTP and WebSockets may reach, where the stand-in serves.
bool isLoopbackHost(const QString& host);

} // namespace orvane::net

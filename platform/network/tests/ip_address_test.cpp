// The address type the host checks use must read and print addresses as QHostAddress does: the
// radar's host rules and the loopback exceptions judged by QHostAddress before, and the module
// still hands over QHostAddress's text.

#include "platform/network/ip_address.h"

#include <QHostAddress>

#include <gtest/gtest.h>

namespace orvane::net {
namespace {

// Both readings of one text side by side, in QHostAddress's terms.
struct Reading
{
    // A default Reading stands for text that is no address. Both reading functions return {} for
    // it, so two refusals compare equal in every field.
    bool null = true;
    bool v6 = false;
    QString text;
    bool loopback = false;
    std::optional<quint32> ipv4;

    // Compares all five fields, so a difference in the printed text alone fails a case even when
    // the address is the same.
    friend bool operator==(const Reading&, const Reading&) = default;
    friend void PrintTo(const Reading& r, std::ostream* os)
    {
        *os << (r.null ? "null"
                : r.v6 ? "v6 "
                       : "v4 ")
            << r.text.toStdString() << (r.loopback ? " loopback" : "");
        if (r.ipv4)
            *os << " ipv4=" << *r.ipv4;
    }
};

// The reference side. The values are listed in the order of Reading's fields, so a new field has
// to be added here and in ownReading at the same place.
Reading qtReading(const QString& text)
{
    const QHostAddress address(text);
    if (address.isNull())
        return {};
    bool ok = false;
    const quint32 ipv4 = address.toIPv4Address(&ok);
    return {false, address.protocol() == QAbstractSocket::IPv6Protocol, address.toString(),
            address.isLoopback(), ok ? std::optional(ipv4) : std::nullopt};
}

// The side under test. toIpv4 already yields an optional, so it has to be empty exactly where Qt's
// conversion reports failure.
Reading ownReading(const QString& text)
{
    const IpAddress address(text);
    if (address.isNull())
        return {};
    return {false, address.family() == IpAddress::Family::v6, address.toString(),
            address.isLoopback(), address.toIpv4()};
}

TEST(IpAddress, ReadsAndPrintsAsQHostAddress)
{
    const char* const cases[] = {
        // IPv4, also short, numeric, octal, hexadecimal and binary, as Qt reads them.
        "8.8.8.8", "0.0.0.0", "255.255.255.255", "127.0.0.1", "127.255.0.9", "128.0.0.1", "127.1",
        "127.0.1", "2130706433", "4294967295", "1.2.65535", "1.16777215", "01.02.03.04",
        "0177.0.0.1", "0127.0.0.1", "0x7f.1", "0X7F.0.0.1", "0b1.1", "+127.0.0.1", " 127.0.0.1 ",
        "1. 2.3.4", "00000000000000000000127.0.0.1",
        // Not IPv4.
        "", " ", "1.2.3.256", "1.2.65536", "1.16777216", "4294967296", "18446744073709551616",
        "1.2.3.4.", ".1.2.3", "1..2", "1.2.3.4.5", "-1.2.3.4", "1.-2.3.4", "1.2.3.09", "0x", "0x1g",
        "1.2.3.4 5", "1 .2.3.4", "1.2.3.4x", "localhost", "shop.ir", "١.2.3.4", "1.2.3.4\u00a0x",
        "1.2.3.%34",
        // IPv6, printed compressed and in lower case, an IPv4 address kept where Qt keeps it.
        "::", "::1", "::0:0:1", "0:0:0:0:0:0:0:0", "1::", "2001:DB8::1", "2a01:4f8::1",
        "1:0:0:1:0:0:0:1", "1:0:0:2:0:0:3:4", "1:0:0:0:1:0:0:0",
        "0:0:1::", "1:2:3:4:5:6:7::", "::1:2:3:4:5:6:7", "1:2:3:4:5:6:7:8", "fe80::1", "FF02::1",
        "::ffff:127.0.0.1", "::FFFF:7f00:1", "::ffff:10.0.0.1", "::ffff:0.0.0.0", "::ffff:0:1",
        "::ffff:1:0", "::ffff:0:1.2.3.4", "::fffe:1:2", "::127.0.0.1", "::1.2.3.4", "::0.1.2.3",
        "::0.0.1.2", "::1:2", "::100", "::ff", "::ffff", "::1:0:0:0", "64:ff9b::1.2.3.4",
        "1:2:3:4:5:6:1.2.3.4", "0:0:0:0:1:ffff:1:2", "fe80::1%eth0", "FE80:0::1%25eth0", "a::b%",
        // Not IPv6.
        ":", ":::", "1::2::3", ":1::2", "1:2:3:4:5:6:7:8:9", "g::1", "::ffff:1.2.3",
        "::ffff:256.1.1.1", "::ffff:1.2.3.4.5", "::ffff:01.2.3.4", "1.2.3.4::", "[::1]",
        "1::00001"};
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        // UTF-8, not Latin-1 as in the other tests: the list holds a non-ASCII digit and a
        // no-break space.
        const QString address = QString::fromUtf8(text);
        EXPECT_EQ(ownReading(address), qtReading(address));
    }
}

// The expected result is checked against both types, so the table also proves that QHostAddress
// agrees with it. It fixes that a scope id does not count, that an IPv4 address differs from its
// mapped IPv6 form, and that two null addresses are equal.
TEST(IpAddress, EqualAddressesCompareEqual)
{
    const std::vector<std::tuple<const char*, const char*, bool>> cases{
        {"127.0.0.1", "127.1", true},
        {"127.0.0.1", "0x7f000001", true},
        {"::1", "0:0:0:0:0:0:0:1", true},
        {"fe80::1%eth0", "fe80::1", true},
        {"127.0.0.1", "::ffff:127.0.0.1", false},
        {"0.0.0.0", "::", false},
        {"8.8.8.8", "8.8.4.4", false},
        {"", "", true},
    };
    for (const auto& [a, b, equal] : cases) {
        SCOPED_TRACE(std::string(a) + " / " + b);
        EXPECT_EQ(IpAddress(QString::fromLatin1(a)) == IpAddress(QString::fromLatin1(b)), equal);
        EXPECT_EQ(QHostAddress(QString::fromLatin1(a)) == QHostAddress(QString::fromLatin1(b)),
                  equal);
    }
    // The number has the first octet in its top byte: 0x7f is 127 and the last byte is 1.
    EXPECT_EQ(IpAddress::fromIpv4(0x7f000001), IpAddress(QStringLiteral("127.0.0.1")));
}

TEST(IpAddress, SubnetsAsQHostAddress)
{
    struct Case
    {
        const char* address;
        const char* network;
        std::vector<int> prefixes;
    };
    // Lengths outside 0 to 32 are meant to be here: -1, 33 and 200 must get the same answer as
    // from QHostAddress.
    const std::vector<int> all4{-1, 0, 1, 7, 8, 9, 10, 12, 15, 16, 23, 24, 31, 32, 33, 200};
    // The same for IPv6, where -1 and 129 lie outside the range and 128 is the whole address.
    const std::vector<int> all6{-1, 0, 1, 3, 8, 16, 20, 23, 32, 48, 64, 96, 104, 127, 128, 129};
    const std::vector<Case> cases{
        {"100.64.0.1", "100.64.0.0", all4},
        {"100.127.255.255", "100.64.0.0", all4},
        {"100.128.0.1", "100.64.0.0", all4},
        {"172.31.255.255", "172.16.0.0", all4},
        {"172.32.0.1", "172.16.0.0", all4},
        {"224.0.0.1", "224.0.0.0", all4},
        {"255.255.255.255", "224.0.0.0", all4},
        {"8.8.8.8", "8.8.8.8", all4},
        {"2001:db8::1", "2001:db8::", all6},
        {"2001:1ff::1", "2001::", all6},
        {"2001:200::1", "2001::", all6},
        {"3fff:0fff::1", "3fff::", all6},
        {"3fff:1000::1", "3fff::", all6},
        {"fe80::1", "2000::", all6},
        {"::ffff:10.0.0.1", "::ffff:10.0.0.0", all6},
        // A family never matches the other's network.
        {"::ffff:10.0.0.1", "10.0.0.0", all4},
        {"10.0.0.1", "::ffff:10.0.0.0", all6},
        {"", "", all4},
    };
    for (const Case& c : cases) {
        for (int prefix : c.prefixes) {
            SCOPED_TRACE(std::string(c.address) + " in " + c.network + "/" +
                         std::to_string(prefix));
            const QString address = QString::fromLatin1(c.address);
            const QString network = QString::fromLatin1(c.network);
            EXPECT_EQ(IpAddress(address).isInSubnet(IpAddress(network), prefix),
                      QHostAddress(address).isInSubnet(QHostAddress(network), prefix));
        }
    }
}

} // namespace
} // namespace orvane::net

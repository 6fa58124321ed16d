/*
 * Turns address text into a family and 16 bytes and back, and answers loopback and subnet
 * questions from those bytes. The constructor hands text with a colon to inet_pton and the rest to
 * parseIpv4(), which reads it part by part through readIpv4Part(). Text that is refused leaves the
 * family at none, which the queries test before they rely on the bytes. isLoopback() asks toIpv4()
 * first, so an IPv4-mapped address follows the IPv4 rule.
 */
#include "platform/network/ip_address.h"

#include <QByteArray>

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace orvane::net {
namespace {

bool isAsciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    // Above every base used, so the digit loop in readIpv4Part() ends at a dot, a blank or the
    // closing zero byte.
    return 99;
}

// One part of an IPv4 address as Qt's strtoull reads it with base 0 (QHostAddress reads it so):
// blanks before it, a plus sign, "0x" for hexadecimal, "0b" for binary and a leading zero for
// octal. Moves `at` past the digits; nullopt without any, on a minus sign or on overflow.
std::optional<quint64> readIpv4Part(const char*& at)
{
    const char* p = at;
    while (isAsciiSpace(*p))
        ++p;
    if (*p == '+')
        ++p;
    int base = 10;
    // A prefix counts only with a digit of its base after it: "0x" alone reads as octal 0 and
    // stops at the x, which parseIpv4() then refuses.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && digitValue(p[2]) < 16) {
        base = 16;
        p += 2;
    } else if (p[0] == '0' && (p[1] == 'b' || p[1] == 'B') && digitValue(p[2]) < 2) {
        base = 2;
        p += 2;
    } else if (p[0] == '0') {
        base = 8;
    }
    quint64 value = 0;
    const char* const digits = p;
    for (int digit = digitValue(*p); digit < base; digit = digitValue(*++p)) {
        if (value > (std::numeric_limits<quint64>::max() - digit) / base)
            return std::nullopt;
        value = value * base + digit;
    }
    if (p == digits)
        return std::nullopt;
    at = p;
    return value;
}

// The parts after the first fill what is left of the 32 bits: "127.1" is 127.0.0.1.
std::optional<quint32> parseIpv4(const char* p)
{
    quint32 address = 0;
    for (int dots = 0; dots < 4; ++dots) {
        const std::optional<quint64> part = readIpv4Part(p);
        if (!part || *part > std::numeric_limits<quint32>::max())
            return std::nullopt;
        const bool last = *p != '.' || dots == 3;
        // The last part takes all the bits left: in "127.1" the 1 gets 32 - 8 = 24 bits, giving
        // 0x7f000001. Earlier parts get 8, so "256.1" is refused.
        const int bits = last ? 32 - 8 * dots : 8;
        if (bits < 32 && (*part >> bits) != 0)
            return std::nullopt;
        // Shifting a 32-bit value by 32 is undefined, so a lone number such as "2130706433" is
        // taken whole.
        address = bits < 32 ? (address << bits) | quint32(*part) : quint32(*part);
        if (last)
            return *p == '\0' ? std::optional(address) : std::nullopt;
        ++p;
    }
    return std::nullopt;
}

} // namespace

IpAddress::IpAddress(const QString& text)
{
    const QString simple = text.simplified();
    // Past this check every character is ASCII, so toLatin1() below loses nothing.
    if (simple.isEmpty() ||
        std::any_of(simple.begin(), simple.end(), [](QChar c) { return c.unicode() >= 0x7f; }))
        return;
    if (simple.contains(u':')) {
        const qsizetype percent = simple.lastIndexOf(u'%');
        const QByteArray ascii = (percent < 0 ? simple : simple.left(percent)).toLatin1();
        if (inet_pton(AF_INET6, ascii.constData(), m_bytes.data()) != 1)
            return;
        m_family = Family::v6;
        if (percent >= 0)
            m_scope = simple.mid(percent + 1);
        return;
    }
    const QByteArray ascii = simple.toLatin1();
    if (const std::optional<quint32> value = parseIpv4(ascii.constData()))
        *this = fromIpv4(*value);
}

IpAddress IpAddress::fromIpv4(quint32 value)
{
    IpAddress address;
    address.m_family = Family::v4;
    for (int i = 0; i < 4; ++i)
        address.m_bytes[12 + i] = quint8(value >> (24 - 8 * i));
    return address;
}

std::optional<quint32> IpAddress::toIpv4() const
{
    const auto last4 = [this] {
        return quint32(m_bytes[12]) << 24 | quint32(m_bytes[13]) << 16 | quint32(m_bytes[14]) << 8 |
               m_bytes[15];
    };
    if (m_family == Family::v4)
        return last4();
    if (m_family != Family::v6 ||
        std::any_of(m_bytes.begin(), m_bytes.begin() + 10, [](quint8 b) { return b != 0; }))
        return std::nullopt;
    if (m_bytes[10] == 0xff && m_bytes[11] == 0xff)
        return last4();
    // QHostAddress takes "::" for 0.0.0.0 as well.
    if (std::all_of(m_bytes.begin(), m_bytes.end(), [](quint8 b) { return b == 0; }))
        return 0;
    // "::1" ends here, so isLoopback() has to compare it separately.
    return std::nullopt;
}

bool IpAddress::isLoopback() const
{
    if (const std::optional<quint32> ipv4 = toIpv4())
        return (*ipv4 >> 24) == 127;
    static constexpr std::array<quint8, 16> kLoopback{0, 0, 0, 0, 0, 0, 0, 0,
                                                      0, 0, 0, 0, 0, 0, 0, 1};
    return m_family == Family::v6 && m_bytes == kLoopback;
}

bool IpAddress::isInSubnet(const IpAddress& network, int prefix) const
{
    // Two null addresses share a family, so null is refused first. An IPv4 address never matches
    // an IPv6 network, not even a mapped one.
    if (isNull() || network.m_family != m_family || prefix < 0)
        return false;
    // An IPv4 address is kept in the last four bytes.
    const int first = m_family == Family::v4 ? 12 : 0;
    prefix = std::min(prefix, (16 - first) * 8);
    const int whole = prefix / 8;
    if (std::memcmp(m_bytes.data() + first, network.m_bytes.data() + first, whole) != 0)
        return false;
    const int rest = prefix % 8;
    // With a full-length prefix, first + whole is 16, past the array, so this return must come
    // before the masked byte is read.
    if (rest == 0)
        return true;
    const quint8 mask = quint8(0xff << (8 - rest));
    return (m_bytes[first + whole] & mask) == (network.m_bytes[first + whole] & mask);
}

QString IpAddress::toString() const
{
    if (m_family == Family::v4)
        return QStringLiteral("%1.%2.%3.%4")
            .arg(m_bytes[12])
            .arg(m_bytes[13])
            .arg(m_bytes[14])
            .arg(m_bytes[15]);
    // inet_ntop writes IPv6 as QHostAddress does, embedded IPv4 addresses included.
    char text[INET6_ADDRSTRLEN] = {};
    if (m_family != Family::v6 || !inet_ntop(AF_INET6, m_bytes.data(), text, sizeof text))
        return {};
    return m_scope.isEmpty() ? QString::fromLatin1(text)
                             : QString::fromLatin1(text) + u'%' + m_scope;
}

bool isLoopbackHost(const QString& host)
{
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    // Any other name fails to parse and counts as not loopback; nothing is looked up.
    const IpAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace orvane::net

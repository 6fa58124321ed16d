#pragma once

// An enumeration whose one wire table lives in its source file. Its header opts in with
// `template<> inline constexpr bool kWireEnum<E> = true;` and `extern template struct Wire<E>;`;
// its source file specialises WireNames<E> (api/wire_enum.h) and instantiates Wire<E>. Then
// toWire, fromWire<E>, debugName and the stream operator serve it, and no source file writes them again.

#include <QString>
#include <QStringView>

#include <iosfwd>
#include <optional>

namespace orvane {

template<typename Enum> inline constexpr bool kWireEnum = false;

template<typename Enum> struct Wire
{
    static std::optional<Enum> find(QStringView wire);
    // The enumeration's fallback member for a text no entry names.
    static Enum read(QStringView wire);
    static QString write(Enum member);
    // "Enumeration.member", with the member's name in code.
    static QString debugName(Enum member);
    static void print(Enum member, std::ostream* out);
};

template<typename Enum>
    requires kWireEnum<Enum>
QString toWire(Enum member)
{
    return Wire<Enum>::write(member);
}

template<typename Enum>
    requires kWireEnum<Enum>
Enum fromWire(QStringView wire)
{
    return Wire<Enum>::read(wire);
}

template<typename Enum>
    requires kWireEnum<Enum>
QString debugName(Enum member)
{
    return Wire<Enum>::debugName(member);
}

// Its debug name, so test failures name the member.
template<typename Enum>
    requires kWireEnum<Enum>
std::ostream& operator<<(std::ostream& out, Enum member)
{
    Wire<Enum>::print(member, &out);
    return out;
}

} // namespace orvane

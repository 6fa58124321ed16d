#pragma once

// One table per enumeration between its members and their wire texts, read both ways. A member
// may have more than one entry: its first is the text it is written as, later ones are other
// spellings the server may send. A text no entry names gives nothing, so each reader states
// the member an unknown text falls back to. An entry may also give the member's name in code,
// for test and log output, where it differs from the wire text.
//
// An enumeration whose header gives its table as a WireNames specialisation (below) gets
// toWire, fromWire, findWire, debugName and the stream operator from it, written nowhere else.

#include "platform/http/json_fwd.h"

#include <QLatin1String>
#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <type_traits>

namespace orvane {

template<typename Enum> struct WireName
{
    Enum member;
    const char* wire;           // ASCII
    const char* name = nullptr; // ASCII; the wire text when none
};

template<typename Enum, std::size_t N> class WireTable
{
public:
    constexpr explicit WireTable(const std::array<WireName<Enum>, N>& names) : m_names(names) {}

    std::optional<Enum> find(QStringView wire) const
    {
        for (const WireName<Enum>& name : m_names) {
            if (wire == QLatin1String(name.wire))
                return name.member;
        }
        return std::nullopt;
    }

    // A JSON text; any other value names nothing. (A template, so that a header can hold a
    // table without the JSON library's definitions.)
    template<typename J>
        requires std::is_same_v<J, Json>
    std::optional<Enum> find(const J& value) const
    {
        if (!value.is_string())
            return std::nullopt;
        const std::string& wire = value.template get_ref<const std::string&>();
        for (const WireName<Enum>& name : m_names) {
            if (wire == name.wire)
                return name.member;
        }
        return std::nullopt;
    }

    Enum read(QStringView wire, Enum fallback) const { return find(wire).value_or(fallback); }
    template<typename J>
        requires std::is_same_v<J, Json>
    Enum read(const J& value, Enum fallback) const
    {
        return find(value).value_or(fallback);
    }

    // The member's first text; empty for a member the table leaves out.
    QString write(Enum member) const
    {
        for (const WireName<Enum>& name : m_names) {
            if (name.member == member)
                return QLatin1String(name.wire);
        }
        return {};
    }

    // "Enumeration.member", with the member's name in code.
    QString debugName(const char* enumeration, Enum member) const
    {
        for (const WireName<Enum>& name : m_names) {
            if (name.member == member)
                return QLatin1String(enumeration) + QLatin1Char('.') +
                       QLatin1String(name.name ? name.name : name.wire);
        }
        return QLatin1String(enumeration) + QLatin1Char('.') +
               QString::number(static_cast<long long>(member));
    }

private:
    std::array<WireName<Enum>, N> m_names;
};

// `constexpr auto kTable = wireTable<Colour>({{Colour::red, "red"}, {Colour::blue, "blue"}});`
template<typename Enum, std::size_t N>
constexpr WireTable<Enum, N> wireTable(const WireName<Enum> (&names)[N])
{
    std::array<WireName<Enum>, N> copy{};
    for (std::size_t i = 0; i < N; ++i)
        copy[i] = names[i];
    return WireTable<Enum, N>(copy);
}

// An enumeration's one table, with its name in code and the member a text no entry names reads
// as (for an enumeration only ever written, its first member).
template<typename Enum, std::size_t N> struct WireEnum
{
    const char* name;
    Enum fallback;
    WireTable<Enum, N> table;
};

template<typename Enum, std::size_t N>
constexpr WireEnum<Enum, N> wireEnum(const char* name, Enum fallback,
                                     const WireName<Enum> (&names)[N])
{
    return {name, fallback, wireTable<Enum, N>(names)};
}

// Specialised beside the enumeration, in its header:
//   template<> struct WireNames<Colour>
//   {
//       static constexpr auto wire = wireEnum<Colour>("Colour", Colour::unknown, {...});
//   };
template<typename Enum> struct WireNames
{
};

template<typename Enum>
concept WireEnumeration = requires { WireNames<Enum>::wire; };

template<WireEnumeration Enum> QString toWire(Enum member)
{
    return WireNames<Enum>::wire.table.write(member);
}

template<WireEnumeration Enum> Enum fromWire(QStringView wire)
{
    return WireNames<Enum>::wire.table.read(wire, WireNames<Enum>::wire.fallback);
}

template<WireEnumeration Enum> Enum fromWire(const QString& wire)
{
    return fromWire<Enum>(QStringView(wire));
}

// A missing text reads as the fallback, as a text no entry names does.
template<WireEnumeration Enum> Enum fromWire(const std::optional<QString>& wire)
{
    return wire ? fromWire<Enum>(QStringView(*wire)) : WireNames<Enum>::wire.fallback;
}

// A JSON value: anything but a text the table names reads as the fallback.
template<WireEnumeration Enum, typename J>
    requires std::is_same_v<J, Json>
Enum fromWire(const J& value)
{
    return WireNames<Enum>::wire.table.read(value, WireNames<Enum>::wire.fallback);
}

template<WireEnumeration Enum> std::optional<Enum> findWire(QStringView wire)
{
    return WireNames<Enum>::wire.table.find(wire);
}

// "Enumeration.member", with the member's name in code.
template<WireEnumeration Enum> QString debugName(Enum member)
{
    return WireNames<Enum>::wire.table.debugName(WireNames<Enum>::wire.name, member);
}

// The debug name, so that test failures name the member.
template<WireEnumeration Enum> std::ostream& operator<<(std::ostream& out, Enum member)
{
    return out << debugName(member).toStdString();
}

} // namespace orvane

#pragma once

// One table per enumeration between its members and their wire texts, read both ways. A member
// may have more than one entry: its first is the text it is written as, later ones are other
// spellings the server may send. A text no entry names gives nothing, so each reader states
// the member an unknown text falls back to. An entry may also give the member's name in code,
// for test and log output, where it differs from the wire text.

#include "api/wire_names.h"
#include "platform/http/json.h"

#include <QLatin1String>
#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>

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

    // A JSON text; any other value names nothing.
    std::optional<Enum> find(const Json& value) const
    {
        if (!value.is_string())
            return std::nullopt;
        const std::string& wire = value.get_ref<const std::string&>();
        for (const WireName<Enum>& name : m_names) {
            if (wire == name.wire)
                return name.member;
        }
        return std::nullopt;
    }

    Enum read(QStringView wire, Enum fallback) const { return find(wire).value_or(fallback); }
    Enum read(const Json& value, Enum fallback) const { return find(value).value_or(fallback); }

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

// What Wire<Enum> reads with, specialised in the enumeration's source file:
//   template<> struct WireNames<Colour>
//   {
//       static constexpr const char* name = "Colour";
//       static constexpr Colour fallback = Colour::unknown;
//       static constexpr auto table = wireTable<Colour>({...});
//   };
//   template struct Wire<Colour>;
template<typename Enum> struct WireNames;

template<typename Enum> std::optional<Enum> Wire<Enum>::find(QStringView wire)
{
    return WireNames<Enum>::table.find(wire);
}

template<typename Enum> Enum Wire<Enum>::read(QStringView wire)
{
    return WireNames<Enum>::table.read(wire, WireNames<Enum>::fallback);
}

template<typename Enum> QString Wire<Enum>::write(Enum member)
{
    return WireNames<Enum>::table.write(member);
}

template<typename Enum> QString Wire<Enum>::debugName(Enum member)
{
    return WireNames<Enum>::table.debugName(WireNames<Enum>::name, member);
}

template<typename Enum> void Wire<Enum>::print(Enum member, std::ostream* out)
{
    *out << debugName(member).toStdString();
}

} // namespace orvane

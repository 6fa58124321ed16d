#pragma once

// One table per enumeration between its members and their wire texts: the first member whose
// text equals the wire text exactly, else the fallback the reader names.

#include <QLatin1String>
#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <utility>

namespace orvane {

template<typename Enum, std::size_t N>
using WireNames = std::array<std::pair<Enum, const char*>, N>;

template<typename Enum, std::size_t N>
Enum enumFromWire(const WireNames<Enum, N>& names, QStringView wire, Enum fallback)
{
    for (const auto& [member, text] : names) {
        if (wire == QLatin1String(text))
            return member;
    }
    return fallback;
}

template<typename Enum, std::size_t N> QString wireOf(const WireNames<Enum, N>& names, Enum member)
{
    for (const auto& [candidate, text] : names) {
        if (candidate == member)
            return QLatin1String(text);
    }
    return {};
}

} // namespace orvane

#pragma once

// Hash helpers for the records that compare by value: each record's qHash chains its fields
// through qHashMulti and these, in declaration order, so equal records always hash alike.
// Date-times go straight to Qt's qHash, which hashes the instant, as their equality compares.

#include <QHashFunctions>

#include <cstddef>
#include <optional>
#include <type_traits>
#include <vector>

namespace orvane::value_hash {

// Absent still stirs the seed, so a value moved to the neighbouring optional field, or an absent
// value beside a present default one, hashes apart.
template<typename T>
std::size_t hashOptional(const std::optional<T>& value, std::size_t seed) noexcept
{
    using ::qHash;
    return value ? qHash(*value, seed ^ 0x9e3779b9u) : qHash(std::size_t(0), seed);
}

// Element by element, in order, after the length.
template<typename T> std::size_t hashList(const std::vector<T>& items, std::size_t seed) noexcept
{
    using ::qHash;
    std::size_t hash = qHash(items.size(), seed);
    for (const T& item : items)
        hash = qHash(item, hash);
    return hash;
}

// Scoped enumerations have no qHash of their own here.
template<typename E>
    requires std::is_enum_v<E>
std::size_t hashEnum(E member, std::size_t seed) noexcept
{
    using ::qHash;
    return qHash(static_cast<std::underlying_type_t<E>>(member), seed);
}

} // namespace orvane::value_hash

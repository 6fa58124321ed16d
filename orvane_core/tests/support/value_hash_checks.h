#pragma once

// Checks shared by the tests of records that compare by value and hash the same fields.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace orvane::hash_checks {

template<typename T>
using FieldChanges = std::vector<std::pair<const char*, std::function<void(T&)>>>;

inline constexpr std::size_t kOtherSeed = 0x5eed;

// Two equal values built apart hash alike under any seed, and the seed takes part.
template<typename T> void expectEqualAndHashAlike(const T& value, const T& same)
{
    EXPECT_EQ(value, same);
    EXPECT_EQ(qHash(value), qHash(same));
    EXPECT_EQ(qHash(value, kOtherSeed), qHash(same, kOtherSeed));
    EXPECT_NE(qHash(value), qHash(value, kOtherSeed));
}

// Each change makes a value that is no longer equal to `base` and, for these fixtures, no longer
// hashes like it.
template<typename T> void expectEachChangeTellsApart(const T& base, const FieldChanges<T>& changes)
{
    for (const auto& [field, change] : changes) {
        T changed = base;
        change(changed);
        EXPECT_NE(changed, base) << field;
        EXPECT_NE(qHash(changed), qHash(base)) << field;
        EXPECT_NE(qHash(changed, kOtherSeed), qHash(base, kOtherSeed)) << field;
    }
}

} // namespace orvane::hash_checks

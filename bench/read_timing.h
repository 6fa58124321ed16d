#pragma once

// Timing a reader that needs no window: the answer-parsing benchmarks.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace orvane::bench {

// Median and 90th percentile in milliseconds of `rounds` runs of `read`; what each run returns
// is added to `sink`, so the work cannot be left out.
inline std::pair<double, double> measure(int rounds, const std::function<std::size_t()>& read,
                                         std::size_t& sink)
{
    std::vector<double> millis;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        sink += read();
        const auto end = std::chrono::steady_clock::now();
        millis.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(millis.begin(), millis.end());
    const auto at = [&](double fraction) {
        return millis[static_cast<std::size_t>(fraction * static_cast<double>(millis.size() - 1))];
    };
    return {at(0.5), at(0.9)};
}

} // namespace orvane::bench

#pragma once

// A benchmark's way to run one of the program's tasks to its end on the event loop, outside the
// time it measures.

#include "bench_timing.h"
#include "platform/ui/detached.h"

#include <QCoro/QCoroTask>

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

namespace orvane::bench {

// The task's value, or nothing when it failed (said on stderr) or took over `limitMs`.
template<typename T> std::optional<T> awaitTask(QCoro::Task<T> task, int limitMs = 120000)
{
    auto result = std::make_shared<std::optional<T>>();
    auto done = std::make_shared<bool>(false);
    runDetached([](QCoro::Task<T> inner, std::shared_ptr<std::optional<T>> out,
                   std::shared_ptr<bool> finished) -> QCoro::Task<> {
        try {
            out->emplace(co_await std::move(inner));
        } catch (const std::exception& error) {
            std::fprintf(stderr, "failed: %s\n", error.what());
        }
        *finished = true;
    }(std::move(task), result, done));
    settle([done] { return *done; }, limitMs);
    return *result;
}

} // namespace orvane::bench

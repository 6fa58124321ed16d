#pragma once

// One piece of work at a time, its outcome shared: a caller that comes while the work runs
// waits for it and gets the same value or exception instead of starting it again. Waiters
// resume on a later turn of the event loop (a Latch), never inside the call that finished the
// work, so one of them may drop the owner of the flight without pulling it from under the rest.
//
// The work runs detached from its callers: it goes on when the caller that started it stops
// waiting, and when the SingleFlight itself goes; callers waiting then still get its outcome.

#include "platform/async/resume_later.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace orvane {

// `About` says what the running work is, so a caller can decide whether to share it or to wait
// for its end and start work of its own.
template<typename T, typename About = std::monostate> class SingleFlight
{
    using Value = std::conditional_t<std::is_void_v<T>, bool, T>;

    struct Outcome
    {
        std::optional<Value> value;
        std::exception_ptr error;
    };

    struct Flight
    {
        explicit Flight(About about) : about(std::move(about)) {}
        About about;
        Latch ended;
        int callers = 0;
        // Held apart from the latch: waiters keep the outcome, only the work keeps the latch.
        std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();
    };
    using Slot = std::shared_ptr<Flight>;

public:
    SingleFlight() = default;
    SingleFlight(const SingleFlight&) = delete;
    SingleFlight& operator=(const SingleFlight&) = delete;

    // What the running work is about; nullptr when none runs.
    const About* running() const { return *m_slot ? &(*m_slot)->about : nullptr; }
    // How many callers share the running work (0 when none runs).
    int callers() const { return *m_slot ? (*m_slot)->callers : 0; }

    // Shares the running work, or starts `work()` (a callable returning a QCoro::Task<T>) when
    // none runs; completes with that work's value or exception.
    template<typename Work> QCoro::Task<T> run(Work work, About about = {})
    {
        Slot flight = *m_slot;
        if (!flight) {
            flight = std::make_shared<Flight>(std::move(about));
            *m_slot = flight;
            ++flight->callers;
            drive(std::move(work), flight, m_slot);
        } else {
            ++flight->callers;
        }
        return outcomeOf(flight->ended.wait(), flight->outcome);
    }

    // Waits for the running work, if any, to end, whatever its outcome.
    QCoro::Task<> ended() const
    {
        const Slot& flight = *m_slot;
        return flight ? waitFor(flight->ended.wait()) : nothingToWaitFor();
    }

private:
    // Started detached; holds the work's callable for as long as the work runs.
    template<typename Work>
    static QCoro::Task<> drive(Work work, Slot flight, std::weak_ptr<Slot> slot)
    {
        Outcome& outcome = *flight->outcome;
        try {
            if constexpr (std::is_void_v<T>) {
                co_await work();
                outcome.value = true;
            } else {
                outcome.value.emplace(co_await work());
            }
        } catch (...) {
            outcome.error = std::current_exception();
        }
        if (const auto owner = slot.lock(); owner && *owner == flight)
            owner->reset();
        flight->ended.open();
    }

    static QCoro::Task<T> outcomeOf(Latch::Wait ended, std::shared_ptr<Outcome> outcome)
    {
        co_await ended;
        if (outcome->error)
            std::rethrow_exception(outcome->error);
        if constexpr (!std::is_void_v<T>) {
            // Each waiter its own copy: QCoro moves from what co_return names, which would
            // leave the shared value empty for the waiters after the first.
            T value = *outcome->value;
            co_return value;
        }
    }

    static QCoro::Task<> waitFor(Latch::Wait ended) { co_await ended; }
    static QCoro::Task<> nothingToWaitFor() { co_return; }

    // Shared with the running work, which empties it when it ends, unless the flight went first.
    std::shared_ptr<Slot> m_slot = std::make_shared<Slot>();
};

} // namespace orvane

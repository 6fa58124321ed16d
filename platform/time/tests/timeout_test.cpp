/*
 * Checks, on a clock moved by hand, that withTimeout resumes its caller once, with whichever comes
 * first of the task's end and the limit. The tests start awaitInto without awaiting it, so it runs
 * to its first wait and goes on from inside clock.advance(); what it saw is read back from a
 * shared Outcome. The parameterized cases use a task with a value, the two plain tests a void
 * task, whose answer is a bool.
 */
#include "platform/time/timeout.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

// What the coroutine awaiting withTimeout saw, and how many times it was resumed.
template<typename R> struct Outcome
{
    int resumed = 0;
    std::optional<R> result;
    QString error;
};

// Takes the task and the outcome by value so that the coroutine frame owns both: the tests drop
// the returned task, and the frame goes on alone until the awaited task ends.
template<typename R>
QCoro::Task<> awaitInto(QCoro::Task<R> task, std::shared_ptr<Outcome<R>> outcome)
{
    try {
        outcome->result.emplace(co_await std::move(task));
    } catch (const std::exception& e) {
        outcome->error = QString::fromUtf8(e.what());
    }
    // Counted after a value and after an error alike, so 0 means the caller is still waiting.
    ++outcome->resumed;
}

struct TimeoutCase
{
    const char* name;
    milliseconds work; // when the task ends
    bool fails;        // ends with an error instead of a value
    milliseconds limit;
    enum { Value, Nothing, Error } expected;
};

class WithTimeout : public ::testing::TestWithParam<TimeoutCase>
{
protected:
    // A task that finishes after `work` on the fake clock with a payload we can watch for leaks.
    QCoro::Task<std::shared_ptr<int>> work(milliseconds after, bool fails)
    {
        co_await clock.sleep(after);
        finishedWork = true;
        if (fails)
            throw std::runtime_error("server went away");
        auto payload = std::make_shared<int>(42);
        payloadWatch = payload;
        co_return payload;
    }

    FakeClock clock;
    bool finishedWork = false;
    // Weak, so that watching does not keep the payload alive; it also counts as expired when a
    // failing task never made one.
    std::weak_ptr<int> payloadWatch;
};

TEST_P(WithTimeout, FirstOfTaskAndLimitDecides)
{
    const auto& c = GetParam();
    auto outcome = std::make_shared<Outcome<std::optional<std::shared_ptr<int>>>>();
    awaitInto(withTimeout(clock, work(c.work, c.fails), c.limit), outcome);

    // Stops 1 ms short of the deciding moment, then steps onto it: 1000 ms of work against a limit
    // of 2000 ms advances 999 and then 1. When either is 0 the first step is skipped and the clock
    // advances by 0.
    const auto first = std::min(c.work, c.limit);
    if (first > 0ms) {
        clock.advance(first - 1ms);
        EXPECT_EQ(outcome->resumed, 0);
    }
    clock.advance(std::min(first, 1ms));
    ASSERT_EQ(outcome->resumed, 1);
    switch (c.expected) {
    case TimeoutCase::Value:
        ASSERT_TRUE(outcome->result.has_value());
        ASSERT_TRUE(outcome->result->has_value());
        EXPECT_EQ(***outcome->result, 42);
        break;
    case TimeoutCase::Nothing:
        ASSERT_TRUE(outcome->result.has_value());
        EXPECT_FALSE(outcome->result->has_value());
        EXPECT_FALSE(finishedWork);
        break;
    case TimeoutCase::Error:
        EXPECT_EQ(outcome->error, "server went away");
        break;
    }
    // After a timeout the one timer left is the sleep of the work itself, still running detached;
    // LateValue has 1000 ms of it to go.
    EXPECT_EQ(clock.pendingTimers(), c.expected == TimeoutCase::Nothing ? 1 : 0)
        << "the timer of the limit is not left behind";

    // The work that lost the race ends later, and nothing reaches the caller again.
    clock.advance(c.work + 1s);
    EXPECT_TRUE(finishedWork);
    EXPECT_EQ(outcome->resumed, 1);
    if (c.expected == TimeoutCase::Nothing) {
        EXPECT_TRUE(payloadWatch.expired()) << "a late result is dropped, not kept";
    }
    EXPECT_EQ(clock.pendingTimers(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WithTimeout,
    ::testing::Values(TimeoutCase{"ValueInTime", 1000ms, false, 2000ms, TimeoutCase::Value},
                      TimeoutCase{"ErrorInTime", 1000ms, true, 2000ms, TimeoutCase::Error},
                      TimeoutCase{"LateValue", 3000ms, false, 2000ms, TimeoutCase::Nothing},
                      TimeoutCase{"LateError", 3000ms, true, 2000ms, TimeoutCase::Nothing},
                      // Both due at once: the task's sleep was scheduled first, so it wins.
                      TimeoutCase{"Tie", 2000ms, false, 2000ms, TimeoutCase::Value},
                      TimeoutCase{"AlreadyDone", 0ms, false, 0ms, TimeoutCase::Value},
                      TimeoutCase{"AlreadyFailed", 0ms, true, 0ms, TimeoutCase::Error},
                      TimeoutCase{"NoTimeAtAll", 500ms, false, 0ms, TimeoutCase::Nothing}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WithTimeoutVoid, TellsWhetherTheTaskFinishedInTime)
{
    FakeClock clock;
    int finished = 0;
    // The captures live in the closure, not in the coroutine frame, so it has to be a named local
    // that outlives the sleeping tasks.
    auto work = [&](milliseconds after) -> QCoro::Task<> {
        co_await clock.sleep(after);
        ++finished;
    };
    auto inTime = std::make_shared<Outcome<bool>>();
    auto late = std::make_shared<Outcome<bool>>();
    awaitInto(withTimeout(clock, work(100ms), 200ms), inTime);
    awaitInto(withTimeout(clock, work(300ms), 200ms), late);

    clock.advance(200ms);
    EXPECT_EQ(inTime->result, true);
    EXPECT_EQ(late->result, false);
    EXPECT_EQ(finished, 1);

    // At 300 ms in total the late task ends and is counted, but its caller is not resumed a second
    // time.
    clock.advance(100ms);
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(late->resumed, 1);
}

TEST(WithTimeoutVoid, RethrowsTheTasksError)
{
    FakeClock clock;
    auto failing = [&]() -> QCoro::Task<> {
        co_await clock.sleep(10ms);
        throw std::runtime_error("disk full");
    };
    auto outcome = std::make_shared<Outcome<bool>>();
    awaitInto(withTimeout(clock, failing(), 1s), outcome);
    clock.advance(10ms);
    EXPECT_EQ(outcome->resumed, 1);
    EXPECT_EQ(outcome->error, "disk full");
}

} // namespace
} // namespace orvane

// One work at a time with its outcome shared: callers that come while it runs get its value or
// its exception without starting it again, and resume on a later turn than the one that ended it.

#include "platform/async/single_flight.h"
#include "platform/testing/sync_await.h"
#include "platform/ui/detached.h"

#include <gtest/gtest.h>

#include <coroutine>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane {
namespace {

using testing::processEvents;

// Ends the work at once, inside the test's own call, as an answer arriving would.
class Gate
{
public:
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) { m_waiting = handle; }
    void await_resume() const noexcept {}
    // The handle is cleared before the resume, because the resumed coroutine runs inside this call
    // and may wait at the gate again; clearing afterwards would wipe the new handle. Some
    // coroutine must be waiting here, since an empty handle cannot be resumed.
    void open() { std::exchange(m_waiting, nullptr).resume(); }
    bool waiting() const { return static_cast<bool>(m_waiting); }

private:
    // Room for one waiter: a second coroutine suspending here would overwrite the first, which
    // would then never resume.
    std::coroutine_handle<> m_waiting;
};

struct Heard
{
    std::vector<int> values;
    std::vector<std::string> errors;
    int resumed() const { return static_cast<int>(values.size() + errors.size()); }
};

QCoro::Task<> call(QCoro::Task<int> task, std::shared_ptr<Heard> heard)
{
    try {
        heard->values.push_back(co_await std::move(task));
    } catch (const std::exception& error) {
        heard->errors.emplace_back(error.what());
    }
}

class SingleFlightTest : public ::testing::Test
{
protected:
    // The work: counts its starts, waits at the gate, then answers or fails.
    auto work(int value, bool fail = false)
    {
        // The coroutine reads its captures from the closure, not from its own frame, so the
        // closure has to live until the work ends; `drive` keeps it as a parameter for that long.
        return [this, value, fail]() -> QCoro::Task<int> {
            ++starts;
            co_await gate;
            if (fail)
                throw std::runtime_error("refused");
            co_return value;
        };
    }

    void callWith(int value, bool fail = false)
    {
        // `run` is called before `call` starts waiting, so the work has begun and the caller is
        // counted by the time this returns.
        runDetached(call(flight->run(work(value, fail)), heard));
    }

    Gate gate;
    int starts = 0;
    // On the heap so that a test can destroy it while the work still waits at the gate.
    std::unique_ptr<SingleFlight<int>> flight = std::make_unique<SingleFlight<int>>();
    std::shared_ptr<Heard> heard = std::make_shared<Heard>();
};

TEST_F(SingleFlightTest, CallersWhileItRunsShareOneRunAndResumeOnALaterTurn)
{
    callWith(1);
    callWith(2);
    callWith(3);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(flight->callers(), 3);

    gate.open();
    EXPECT_EQ(heard->resumed(), 0) << "not inside the call that ended the work";
    // `drive` empties the slot before it opens the latch, so this holds before any waiter has
    // resumed.
    EXPECT_EQ(flight->running(), nullptr) << "ended: the next caller starts anew";
    processEvents();
    // All three get 1, the first caller's value; the callables for 2 and 3 were never invoked.
    EXPECT_EQ(heard->values, (std::vector<int>{1, 1, 1}));

    callWith(4);
    EXPECT_EQ(starts, 2);
    gate.open();
    processEvents();
    EXPECT_EQ(heard->values, (std::vector<int>{1, 1, 1, 4}));
}

TEST_F(SingleFlightTest, EveryCallerHearsTheFailure)
{
    callWith(1, true);
    // This work would answer 2, but it joins the failing run and hears "refused" as well.
    callWith(2);
    gate.open();
    processEvents();
    EXPECT_EQ(heard->errors, (std::vector<std::string>{"refused", "refused"}));
    EXPECT_TRUE(heard->values.empty());
}

TEST_F(SingleFlightTest, EveryCallerGetsTheWholeValueNotWhatAnotherLeft)
{
    SingleFlight<std::string> words;
    auto heardWords = std::make_shared<std::vector<std::string>>();
    const auto listen = [](QCoro::Task<std::string> task,
                           std::shared_ptr<std::vector<std::string>> into) -> QCoro::Task<> {
        into->push_back(co_await std::move(task));
    };
    const auto answer = [this]() -> QCoro::Task<std::string> {
        co_await gate;
        co_return std::string(64, 'x'); // past the short-string buffer: a move empties it
    };
    for (int i = 0; i < 3; ++i)
        runDetached(listen(words.run(answer), heardWords));
    gate.open();
    processEvents();
    EXPECT_EQ(*heardWords, std::vector<std::string>(3, std::string(64, 'x')));
}

TEST_F(SingleFlightTest, SaysWhatRunsAndWaitsForItsEnd)
{
    SingleFlight<int, std::string> about;
    auto ended = std::make_shared<int>(0);
    const auto waitEnd = [](QCoro::Task<> end, std::shared_ptr<int> count) -> QCoro::Task<> {
        co_await std::move(end);
        ++*count;
    };
    // With an empty slot the returned task is already complete, so the count reaches 1 without a
    // turn of the event loop.
    runDetached(waitEnd(about.ended(), ended));
    EXPECT_EQ(*ended, 1) << "nothing runs: nothing to wait for";

    runDetached(call(about.run(work(5), "draft"), heard));
    ASSERT_NE(about.running(), nullptr);
    EXPECT_EQ(*about.running(), "draft");
    runDetached(waitEnd(about.ended(), ended));
    gate.open();
    // Still 1: the work is over, but the latch resumes its waiter only in `processEvents`, which
    // brings the count to 2.
    EXPECT_EQ(*ended, 1);
    processEvents();
    EXPECT_EQ(*ended, 2);
    EXPECT_EQ(heard->values, (std::vector<int>{5}));
}

TEST_F(SingleFlightTest, TheWorkOutlivesTheFlightAndItsWaitersStillHear)
{
    callWith(7);
    callWith(8);
    // Only the slot goes. The running work holds the flight itself and finds its weak pointer to
    // the slot expired, while the waiters hold the shared outcome.
    flight.reset();
    ASSERT_TRUE(gate.waiting());
    gate.open();
    processEvents();
    EXPECT_EQ(heard->values, (std::vector<int>{7, 7}));
}

} // namespace
} // namespace orvane

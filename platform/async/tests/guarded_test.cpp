// Guarded awaits: the owner's coroutine resumes on a later turn, only while its owner lives, and
// the frame of one whose owner died is freed rather than left suspended for good. The latch
// every platform wait is built on resumes its waiters later too.

#include "platform/async/guarded.h"
#include "platform/testing/sync_await.h"
#include "platform/ui/detached.h"

#include <gtest/gtest.h>

#include <QObject>

#include <memory>
#include <stdexcept>

namespace orvane {
namespace {

using testing::processEvents;

QCoro::Task<int> answerNow(int value)
{
    co_return value;
}

QCoro::Task<int> answerWhen(Latch latch, int value)
{
    co_await latch.wait();
    co_return value;
}

QCoro::Task<int> failWhen(Latch latch)
{
    co_await latch.wait();
    throw std::runtime_error("refused");
}

struct Seen
{
    int resumed = 0;
    std::optional<int> value;
    QString error;
};

// The owner's coroutine. `frame` lives in its frame, so the test sees when the frame is freed.
template<typename Owner>
QCoro::Task<> awaitFor(Owner owner, QCoro::Task<int> task, std::shared_ptr<Seen> seen,
                       std::shared_ptr<int> frame)
{
    try {
        seen->value = co_await guarded(owner, std::move(task));
    } catch (const std::exception& error) {
        seen->error = QString::fromUtf8(error.what());
    }
    ++seen->resumed;
}

// A widget's owner is its QObject; a controller's is its liveness token.
enum class OwnerKind { object, token };

class GuardedTest : public ::testing::TestWithParam<OwnerKind>
{
protected:
    void start(QCoro::Task<int> task)
    {
        if (GetParam() == OwnerKind::object)
            runDetached(awaitFor<const QObject*>(object.get(), std::move(task), seen, frame));
        else
            runDetached(awaitFor<std::weak_ptr<const void>>(token, std::move(task), seen, frame));
    }
    void ownerDies()
    {
        object.reset();
        token.reset();
    }
    bool frameFreed() const { return watch.expired(); }

    std::unique_ptr<QObject> object = std::make_unique<QObject>();
    std::shared_ptr<const void> token = std::make_shared<const char>();
    std::shared_ptr<Seen> seen = std::make_shared<Seen>();
    std::shared_ptr<int> frame = std::make_shared<int>();
    std::weak_ptr<int> watch = frame;

    void SetUp() override { frame.reset(); }
};

TEST_P(GuardedTest, ResumesOnALaterTurnEvenWhenTheTaskIsAlreadyDone)
{
    start(answerNow(7));
    EXPECT_EQ(seen->resumed, 0);
    processEvents();
    EXPECT_EQ(seen->resumed, 1);
    EXPECT_EQ(seen->value, 7);
}

TEST_P(GuardedTest, ResumesWithTheTasksValueOrError)
{
    Latch answer;
    Latch failure;
    start(answerWhen(answer, 3));
    processEvents();
    EXPECT_EQ(seen->resumed, 0);
    answer.open();
    processEvents();
    EXPECT_EQ(seen->value, 3);

    start(failWhen(failure));
    failure.open();
    processEvents();
    EXPECT_EQ(seen->resumed, 2);
    EXPECT_EQ(seen->error, QStringLiteral("refused"));
}

// The owner dies while the task runs, or after it finished but before the turn that resumes.
TEST_P(GuardedTest, NeverResumesIntoADeadOwnerAndFreesTheFrame)
{
    for (const bool finishFirst : {false, true}) {
        SCOPED_TRACE(finishFirst ? "finished, then the owner died" : "the owner died first");
        object = std::make_unique<QObject>();
        token = std::make_shared<const char>();
        frame = std::make_shared<int>();
        watch = frame;
        seen = std::make_shared<Seen>();
        Latch latch;
        start(finishFirst ? answerNow(1) : answerWhen(latch, 1));
        frame.reset();
        if (!finishFirst) {
            processEvents();
            EXPECT_FALSE(frameFreed()) << "suspended while its owner lives";
        }
        ownerDies();
        latch.open();
        processEvents();
        EXPECT_EQ(seen->resumed, 0);
        EXPECT_TRUE(frameFreed());
    }
}

INSTANTIATE_TEST_SUITE_P(Owners, GuardedTest,
                         ::testing::Values(OwnerKind::object, OwnerKind::token),
                         [](const auto& info) {
                             return info.param == OwnerKind::object ? "Widget" : "Controller";
                         });

// Holds only the wait, not the latch: a waiter holding a copy of the latch would keep it open.
QCoro::Task<> waitOn(Latch::Wait wait, std::shared_ptr<int> resumed, std::shared_ptr<int> frame)
{
    co_await wait;
    ++*resumed;
}

TEST(LatchTest, ResumesItsWaitersOnALaterTurnNotInsideOpen)
{
    Latch latch;
    auto resumed = std::make_shared<int>(0);
    runDetached(waitOn(latch.wait(), resumed, nullptr));
    runDetached(waitOn(latch.wait(), resumed, nullptr));
    latch.open();
    EXPECT_EQ(*resumed, 0);
    processEvents();
    EXPECT_EQ(*resumed, 2);

    runDetached(waitOn(latch.wait(), resumed, nullptr)); // already open: goes straight on
    EXPECT_EQ(*resumed, 3);
}

TEST(LatchTest, WaitersOfALatchDroppedUnopenedOrOfADeadContextAreFreed)
{
    for (const bool contextDies : {false, true}) {
        SCOPED_TRACE(contextDies ? "its context died" : "dropped unopened");
        auto context = std::make_unique<QObject>();
        auto latch = std::make_optional<Latch>(context.get());
        auto resumed = std::make_shared<int>(0);
        auto frame = std::make_shared<int>();
        const std::weak_ptr<int> watch = frame;
        runDetached(waitOn(latch->wait(), resumed, std::exchange(frame, nullptr)));
        if (contextDies) {
            context.reset();
            latch->open();
        }
        latch.reset();
        processEvents();
        EXPECT_EQ(*resumed, 0);
        EXPECT_TRUE(watch.expired());
    }
}

} // namespace
} // namespace orvane

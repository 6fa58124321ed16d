// Work awaited on the thread pool: the window's thread keeps turning meanwhile, the coroutine
// resumes on that thread with the work's answer or exception, and one whose context died is
// never resumed and its frame is freed.

#include "platform/async/in_background.h"
#include "platform/testing/sync_await.h"
#include "platform/ui/detached.h"

#include <gtest/gtest.h>

#include <QSemaphore>
#include <QThread>

#include <memory>
#include <stdexcept>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::processEvents;

struct SeenWork
{
    int resumed = 0;
    int value = 0;
    QString error;
    QThread* workedOn = nullptr;
    QThread* resumedOn = nullptr;
};

// `release` is given by the test only after the coroutine has started, from the test's own
// thread: work run there would wait for it in vain.
QCoro::Task<> awaitWork(const QObject* context, std::shared_ptr<SeenWork> seen,
                        std::shared_ptr<QSemaphore> release, bool fail, std::shared_ptr<int> frame)
{
    try {
        seen->value = co_await inBackground(context, [seen, release, fail] {
            seen->workedOn = QThread::currentThread();
            if (!release->tryAcquire(1, 5000))
                return -1;
            if (fail)
                throw std::runtime_error("unreadable");
            return 42;
        });
    } catch (const std::exception& error) {
        seen->error = QString::fromUtf8(error.what());
    }
    seen->resumedOn = QThread::currentThread();
    ++seen->resumed;
}

TEST(InBackgroundTest, TheWindowsThreadTurnsWhileTheWorkRunsAndResumesWithItsAnswer)
{
    for (const bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "the work throws" : "the work answers");
        QObject context;
        auto seen = std::make_shared<SeenWork>();
        auto release = std::make_shared<QSemaphore>();
        runDetached(awaitWork(&context, seen, release, fail, nullptr));
        EXPECT_EQ(seen->resumed, 0);
        release->release();
        ASSERT_TRUE(driveUntil([&] { return seen->resumed == 1; }));
        EXPECT_NE(seen->workedOn, QThread::currentThread());
        EXPECT_EQ(seen->resumedOn, QThread::currentThread());
        if (fail) {
            EXPECT_EQ(seen->error, QStringLiteral("unreadable"));
        } else {
            EXPECT_EQ(seen->value, 42);
            EXPECT_TRUE(seen->error.isEmpty());
        }
    }
}

TEST(InBackgroundTest, NeverResumesIntoADeadContextAndFreesTheFrame)
{
    auto context = std::make_unique<QObject>();
    auto seen = std::make_shared<SeenWork>();
    auto release = std::make_shared<QSemaphore>();
    auto frame = std::make_shared<int>();
    const std::weak_ptr<int> watch = frame;
    runDetached(awaitWork(context.get(), seen, release, false, std::move(frame)));
    processEvents();
    EXPECT_FALSE(watch.expired()) << "suspended while the work runs";
    context.reset();
    release->release();
    EXPECT_TRUE(driveUntil([&] { return watch.expired(); }));
    processEvents();
    EXPECT_EQ(seen->resumed, 0);
}

} // namespace
} // namespace orvane

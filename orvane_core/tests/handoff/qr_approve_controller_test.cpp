/*
 * Drives QrApproveController, which creates a login code, polls its status and sends the user's
 * decision, with scripted answers and a fake clock. make() builds and starts a controller, and
 * each tick() moves the clock by one poll interval, which takes the next scripted status. A
 * decision counts only once a status has brought the phase to claimed. The script has to be filled
 * before the tick that reads it.
 */
#include "api/connection_status.h"
#include "handoff/handoff_exception.h"
#include "handoff/qr_approve_controller.h"
#include "platform/testing/sync_await.h"

#include <gtest/gtest.h>

#include <deque>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::driveUntil;

// Given to the controller and used by tick(), so one tick is one poll.
constexpr auto kApprovePoll = 2s;

// The code's creation, reads and decisions answered from a script.
class QrApproveControllerTest : public ::testing::Test
{
protected:
    FakeClock clock;
    int expiresIn = 120;
    // When set, it is awaited before the code is returned, so a throw inside it makes the creation
    // fail. decisionFailure does the same for approve and deny.
    std::function<QCoro::Task<>()> createFailure;
    std::function<QCoro::Task<>()> decisionFailure;
    // Taken from the front, one for each poll; once it is empty, polls are answered with waiting.
    std::deque<QrStatus> statuses;
    int created = 0;
    int statusAsked = 0;
    std::vector<std::pair<QString, bool>> decisions;
    std::unique_ptr<QrApproveController> controller;

    // Takes the fixture as a parameter because a coroutine keeps its parameters in its frame,
    // whereas a lambda's captures stay in the lambda.
    static QCoro::Task<QrCreated> makeCode(QrApproveControllerTest* t)
    {
        if (t->createFailure)
            co_await t->createFailure();
        co_return QrCreated{QStringLiteral("ABCD2345"), t->expiresIn};
    }
    static QCoro::Task<QrStatus> answer(QrStatus status) { co_return status; }
    static QCoro::Task<> decided(QrApproveControllerTest* t)
    {
        if (t->decisionFailure)
            co_await t->decisionFailure();
    }

    // May be called again within a test: the controller is replaced, while the clock, the counters
    // and the recorded decisions carry on.
    void make()
    {
        QrApproveSource source;
        source.create = [this] {
            ++created;
            return makeCode(this);
        };
        source.status = [this](QString) {
            ++statusAsked;
            QrStatus next = statuses.empty() ? QrStatus{QrState::waiting, {}} : statuses.front();
            if (!statuses.empty())
                statuses.pop_front();
            return answer(next);
        };
        source.approve = [this](QString code) {
            // Recorded before the outcome is known, so a decision that fails is listed too.
            decisions.emplace_back(code, true);
            return decided(this);
        };
        source.deny = [this](QString code) {
            decisions.emplace_back(code, false);
            return decided(this);
        };
        controller = std::make_unique<QrApproveController>(std::move(source), clock, kApprovePoll);
        controller->start();
        settle();
    }
    void settle()
    {
        // The condition never holds, so the event loop runs up to the limit and waiting coroutines
        // can finish.
        driveUntil([] { return false; }, 20);
    }
    void tick()
    {
        clock.advance(kApprovePoll);
        settle();
    }
    QrApprovePhase phase() const { return controller->state().phase; }
};

TEST_F(QrApproveControllerTest, AClaimedCodeIsApprovedOrDeniedOnce)
{
    for (const bool approve : {true, false}) {
        decisions.clear();
        // "pending" reads as claimed too.
        statuses = {{QrState::waiting, {}}, {QrState::claimed, QStringLiteral("android")}};
        make();
        ASSERT_EQ(phase(), QrApprovePhase::waiting);
        EXPECT_EQ(controller->state().created->payload(), QStringLiteral("orvane-login:ABCD2345"));
        // Deciding before a claim does nothing.
        controller->decide(approve);
        tick();
        EXPECT_EQ(phase(), QrApprovePhase::waiting);
        tick();
        ASSERT_EQ(phase(), QrApprovePhase::claimed);
        EXPECT_EQ(controller->state().device, QStringLiteral("android"));

        controller->decide(approve);
        // Ignored because the first decision is still under way. Busy is set inside decide()
        // itself, before the event loop turns, which is what closes the gap for a double press.
        controller->decide(approve);
        EXPECT_TRUE(controller->state().busy);
        settle();
        EXPECT_EQ(decisions,
                  (std::vector<std::pair<QString, bool>>{{QStringLiteral("ABCD2345"), approve}}));
        EXPECT_EQ(phase(), approve ? QrApprovePhase::done : QrApprovePhase::denied);
        EXPECT_FALSE(controller->state().busy);
        // Nothing is left to poll for after a decision.
        EXPECT_EQ(clock.pendingTimers(), 0);
    }
}

TEST_F(QrApproveControllerTest, TheCodeRunsOutByTheServerOrByThisClock)
{
    // The server says so.
    statuses = {{QrState::expired, {}}};
    make();
    tick();
    EXPECT_EQ(phase(), QrApprovePhase::expired);
    EXPECT_EQ(clock.pendingTimers(), 0);

    // The server still says waiting, but the code's time has passed here.
    expiresIn = 10;
    make();
    // Five ticks of 2 s reach exactly 10 s and the code is still valid; the sixth, at 12 s, is
    // past it. The time runs from this code's creation, as the clock had already moved in the part
    // above.
    for (int i = 0; i < 5; ++i)
        tick();
    EXPECT_EQ(phase(), QrApprovePhase::waiting);
    const int asked = statusAsked;
    tick();
    EXPECT_EQ(phase(), QrApprovePhase::expired);
    // The local time is checked before the server is asked, so the last tick sends no read.
    EXPECT_EQ(statusAsked, asked);
    EXPECT_EQ(clock.pendingTimers(), 0);

    // A fresh code starts over.
    controller->start();
    settle();
    EXPECT_EQ(phase(), QrApprovePhase::waiting);
    // Two calls of make() and one direct start() created a code each.
    EXPECT_EQ(created, 3);
}

TEST_F(QrApproveControllerTest, FailuresEndInTheirViews)
{
    struct Case
    {
        const char* name;
        bool atCreate;
        std::function<QCoro::Task<>()> failure;
        QrApprovePhase phase;
        std::optional<QString> error;
    };
    // The co_return makes this lambda a coroutine, so the exception comes out where the task is
    // awaited and not at the call.
    const auto refused = []() -> QCoro::Task<> {
        throw HandoffException(QStringLiteral("این کد منقضی شده است."));
        co_return;
    };
    const auto unanswered = []() -> QCoro::Task<> {
        throw std::runtime_error("no connection");
        co_return;
    };
    // A HandoffException shows its own text, any other exception the general no-answer text. For a
    // decision the phase differs too: a refusal ends the code, while a missing answer leaves it
    // claimed so the user can try again.
    const std::vector<Case> cases = {
        {"create refused", true, refused, QrApprovePhase::failed,
         QStringLiteral("این کد منقضی شده است.")},
        {"create unanswered", true, unanswered, QrApprovePhase::failed, hubNoAnswerText()},
        {"decision refused", false, refused, QrApprovePhase::expired,
         QStringLiteral("این کد منقضی شده است.")},
        // The buttons come back; the text waits for a later view.
        {"decision unanswered", false, unanswered, QrApprovePhase::claimed, hubNoAnswerText()},
    };
    for (const auto& c : cases) {
        // Exactly one of the two is set, which also clears what the previous case left behind.
        createFailure = c.atCreate ? c.failure : nullptr;
        decisionFailure = c.atCreate ? nullptr : c.failure;
        statuses = {{QrState::claimed, {}}};
        make();
        if (!c.atCreate) {
            tick();
            controller->decide(true);
            settle();
        }
        EXPECT_EQ(phase(), c.phase) << c.name;
        EXPECT_EQ(controller->state().error, c.error) << c.name;
        EXPECT_FALSE(controller->state().busy) << c.name;
    }
}

TEST_F(QrApproveControllerTest, StoppingEndsThePolling)
{
    make();
    controller->stop();
    const int asked = statusAsked;
    tick();
    EXPECT_EQ(statusAsked, asked);
    EXPECT_EQ(clock.pendingTimers(), 0);
}

} // namespace
} // namespace orvane

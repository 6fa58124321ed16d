/*
 * Drives QrClaimController, which hands in a code, polls the claim it gets and signs in once the
 * claim is approved. submit() asks for the claim, each poll interval reads its state, and an
 * approval passes its mobile and ticket to signIn before signedIn is reported. One fake clock
 * moves the polling and the deadline, and a second one holds back answers, so a test can let an
 * answer land after the wait is over or the controller is gone. The tests prepare the answers and
 * then move the clocks by hand.
 */
#include "api/connection_status.h"
#include "handoff/handoff_exception.h"
#include "handoff/qr_claim_controller.h"
#include "platform/testing/sync_await.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <deque>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::driveUntil;

constexpr auto kInterval = 2s;

QrPoll answer(QrState state, std::optional<QString> mobile = std::nullopt,
              std::optional<QString> ticket = std::nullopt)
{
    return QrPoll{state, std::move(mobile), std::move(ticket)};
}

// A claim and its reads answered from a script; a read's answer can be held on a second clock
// of its own, so a test decides when it lands.
class QrClaimControllerTest : public ::testing::Test
{
protected:
    FakeClock clock;
    FakeClock answers;
    static QCoro::Task<QString> claimOne(QString) { co_return QStringLiteral("claim-1"); }
    std::function<QCoro::Task<QString>(QString)> claim = claimOne;
    // Each answer with the time it is held back on the answers clock. When the list is empty, a
    // poll gets waiting at once.
    std::deque<std::pair<QrPoll, std::chrono::milliseconds>> polls;
    std::vector<QString> claimed;
    std::vector<std::pair<QString, QString>> signIns;
    int pollsAsked = 0;
    std::unique_ptr<QrClaimController> controller;

    // The answer is taken by value because the coroutine can sleep long after its caller's copy is
    // gone. The clock belongs to the fixture and may be a reference.
    static QCoro::Task<QrPoll> later(FakeClock& on, QrPoll poll, std::chrono::milliseconds delay)
    {
        if (delay > 0ms)
            co_await on.sleep(delay);
        co_return poll;
    }
    static QCoro::Task<> noWork() { co_return; }

    // Also called directly by a test that needs a new controller for each case.
    void SetUp() override
    {
        QrClaimSource source;
        source.claim = [this](QString code) {
            claimed.push_back(code);
            return claim(std::move(code));
        };
        source.poll = [this](QString) {
            ++pollsAsked;
            auto next = polls.empty() ? std::pair{answer(QrState::waiting), 0ms} : polls.front();
            if (!polls.empty())
                polls.pop_front();
            return later(answers, next.first, next.second);
        };
        source.signIn = [this](QString mobile, QString ticket) {
            signIns.emplace_back(mobile, ticket);
            return noWork();
        };
        controller = std::make_unique<QrClaimController>(std::move(source), clock, kInterval);
    }
    // One poll tick, and the event loop turns its answer may take.
    void tick()
    {
        const int before = pollsAsked;
        clock.advance(kInterval);
        // The result is not checked: after the deadline or a finished claim no poll comes, and the
        // wait simply runs out.
        driveUntil([&] { return pollsAsked > before; }, 200);
        driveUntil([] { return false; }, 20);
    }
    void submitAndSettle(const QString& code)
    {
        controller->submit(code);
        driveUntil([] { return false; }, 20);
    }
};

TEST_F(QrClaimControllerTest, AnApprovalSignsInWithItsTicketAndEndsThePolling)
{
    // Has to be connected before the code is submitted, since a spy doesn't see earlier signals.
    QSignalSpy signedIn(controller.get(), &QrClaimController::signedIn);
    polls = {
        {answer(QrState::claimed), 0ms},
        {answer(QrState::approved, QStringLiteral("09120000000"), QStringLiteral("t-1")), 0ms}};
    submitAndSettle(QStringLiteral("ABC123"));
    EXPECT_EQ(claimed, std::vector<QString>{QStringLiteral("ABC123")});
    EXPECT_TRUE(controller->state().waiting);
    // The next poll is scheduled as soon as the claim is accepted, but nothing has been read yet.
    EXPECT_EQ(clock.pendingTimers(), 1);

    tick();
    EXPECT_TRUE(signIns.empty());
    EXPECT_EQ(signedIn.size(), 0);
    tick();
    ASSERT_TRUE(driveUntil([&] { return signedIn.size() == 1; }));
    ASSERT_EQ(signIns.size(), 1u);
    EXPECT_EQ(signIns[0].first, QStringLiteral("09120000000"));
    EXPECT_EQ(signIns[0].second, QStringLiteral("t-1"));
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(QrClaimControllerTest, EachWayTheClaimEndsShowsItsTextAndStopsPolling)
{
    const struct
    {
        const char* name;
        // Null stands for the claim that succeeds; the cases with their own function fail here and
        // never reach a poll.
        std::function<QCoro::Task<QString>(QString)> claim;
        std::optional<QrPoll> poll;
        // An approval is not enough by itself: without a ticket there is no sign-in, and the wait
        // ends with a text of its own. A refused claim shows the text of its exception, any other
        // failure the general one.
        QString text;
    } cases[] = {
        {"denied", nullptr, answer(QrState::denied), QrClaimController::kDeniedText},
        {"expired", nullptr, answer(QrState::expired), QrClaimController::kExpiredText},
        {"approved without a ticket", nullptr,
         answer(QrState::approved, QStringLiteral("09120000000")),
         QrClaimController::kIncompleteSignInText},
        {"claim refused",
         [](QString) -> QCoro::Task<QString> {
             throw HandoffException(QStringLiteral("کد نامعتبر است."));
             co_return QString();
         },
         std::nullopt, QStringLiteral("کد نامعتبر است.")},
        {"claim unanswered",
         [](QString) -> QCoro::Task<QString> {
             throw std::runtime_error("no connection");
             co_return QString();
         },
         std::nullopt, hubNoAnswerText()},
    };
    for (const auto& c : cases) {
        claim = c.claim ? c.claim : claimOne;
        polls.clear();
        if (c.poll)
            polls = {{*c.poll, 0ms}};
        // Replaces the controller, so an error left by the previous case can't satisfy this one.
        SetUp();
        submitAndSettle(QStringLiteral("ABC123"));
        if (c.poll)
            tick();
        ASSERT_TRUE(driveUntil([&] { return !controller->state().waiting; })) << c.name;
        EXPECT_EQ(controller->state().error, c.text) << c.name;
        EXPECT_EQ(clock.pendingTimers(), 0) << c.name;
        EXPECT_TRUE(signIns.empty()) << c.name;
    }
}

TEST_F(QrClaimControllerTest, AShortCodeIsRefusedWithoutAClaim)
{
    // Five characters are refused before the source is asked, while the six of "ABC123" are
    // accepted in the other tests.
    submitAndSettle(QStringLiteral("ABC12"));
    EXPECT_TRUE(claimed.empty());
    EXPECT_FALSE(controller->state().waiting);
    EXPECT_EQ(controller->state().error, QrClaimController::kIncompleteCodeText);
}

TEST_F(QrClaimControllerTest, TheDeadlineEndsTheWaitAndALateApprovalChangesNothing)
{
    submitAndSettle(QStringLiteral("ABC123"));
    // The read just before the deadline is slow, and approves after it passed.
    const int ticksBeforeDeadline = int(QrClaimController::kClaimDeadline / kInterval);
    // Starts at 1 to stop one interval short of the deadline: if it were five intervals long, this
    // would be four ticks.
    for (int i = 1; i < ticksBeforeDeadline; ++i)
        tick();
    EXPECT_TRUE(controller->state().waiting);
    // Set only now, so the earlier reads were answered with waiting and the next one gets the held
    // approval.
    polls = {
        {answer(QrState::approved, QStringLiteral("09120000000"), QStringLiteral("t-1")), 10s}};
    // Three ticks carry the clock over the deadline while the answers clock stands still, so the
    // approval can't arrive yet.
    tick();
    tick();
    tick();
    EXPECT_FALSE(controller->state().waiting);
    EXPECT_EQ(controller->state().error, QrClaimController::kExpiredText);
    EXPECT_EQ(clock.pendingTimers(), 0);

    // Lets the approval land on a wait that has already ended; it must neither sign in nor replace
    // the text.
    answers.advance(10s);
    driveUntil([] { return false; }, 50);
    EXPECT_TRUE(signIns.empty());
    EXPECT_EQ(controller->state().error, QrClaimController::kExpiredText);
}

TEST_F(QrClaimControllerTest, AnAnswerAfterTheControllerIsGoneIsDropped)
{
    polls = {{answer(QrState::approved, QStringLiteral("09120000000"), QStringLiteral("t-1")), 1s}};
    submitAndSettle(QStringLiteral("ABC123"));
    tick();
    // Makes sure a read is under way before the controller is destroyed; otherwise the rest would
    // test nothing.
    EXPECT_EQ(pollsAsked, 1);
    controller.reset();
    // Resumes the read without its controller. What follows the answer must not touch the
    // destroyed object.
    answers.advance(1s);
    driveUntil([] { return false; }, 50);
    EXPECT_TRUE(signIns.empty());
}

} // namespace
} // namespace orvane

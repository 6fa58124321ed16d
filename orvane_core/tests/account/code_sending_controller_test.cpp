/*
 * Drives CodeSendingController through code requests and a password change, with real requests to
 * a scripted server but a test clock for the countdown. The tests start a call, wait until the
 * state is no longer busy, and then check the state, the signals and the timers left on the clock.
 * The `wanted` flag plays the part of a screen that may stop caring about the answer at any
 * moment.
 */
#include "account/account_providers.h"
#include "account/code_sending_controller.h"
#include "support/general_client_fixture.h"

#include <QSignalSpy>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::driveUntil;
using testing::TestRequest;
using testing::TestResponse;

const char* const kCodePath = "/api/account/password/request";
const char* const kChangePath = "/api/account/password";

class CodeSendingControllerTest : public testing::GeneralClientFixture
{
protected:
    bool wanted = true;
    std::unique_ptr<CodeSendingController> sending;

    // Also called in the middle of a test to replace the controller. The callback reads `wanted`
    // through the fixture each time, so a test can change it while a request is running.
    void SetUp() override
    {
        sending = std::make_unique<CodeSendingController>(
            container->read(accountRepositoryProvider), clock, [this] { return wanted; });
    }
    static QCoro::Task<OtpSent> askForCode(AccountRepository& account)
    {
        return account.requestPasswordCode(false);
    }
    static QCoro::Task<> changePassword(AccountRepository& account)
    {
        return account.changePassword(QStringLiteral("12345"), QStringLiteral("password1"),
                                      QStringLiteral("password1"));
    }
    // A failed ASSERT here ends only this helper; the test that called it goes on.
    void settle()
    {
        ASSERT_TRUE(driveUntil([&] { return !sending->state().busy; }));
    }
    size_t requestsTo(const std::string& path)
    {
        size_t count = 0;
        for (const TestRequest& request : server.requests())
            count += request.path == path ? 1 : 0;
        return count;
    }
};

TEST_F(CodeSendingControllerTest, ACodeStartsTheCountdownOnTheClockAndOnlyTheFirstIsFirst)
{
    server.setHandler([](const TestRequest&) {
        return TestResponse(200, R"({"channel":"sms","resend_after":2})");
    });
    QSignalSpy sent(sending.get(), &CodeSendingController::codeSent);
    sending->requestCode(askForCode);
    EXPECT_TRUE(sending->state().busy);
    sending->requestCode(askForCode); // busy: asks nothing
    settle();
    EXPECT_EQ(requestsTo(kCodePath), 1u);
    ASSERT_TRUE(sending->state().lastSent);
    EXPECT_EQ(sending->state().lastSent->channel, OtpChannel::sms);
    EXPECT_EQ(sending->state().secondsLeft, 2);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent.at(0).at(0).toBool());

    // An answer with resend_after 2 counts down 2, 1, 0, one step for each second of the test
    // clock. At 0 no timer may be left behind.
    clock.advance(1s);
    EXPECT_EQ(sending->state().secondsLeft, 1);
    clock.advance(1s);
    EXPECT_EQ(sending->state().secondsLeft, 0);
    EXPECT_EQ(clock.pendingTimers(), 0);

    sending->requestCode(askForCode);
    settle();
    ASSERT_EQ(sent.size(), 2);
    // The signal's argument is true for the first code and false for a later one.
    EXPECT_FALSE(sent.at(1).at(0).toBool());
    EXPECT_EQ(sending->state().secondsLeft, 2);

    // Two seconds are still left here, so this also shows that reset() stops a running countdown.
    sending->reset();
    EXPECT_FALSE(sending->state().lastSent);
    EXPECT_EQ(sending->state().secondsLeft, 0);
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(CodeSendingControllerTest, ARefusalBecomesTheErrorAndOnlyASuccessFollowsOn)
{
    const struct
    {
        const char* name;
        TestResponse answer;
        std::optional<QString> error;
        bool done;
    } cases[] = {
        {"done", TestResponse(200, "{}"), std::nullopt, true},
        {"refused", TestResponse(422, R"({"message":"کد تأیید نادرست است."})"),
         QStringLiteral("کد تأیید نادرست است."), false},
    };
    for (const auto& c : cases) {
        server.setHandler([&](const TestRequest&) { return c.answer; });
        // An old error is put in first, so that the check below can see it being cleared when the
        // call starts.
        sending->setError(QStringLiteral("پیش از این"));
        bool done = false;
        sending->run(changePassword, [&] { done = true; });
        EXPECT_TRUE(sending->state().busy) << c.name;
        EXPECT_FALSE(sending->state().error) << c.name << ": cleared as it starts";
        settle();
        EXPECT_EQ(done, c.done) << c.name;
        EXPECT_EQ(sending->state().error, c.error) << c.name;
    }
    EXPECT_EQ(requestsTo(kChangePath), 2u);
}

TEST_F(CodeSendingControllerTest, AnAnswerNoLongerWantedOrAfterTheControllerIsGoneChangesNothing)
{
    // The answer is held back for 200ms, which leaves time to withdraw interest after the request
    // has arrived but before its answer does.
    server.setHandler([](const TestRequest&) {
        return TestResponse(200, R"({"channel":"bale","resend_after":60})", "application/json", {},
                            200ms);
    });
    QSignalSpy changed(sending.get(), &CodeSendingController::changed);
    sending->requestCode(askForCode);
    ASSERT_TRUE(driveUntil([&] { return requestsTo(kCodePath) == 1; }));
    wanted = false;
    // The condition never holds, so events are processed for the whole limit, long enough for the
    // late answer to come in and be dropped.
    driveUntil([] { return false; }, 400);
    EXPECT_FALSE(sending->state().lastSent);
    EXPECT_EQ(clock.pendingTimers(), 0);
    EXPECT_EQ(changed.size(), 1) << "only the start of the request";

    // A new controller: the last one stays busy with its dropped answer.
    wanted = true;
    SetUp();
    sending->run(changePassword, [] { ADD_FAILURE() << "followed on after the controller"; });
    ASSERT_TRUE(driveUntil([&] { return requestsTo(kChangePath) == 1; }));
    // This destroys the controller, unlike sending->reset(), which only clears its state. The
    // password request is still unanswered at this point.
    sending.reset();
    driveUntil([] { return false; }, 400);
}

TEST_F(CodeSendingControllerTest, ACountdownNoLongerWantedStopsAtItsNextTick)
{
    server.setHandler([](const TestRequest&) {
        return TestResponse(200, R"({"channel":"bale","resend_after":60})");
    });
    sending->requestCode(askForCode);
    settle();
    EXPECT_EQ(clock.pendingTimers(), 1);
    wanted = false;
    clock.advance(1s);
    EXPECT_EQ(clock.pendingTimers(), 0);
    // The tick looks at the flag before it counts, so the 60 stays and does not become 59.
    EXPECT_EQ(sending->state().secondsLeft, 60);
}

} // namespace
} // namespace orvane

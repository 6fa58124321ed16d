/*
 * Runs SendLinkController through short scripts of sends and compares the state it ends in:
 * whether it is busy, which channel was used and which error is shown. Each send takes the next
 * scripted outcome, and the test waits until the controller is idle before the next one.
 */
#include "api/connection_status.h"
#include "handoff/handoff_exception.h"
#include "handoff/send_link_controller.h"
#include "platform/testing/sync_await.h"

#include <gtest/gtest.h>

#include <deque>

namespace orvane {
namespace {

using testing::driveUntil;

// What the server does with one send.
struct Outcome
{
    std::optional<QString> channel;
    // When set, it throws in place of an answer, and the channel is not used.
    std::function<void()> fail = nullptr;
};

// Takes the outcome by value, so the coroutine has its own copy whatever happens to the caller's.
QCoro::Task<std::optional<QString>> sendAnswer(Outcome outcome)
{
    if (outcome.fail)
        outcome.fail();
    co_return outcome.channel;
}

TEST(SendLinkController, TheChannelUsedAndWhatAFailureLeaves)
{
    const auto refused = [] { throw HandoffException(QStringLiteral("بله وصل نیست.")); };
    const auto unanswered = [] { throw std::runtime_error("no connection"); };
    struct Case
    {
        const char* name;
        std::vector<std::pair<bool, Outcome>> sends; // (sms asked, what the server does)
        SendLinkState expected;
    };
    // A channel named by the server wins over the one asked for. Without a name, a plain send
    // counts as "bale" and an SMS send as "sms". A failure sets the error but keeps the channel of
    // an earlier success.
    const std::vector<Case> cases = {
        {"no channel named", {{false, {}}}, {false, QStringLiteral("bale"), {}}},
        {"no channel named, SMS asked", {{true, {}}}, {false, QStringLiteral("sms"), {}}},
        {"the server chose SMS",
         {{false, {QStringLiteral("sms")}}},
         {false, QStringLiteral("sms"), {}}},
        {"refused",
         {{false, {std::nullopt, refused}}},
         {false, std::nullopt, QStringLiteral("بله وصل نیست.")}},
        {"unanswered",
         {{false, {std::nullopt, unanswered}}},
         {false, std::nullopt, hubNoAnswerText()}},
        {"a failed SMS after Bale keeps the sent row",
         {{false, {QStringLiteral("bale")}}, {true, {std::nullopt, refused}}},
         {false, QStringLiteral("bale"), QStringLiteral("بله وصل نیست.")}},
    };
    for (const Case& c : cases) {
        // A copy to use up, since the case's own list is still being walked and compared below.
        std::deque<std::pair<bool, Outcome>> script(c.sends.begin(), c.sends.end());
        std::vector<bool> asked;
        SendLinkController controller([&](bool sms) {
            asked.push_back(sms);
            Outcome next = script.front().second;
            script.pop_front();
            return sendAnswer(next);
        });
        for (const auto& [sms, outcome] : c.sends) {
            controller.send(sms);
            EXPECT_TRUE(controller.state().busy) << c.name;
            // A second press while busy sends nothing.
            controller.send(sms);
            ASSERT_TRUE(driveUntil([&] { return !controller.state().busy; })) << c.name;
        }
        EXPECT_EQ(controller.state(), c.expected) << c.name;
        // An accepted second press would show up here as an extra entry.
        ASSERT_EQ(asked.size(), c.sends.size()) << c.name;
        for (size_t i = 0; i < asked.size(); ++i)
            EXPECT_EQ(asked[i], c.sends[i].first) << c.name;
    }
}

} // namespace
} // namespace orvane

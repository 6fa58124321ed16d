// The claim side of QR sign-in against a scripted hub: the code field, normalisation, the claim,
// polling on the fake clock with its deadline, the answers, and the sign-in after an approval.

#include "features/handoff/qr_login_claim_page.h"
#include "support/sign_in_fixture.h"

#include <QPushButton>
#include <QSignalSpy>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::driveUntil;
using testing::neverAnswers;
using testing::TestResponse;

// Takes the claim page from a typed code to a session or an error, with no real waiting.
// Submitting sends the code to the claim path, and a successful claim leaves one timer on the fake
// clock. Each advance by the poll interval then sends one request, whose answer keeps the wait
// going, ends it with a message or starts the sign-in. The hub's answers can be changed between
// ticks. The number of pending timers tells whether the page is still polling.
const std::string kClaimPath = "/api/auth/qr/claim";
// The last part is the id the claim was answered with, so polls are counted here only if the page
// uses that id.
const std::string kPollPath = "/api/auth/qr/claims/claim-1";
// Handed to the page as its interval and used to advance the clock, so one advance is one poll.
constexpr auto kPoll = 2s;

TEST(QrCodeNormalisation, keepsLatinDigitsAndCapitalsOnly)
{
    // Persian and Arabic digits become Latin ones, and separators are dropped. The limit of twelve
    // counts spaces too: the first twelve characters of "AB CD EF GH IJ KL" end after "GH ", so
    // eight letters are left, while fourteen letters without spaces keep twelve.
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("ab-12 cd"), QStringLiteral("AB12CD")},
        {QStringLiteral("۱۲۳۴۵۶"), QStringLiteral("123456")},
        {QStringLiteral("٧٨٩-abc"), QStringLiteral("789ABC")},
        {QStringLiteral("  a b\tc--d  "), QStringLiteral("ABCD")},
        {QStringLiteral("ABC123"), QStringLiteral("ABC123")},
        // What the field would refuse never reaches the claim, from a scan either.
        {QStringLiteral("ab/cd.ef?12"), QStringLiteral("ABCDEF12")},
        {QStringLiteral("کدAB12CD"), QStringLiteral("AB12CD")},
        {QStringLiteral("ABCDEFGHIJKLMN"), QStringLiteral("ABCDEFGHIJKL")},
        {QStringLiteral("AB CD EF GH IJ KL"), QStringLiteral("ABCDEFGH")},
    };
    for (const auto& [typed, claimed] : cases)
        EXPECT_EQ(QrLoginClaimPage::normalizeCode(typed), claimed) << typed.toStdString();
}

// Adds the page and its widgets to the sign-in fixture. The helpers look the widgets up afresh on
// each call, so no pointer is kept from one step to the next.
class QrLoginClaimPageTest : public testing::SignInFixture
{
protected:
    QrLoginClaimPageTest()
    {
        page->resize(400, 800);
        // Visibility is what the tests read, and it needs a window that has been shown.
        page->show();
    }

    QLineEdit* code() { return find<QLineEdit>(*page, QrLoginClaimPage::kCodeKey); }
    QPushButton* submitButton() { return find<QPushButton>(*page, QrLoginClaimPage::kSubmitKey); }
    QWidget* waiting() { return find<QWidget>(*page, QrLoginClaimPage::kWaitingKey); }
    QString shownError()
    {
        auto* line = find<QLabel>(*page, QrLoginClaimPage::kErrorKey);
        // A hidden line counts as no error, so an empty string means that the user sees none.
        return shown(line) ? line->text() : QString();
    }

    // Claims `typed` and waits until the page polls.
    void claim(const QString& typed)
    {
        type(code(), typed);
        click(submitButton());
        // One pending timer means that the claim was answered and the first poll is scheduled. A
        // failed assertion leaves only this helper, not the test that called it.
        ASSERT_TRUE(driveUntil([&] { return clock.pendingTimers() == 1; })) << "no claim";
    }

    // One poll tick, answered.
    void tick(size_t pollsSoFar)
    {
        // Nothing is polled until the clock moves. The argument is the number of polls already
        // sent, 0 for the first tick, and the wait is for one more than that.
        clock.advance(kPoll);
        awaitRequests(kPollPath, pollsSoFar + 1);
        // The request has been seen at this point, and the page still has to handle its answer.
        testing::processEvents();
    }

    // Built after the base fixture, whose container it uses, and destroyed before it.
    std::unique_ptr<QrLoginClaimPage> page = std::make_unique<QrLoginClaimPage>(*container, kPoll);
};

TEST_F(QrLoginClaimPageTest, theFieldLetsThroughItsCharactersOnlyInCapitalsUpToTwelve)
{
    // The two signs and the Persian letter are refused, while the dash and the space stay. Digits
    // are kept as typed here and become Latin only in the claim.
    type(code(), QStringLiteral("ab!c-1 ۲@٣ز"));
    EXPECT_EQ(code()->text(), QStringLiteral("ABC-1 ۲٣"));
    code()->clear();
    type(code(), QStringLiteral("abcdefghijklm"));
    EXPECT_EQ(code()->text(), QStringLiteral("ABCDEFGHIJKL")) << "the thirteenth is refused";
}

TEST_F(QrLoginClaimPageTest, aTypedCodeIsClaimedNormalisedAsThisWindowsDevice)
{
    claim(QStringLiteral("ab-12 cd"));
    const auto claims = requestsTo(kClaimPath);
    ASSERT_EQ(claims.size(), 1u);
    const Json body = testing::bodyOf(claims[0]);
    // The empty fallback makes a missing field fail as a plain mismatch.
    EXPECT_EQ(body.value("code", ""), "AB12CD");
    EXPECT_EQ(body.value("device", ""), "windows");
    EXPECT_TRUE(shown(waiting()));
    EXPECT_FALSE(shown(code()));
}

TEST_F(QrLoginClaimPageTest, sixPersianDigitsClaimTheirLatinDigitsOnEnter)
{
    type(code(), QStringLiteral("۱۲۳۴۵۶"));
    pressEnter(code());
    // Waits for the request to arrive, as the next line takes the first one without checking.
    awaitRequests(kClaimPath, 1);
    EXPECT_EQ(testing::bodyOf(requestsTo(kClaimPath)[0]).value("code", ""), "123456");
}

TEST_F(QrLoginClaimPageTest, fiveCharactersAfterNormalisingAreRefusedWithoutAsking)
{
    // Eight characters are typed, but only the five letters ABCDE count, one fewer than the six
    // digits that are accepted in the test above.
    type(code(), QStringLiteral("ab-c d-e"));
    click(submitButton());
    EXPECT_EQ(shownError(), QStringLiteral("کد را کامل وارد کنید."));
    expectNoMoreRequests(kClaimPath, 0);
    EXPECT_FALSE(shown(waiting()));
}

TEST_F(QrLoginClaimPageTest, whileAClaimRunsTheFormIsGoneAndASecondSubmitSendsNothing)
{
    // Keeps the claim in flight, so the page stays in the state between submitting and an answer.
    hub->answer(kClaimPath, neverAnswers());
    type(code(), QStringLiteral("ABC123"));
    click(submitButton());
    pressEnter(code());
    awaitRequests(kClaimPath, 1);
    EXPECT_TRUE(shown(waiting()));
    EXPECT_FALSE(shown(submitButton()));
    // click() also works on a hidden button, so hiding the form is not enough: the page itself has
    // to ignore the submit.
    submitButton()->click();
    expectNoMoreRequests(kClaimPath, 1);
}

struct ClaimFailureCase
{
    const char* name;
    TestResponse answer;
    // The server's own message where it sent one, otherwise the general connection error.
    QString error;
};

class ClaimFailure : public QrLoginClaimPageTest,
                     public ::testing::WithParamInterface<ClaimFailureCase>
{
};

// After a failure the form must be usable again with the code still in it: the second claim is
// sent without typing anything.
TEST_P(ClaimFailure, showsItsMessageAndLetsTheUserClaimAgain)
{
    hub->answer(kClaimPath, GetParam().answer);
    type(code(), QStringLiteral("ABC123"));
    click(submitButton());
    ASSERT_TRUE(driveUntil([&] { return !shownError().isEmpty(); }));
    EXPECT_EQ(shownError(), GetParam().error);
    EXPECT_TRUE(shown(submitButton()));
    EXPECT_EQ(clock.pendingTimers(), 0) << "nothing to poll";

    hub->answer(kClaimPath, {200, R"({"claim":"claim-1"})"});
    click(submitButton());
    ASSERT_TRUE(driveUntil([&] { return clock.pendingTimers() == 1; }));
    // The old message must be gone once the new claim succeeds.
    EXPECT_TRUE(shownError().isEmpty());
}

// A 200 without a claim id is a failure as well, since there would be nothing to poll. The case
// names become part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Claims, ClaimFailure,
    ::testing::Values(ClaimFailureCase{"refusedWithAMessage",
                                       {404, R"({"message":"این کد پیدا نشد."})"},
                                       QStringLiteral("این کد پیدا نشد.")},
                      ClaimFailureCase{"refusedWithoutAMessage",
                                       {500, ""},
                                       QStringLiteral("خطا در برقراری ارتباط با سرور.")},
                      ClaimFailureCase{"answerWithoutAClaim",
                                       {200, R"({"id":"x"})"},
                                       QStringLiteral("خطا در برقراری ارتباط با سرور.")}),
    [](const auto& info) { return std::string(info.param.name); });

struct PollCase
{
    const char* name;
    const char* answer;
    // Nothing: the page keeps waiting.
    std::optional<QString> error;
};

class PollAnswer : public QrLoginClaimPageTest, public ::testing::WithParamInterface<PollCase>
{
};

TEST_P(PollAnswer, endsTheWaitOrKeepsPolling)
{
    const PollCase& c = GetParam();
    claim(QStringLiteral("ABC123"));
    hub->answer(kPollPath, {200, c.answer});
    tick(0);
    // States without an expected error must leave one timer, not two, and the second tick shows
    // that it really asks again.
    if (!c.error) {
        EXPECT_TRUE(shown(waiting()));
        EXPECT_EQ(clock.pendingTimers(), 1);
        tick(1);
        EXPECT_TRUE(shown(waiting())) << "the next tick asks again";
        return;
    }
    ASSERT_TRUE(driveUntil([&] { return !shownError().isEmpty(); }));
    EXPECT_EQ(shownError(), *c.error);
    EXPECT_TRUE(shown(code()));
    EXPECT_EQ(clock.pendingTimers(), 0) << "polling stopped";
    // An approval lacking the ticket or the mobile number must not start a sign-in, so the session
    // stays signed out in each of the cases that end here.
    EXPECT_TRUE(std::holds_alternative<AuthUnauthenticated>(session()));
}

INSTANTIATE_TEST_SUITE_P(
    Polls, PollAnswer,
    ::testing::Values(
        PollCase{"waiting", R"({"state":"waiting"})", std::nullopt},
        PollCase{"claimed", R"({"state":"pending"})", std::nullopt},
        PollCase{"denied", R"({"state":"denied"})", QStringLiteral("ورود در دستگاه دیگر رد شد.")},
        PollCase{"expired", R"({"state":"expired"})",
                 QStringLiteral("کد منقضی شد. دوباره امتحان کنید.")},
        PollCase{"approvedWithoutTicket", R"({"state":"approved","mobile":"09123456789"})",
                 QStringLiteral("ورود کامل نشد. دوباره امتحان کنید.")},
        PollCase{"approvedWithoutMobile", R"({"state":"approved","ticket":"qr-ticket"})",
                 QStringLiteral("ورود کامل نشد. دوباره امتحان کنید.")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QrLoginClaimPageTest, aFailedPollIsIgnoredAndTheNextTickAsksAgain)
{
    claim(QStringLiteral("ABC123"));
    hub->answer(kPollPath, {500, R"({"message":"x"})"});
    tick(0);
    EXPECT_TRUE(shown(waiting()));
    EXPECT_TRUE(shownError().isEmpty());
    // A different answer for the second tick shows that the page asked again and read the new
    // state.
    hub->answer(kPollPath, {200, R"({"state":"denied"})"});
    tick(1);
    ASSERT_TRUE(driveUntil([&] { return !shownError().isEmpty(); }));
}

TEST_F(QrLoginClaimPageTest, theWaitEndsAfter130SecondsWhileTheServerStillSaysWaiting)
{
    claim(QStringLiteral("ABC123"));
    size_t polls = 0;
    // 65 polls of 2 seconds bring the clock to exactly 130 seconds, and the poll at that moment is
    // still sent.
    for (; polls < 65; ++polls)
        tick(polls);
    EXPECT_TRUE(shown(waiting())) << "at 130 seconds the deadline has not passed yet";

    // At 132 seconds the deadline has passed, so this tick ends the wait instead of asking.
    clock.advance(kPoll);
    ASSERT_TRUE(driveUntil([&] { return !shownError().isEmpty(); }));
    EXPECT_EQ(shownError(), QStringLiteral("کد منقضی شد. دوباره امتحان کنید."));
    EXPECT_EQ(clock.pendingTimers(), 0);
    clock.advance(10 * kPoll);
    // The count is still 65, which also shows that the tick past the deadline sent nothing.
    expectNoMoreRequests(kPollPath, polls);
}

TEST_F(QrLoginClaimPageTest, anApprovalSignsInWithTheTicketAndThenClosesThePage)
{
    // Listens before the claim starts, so that no closing signal can be missed.
    QSignalSpy closed(page.get(), &QrLoginClaimPage::closed);
    claim(QStringLiteral("ABC123"));
    hub->answer(kPollPath,
                {200, R"({"state":"approved","mobile":"09123456789","ticket":"qr-ticket"})"});
    tick(0);
    ASSERT_TRUE(driveUntil([&] { return closed.count() == 1; }));
    EXPECT_TRUE(std::holds_alternative<AuthAuthenticated>(session()));
    const auto tokens = requestsTo("/oauth/token");
    ASSERT_EQ(tokens.size(), 1u);
    const Json body = testing::bodyOf(tokens[0]);
    EXPECT_EQ(body.value("username", ""), "09123456789");
    // The ticket from the approval is sent as the password, with the mobile number as the user
    // name.
    EXPECT_EQ(body.value("password", ""), testing::ScriptedHub::kQrTicket);
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(QrLoginClaimPageTest, aFailedSignInAfterAnApprovalStillClosesAndLeavesItsError)
{
    QSignalSpy closed(page.get(), &QrLoginClaimPage::closed);
    claim(QStringLiteral("ABC123"));
    // This ticket is not the one in the hub's kQrTicket, and the sign-in with it is refused.
    hub->answer(kPollPath, {200, R"({"state":"approved","mobile":"09123456789","ticket":"t"})"});
    tick(0);
    ASSERT_TRUE(driveUntil([&] { return closed.count() == 1; }));
    // The page has closed by now, so the error is left in the session state for whatever is shown
    // next.
    EXPECT_EQ(session(),
              AuthState(AuthError{QStringLiteral("شماره موبایل یا رمز عبور اشتباه است.")}));
}

TEST_F(QrLoginClaimPageTest, closingThePageStopsItsPollingAtOnce)
{
    claim(QStringLiteral("ABC123"));
    // Destroying the page must take its timer along, or a later tick would call into a deleted
    // object.
    page.reset();
    EXPECT_EQ(clock.pendingTimers(), 0);
    clock.advance(5 * kPoll);
    // The page was closed before its first tick, so not one poll may have been sent, even after
    // five intervals.
    expectNoMoreRequests(kPollPath, 0);
}

} // namespace
} // namespace orvane

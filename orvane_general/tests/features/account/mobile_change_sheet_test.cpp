// The mobile number change, opened from the account view: its two steps driven by keys, the
// checks, the countdown on the fake clock, the channel notice, refusals and closing.

#include "account_fixture.h"

#include "features/account/mobile_change_sheet.h"
#include "platform/testing/off_thread_probes.h"
#include "support/kept_back_answer.h"
#include "widgets/otp_channel_notice.h"

#include <QPushButton>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::driveUntil;
using testing::neverAnswers;

// Walks the mobile number change through its requests: a code to the current number, its check, a
// code to the new number and the confirmation. SetUp leaves the sheet open, and the helpers build
// on one another: reachReplacement sends and passes the first code, and sendNewCode needs the step
// that this reaches. Answers arrive through the event loop and are waited for, while countdowns
// move only when a test advances the fake clock. Lookups go to the open sheet and fall back to the
// window once it has closed.
const std::string kMobileChangeSheetAccount = "/api/account";
const std::string kOldRequest = "/api/account/mobile/old/request";
const std::string kOldVerify = "/api/account/mobile/old/verify";
const std::string kNewRequest = "/api/account/mobile/request";
const std::string kConfirm = "/api/account/mobile/confirm";
// Has to equal the number the hub's profile starts with, since the sheet shows it as the target of
// the first code.
const QString kCurrent = QStringLiteral("09120000000");
const QString kNew = QStringLiteral("09351234567");
const QString kStepOne =
    QStringLiteral("مرحله‌ی ۱ از ۲ — اول مطمئن می‌شویم "
                   "شماره‌ی فعلی دست خود شماست.");
const QString kStepTwo = QStringLiteral("مرحله‌ی ۲ از ۲ — شماره‌ی جدید "
                                        "را وارد کنید و تأیید کنید.");

class MobileChangeSheetTest : public testing::AccountFixture
{
protected:
    void SetUp() override
    {
        // Loading the view costs one GET, so tests that count reads of the account start from 1.
        openLoaded();
        click(AccountView::kChangeMobileKey);
        ASSERT_TRUE(driveUntil([&] { return sheet() != nullptr; }));
    }

    // A null name makes Qt match by type alone, so the sheet's content is found without a key.
    MobileChangeSheet* mobileSheet() const { return find<MobileChangeSheet>(QString()); }
    // Needs an open sheet, because the result of sheet() is used without a check.
    OtpChannelNotice* notice() const { return sheet()->findChild<OtpChannelNotice*>(); }
    QString noticeDetail() const
    {
        // Without a notice, or without its detail line, the result is an empty string.
        auto* detail =
            notice() ? notice()->findChild<QLabel*>(QStringLiteral("otp-channel-detail")) : nullptr;
        return detail ? detail->text() : QString();
    }
    QString error() const { return shownText(CodeSending::kErrorKey); }

    // Asks for the code to the current number and waits until its field shows.
    void sendCurrentCode()
    {
        click(MobileChangeSheet::kOldRequestKey);
        ASSERT_TRUE(driveUntil([&] { return shown(field(CodeSending::kCodeKey)); }));
    }
    // Passes the first step with a code to the current number.
    void reachReplacement()
    {
        sendCurrentCode();
        // Any five digits do here: they pass the sheet's own length check, and the hub accepts
        // whatever code it is sent.
        type(CodeSending::kCodeKey, QStringLiteral("12345"));
        pressEnter(CodeSending::kCodeKey);
        ASSERT_TRUE(driveUntil([&] { return shown(field(MobileChangeSheet::kNewMobileKey)); }));
        // The first step's notice is deleted on a later turn; until then it would be found.
        ASSERT_TRUE(driveUntil([&] { return notice() == nullptr; }));
    }
    void sendNewCode()
    {
        // The code field is hidden when the second step begins, so seeing it again means the
        // request for the new number was answered.
        type(MobileChangeSheet::kNewMobileKey, kNew);
        pressEnter(MobileChangeSheet::kNewMobileKey);
        ASSERT_TRUE(driveUntil([&] { return shown(field(CodeSending::kCodeKey)); }));
    }
};

TEST_F(MobileChangeSheetTest, changesTheNumberStepByStepAndTheViewReadsTheAccountAgain)
{
    // First step, nothing sent: where the code will go.
    EXPECT_EQ(shownText(MobileChangeSheet::kStepKey), kStepOne);
    // The line is looked for by its full text among the shown labels, so a hidden label with the
    // same words does not count.
    bool toldWhere = false;
    for (QLabel* line : sheet()->findChildren<QLabel*>())
        toldWhere |=
            shown(line) && line->text() == QStringLiteral("کد تأیید به ") + kCurrent +
                                               QStringLiteral(" ارسال می‌شود.");
    EXPECT_TRUE(toldWhere);
    EXPECT_FALSE(shown(field(CodeSending::kCodeKey)));
    EXPECT_FALSE(shown(field(MobileChangeSheet::kNewMobileKey)));
    EXPECT_EQ(button(MobileChangeSheet::kOldRequestKey)->text(),
              QStringLiteral("ارسال کد به شماره‌ی فعلی"));

    QWidget* panel = find<QWidget>(QStringLiteral("modal-sheet"));
    // Measured before the code field appears, to have a height to compare with after the sheet has
    // grown.
    const int shortHeight = panel->height();
    sendCurrentCode();
    EXPECT_EQ(lastBody("POST", kOldRequest), Json::object()) << "the server picks the channel";
    ASSERT_TRUE(driveUntil([&] { return panel->height() > shortHeight; }))
        << "the sheet grows with its content";
    QWidget* verify = button(MobileChangeSheet::kOldVerifyKey);
    // Maps the button's bottom edge into the panel's coordinates; a value beyond the panel's
    // height would mean the button is cut off.
    EXPECT_LE(verify->mapTo(panel, QPoint(0, verify->height())).y(), panel->height())
        << "the button stays inside the sheet";
    EXPECT_EQ(noticeDetail(), kCurrent);
    EXPECT_TRUE(field(CodeSending::kCodeKey)->hasFocus());
    EXPECT_EQ(button(MobileChangeSheet::kOldVerifyKey)->text(),
              QStringLiteral("تأیید شماره‌ی فعلی"));

    // Persian digits are sent in Latin ones.
    type(CodeSending::kCodeKey, QStringLiteral("۱۲۳۴۵"));
    // The digits are already converted in the field, so what the user sees is what is sent.
    EXPECT_EQ(field(CodeSending::kCodeKey)->text(), QStringLiteral("12345"));
    click(MobileChangeSheet::kOldVerifyKey);
    awaitRequests("POST", kOldVerify, 1);
    EXPECT_EQ(lastBody("POST", kOldVerify), Json({{"code", "12345"}}));

    // Second step: the code state starts afresh.
    ASSERT_TRUE(driveUntil([&] { return shown(field(MobileChangeSheet::kNewMobileKey)); }));
    EXPECT_EQ(mobileSheet()->step(), MobileStep::replacement);
    EXPECT_EQ(shownText(MobileChangeSheet::kStepKey), kStepTwo);
    EXPECT_FALSE(shown(field(CodeSending::kCodeKey)));
    // The lookup finds hidden fields too, so this can check that the first step's code was cleared
    // and is not carried into the second.
    EXPECT_TRUE(field(CodeSending::kCodeKey)->text().isEmpty());
    // Deleted on a later turn of the event loop.
    EXPECT_TRUE(driveUntil([&] { return notice() == nullptr; })) << "the first step's notice goes";
    EXPECT_EQ(button(MobileChangeSheet::kRequestKey)->text(),
              QStringLiteral("ارسال کد به شماره‌ی جدید"));

    type(MobileChangeSheet::kNewMobileKey, QStringLiteral("۰۹۳۵۱۲۳۴۵۶۷"));
    EXPECT_EQ(field(MobileChangeSheet::kNewMobileKey)->text(), kNew);
    pressEnter(MobileChangeSheet::kNewMobileKey);
    ASSERT_TRUE(driveUntil([&] { return shown(field(CodeSending::kCodeKey)); }));
    EXPECT_EQ(lastBody("POST", kNewRequest), Json({{"mobile", kNew.toStdString()}}));
    // With the number locked once its code is out, the confirmation below carries the same number
    // the code was sent to.
    EXPECT_FALSE(field(MobileChangeSheet::kNewMobileKey)->isEnabled());
    EXPECT_EQ(noticeDetail(), kNew);
    EXPECT_TRUE(field(CodeSending::kCodeKey)->hasFocus());

    type(CodeSending::kCodeKey, QStringLiteral("54321"));
    click(MobileChangeSheet::kConfirmKey);
    ASSERT_TRUE(driveUntil([&] { return sheet() == nullptr; })) << "the sheet closes";
    // The confirmation repeats the number next to the code; the hub stores that number and returns
    // it on the next read.
    EXPECT_EQ(lastBody("POST", kConfirm),
              Json({{"mobile", kNew.toStdString()}, {"code", "54321"}}));
    ASSERT_TRUE(driveUntil([&] { return !snackBarText().isEmpty(); }));
    EXPECT_EQ(snackBarText(),
              QStringLiteral("شماره‌ی موبایل شما تغییر کرد."));
    // With the sheet gone, label() searches the window again. The text changes once the second
    // read has arrived, hence the wait.
    ASSERT_TRUE(driveUntil([&] { return label(AccountView::kMobileKey)->text() == kNew; }));
    // One read from SetUp and one after the confirmation.
    EXPECT_EQ(requestsTo("GET", kMobileChangeSheetAccount).size(), 2u);
}

TEST_F(MobileChangeSheetTest, aCodeOtherThanFiveDigitsIsRefusedWithoutARequest)
{
    sendCurrentCode();
    // Four Persian digits: they convert like any others, so it is the count, 4 instead of 5, that
    // is refused.
    type(CodeSending::kCodeKey, QStringLiteral("۱۲۳۴"));
    click(MobileChangeSheet::kOldVerifyKey);
    EXPECT_EQ(error(), QStringLiteral("کد تأیید ۵ رقم است"));
    expectNoMoreRequests("POST", kOldVerify, 0);
}

// A number as typed and whether it should be sent. The test compares with one fixed number, so an
// accepted case must come down to 09123456789 once its digits are converted and its spaces
// trimmed.
struct NewNumberCase
{
    const char* name;
    QString typed;
    bool accepted;
};

class NewNumberFormat : public MobileChangeSheetTest,
                        public ::testing::WithParamInterface<NewNumberCase>
{
};

TEST_P(NewNumberFormat, onlyElevenDigitsFromZeroNineAskForACode)
{
    // SetUp runs anew for every case, so each one has to pass the first step again before it can
    // type a number.
    reachReplacement();
    type(MobileChangeSheet::kNewMobileKey, GetParam().typed);
    click(MobileChangeSheet::kRequestKey);
    if (GetParam().accepted) {
        awaitRequests("POST", kNewRequest, 1);
        EXPECT_EQ(lastBody("POST", kNewRequest).value("mobile", ""), "09123456789");
        EXPECT_TRUE(error().isEmpty());
    } else {
        EXPECT_EQ(error(), QStringLiteral("فرمت شماره موبایل صحیح نیست"));
        expectNoMoreRequests("POST", kNewRequest, 0);
    }
}

// The refused cases break the rule in different ways: "9123456789" lacks the zero and is ten
// digits long, "0912345678" starts correctly but is one digit short, and "08123456789" has eleven
// digits with the wrong start.
INSTANTIATE_TEST_SUITE_P(
    Numbers, NewNumberFormat,
    ::testing::Values(NewNumberCase{"persianDigits", QStringLiteral("۰۹۱۲۳۴۵۶۷۸۹"), true},
                      NewNumberCase{"spacesAround", QStringLiteral(" 09123456789 "), true},
                      NewNumberCase{"withoutLeadingZero", QStringLiteral("9123456789"), false},
                      NewNumberCase{"tenDigitsFromZeroNine", QStringLiteral("0912345678"), false},
                      NewNumberCase{"notFromZeroNine", QStringLiteral("08123456789"), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MobileChangeSheetTest, theResendButtonCountsDownOnTheClockAndAsksAgainWithoutSms)
{
    sendCurrentCode();
    // The pointer is used to the end of the test, so the button must stay the same widget through
    // the ticks and the second request.
    QAbstractButton* resend = button(CodeSending::kResendKey);
    // The 60 comes from `resend_after` in the hub's answer.
    EXPECT_EQ(resend->text(), QStringLiteral("ارسال دوباره (60 ثانیه)"));
    EXPECT_FALSE(resend->isEnabled());
    clock.advance(1s);
    EXPECT_EQ(resend->text(), QStringLiteral("ارسال دوباره (59 ثانیه)"));
    // 1 s and 58 s make 59 of the 60, so one second is left and the button must still be off; the
    // next second brings it to zero.
    clock.advance(58s);
    EXPECT_EQ(resend->text(), QStringLiteral("ارسال دوباره (1 ثانیه)"));
    EXPECT_FALSE(resend->isEnabled());
    clock.advance(1s);
    EXPECT_EQ(resend->text(), QStringLiteral("ارسال دوباره‌ی کد"));
    EXPECT_TRUE(resend->isEnabled());
    EXPECT_EQ(clock.pendingTimers(), 0) << "the countdown stops at zero";

    click(CodeSending::kResendKey);
    awaitRequests("POST", kOldRequest, 2);
    EXPECT_EQ(lastBody("POST", kOldRequest), Json::object());
    // The new countdown depends on the answer to the second request, which the server having seen
    // that request does not yet guarantee, so the text is waited for.
    ASSERT_TRUE(driveUntil([&] {
        return resend->text() == QStringLiteral("ارسال دوباره (60 ثانیه)");
    })) << "a new countdown runs";
    EXPECT_FALSE(resend->isEnabled());
}

TEST_F(MobileChangeSheetTest, smsInsteadOfBaleAsksAgainForTheNewNumberAndRestartsTheCountdown)
{
    reachReplacement();
    sendNewCode();
    ASSERT_NE(notice(), nullptr);
    // The request named no channel, and the hub then answers with "bale".
    EXPECT_EQ(notice()->objectName(), QStringLiteral("otp-channel-bale"));
    // Leaves 40 of the 60 seconds, so asking for an SMS is tried while the resend button is still
    // counting.
    clock.advance(20s);
    // The countdown's tick redraws the step; a press must not land on the notice it replaces.
    testing::processEvents();

    // Set after the first code was sent, so that one ran on 60 seconds and the 90 checked below
    // can only come from this answer.
    hub->answer("POST " + kNewRequest, {200, R"({"channel":"sms","resend_after":90})"});
    click(kOtpUseSmsKey);
    awaitRequests("POST", kNewRequest, 2);
    EXPECT_EQ(lastBody("POST", kNewRequest),
              Json({{"mobile", kNew.toStdString()}, {"channel", "sms"}}));
    ASSERT_TRUE(driveUntil(
        [&] { return notice() && notice()->objectName() == QStringLiteral("otp-channel-sms"); }));
    EXPECT_EQ(noticeDetail(), kNew);
    EXPECT_EQ(button(CodeSending::kResendKey)->text(), QStringLiteral("ارسال دوباره (90 ثانیه)"));
    // The first countdown still had 40 seconds to go; if it had been left running beside the new
    // one, two timers would be pending.
    EXPECT_EQ(clock.pendingTimers(), 1) << "one countdown at a time";
}

TEST_F(MobileChangeSheetTest, aRefusedCodeShowsTheServersMessageAndKeepsTheStep)
{
    hub->answer("POST " + kOldVerify,
                {422, R"({"message":"x","errors":{"code":["کد وارد شده نادرست است."]}})"});
    sendCurrentCode();
    type(CodeSending::kCodeKey, QStringLiteral("12345"));
    click(MobileChangeSheet::kOldVerifyKey);
    ASSERT_TRUE(driveUntil([&] { return !error().isEmpty(); }));
    // The entry under `errors` for `code` is shown instead of the general "x".
    EXPECT_EQ(error(), QStringLiteral("کد وارد شده نادرست است."));
    // Staying on the step with the code kept and the button on lets the user correct a digit and
    // try again.
    EXPECT_EQ(mobileSheet()->step(), MobileStep::current);
    EXPECT_TRUE(button(MobileChangeSheet::kOldVerifyKey)->isEnabled());
    EXPECT_EQ(field(CodeSending::kCodeKey)->text(), QStringLiteral("12345"));
}

TEST_F(MobileChangeSheetTest, aRefusedCodeRequestLeavesNoCodeSent)
{
    // This refusal has no `errors`, so its general message is the one shown.
    hub->answer("POST " + kOldRequest, {429, R"({"message":"لطفاً کمی صبر کنید."})"});
    click(MobileChangeSheet::kOldRequestKey);
    ASSERT_TRUE(driveUntil([&] { return !error().isEmpty(); }));
    EXPECT_EQ(error(), QStringLiteral("لطفاً کمی صبر کنید."));
    EXPECT_FALSE(shown(field(CodeSending::kCodeKey)));
    EXPECT_TRUE(shown(button(MobileChangeSheet::kOldRequestKey)));
    // A refused request must not start the resend countdown.
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(MobileChangeSheetTest, whileBusyTheButtonSpinsAndAnotherSubmitSendsNothing)
{
    sendCurrentCode();
    hub->answer("POST " + kOldVerify, neverAnswers());
    type(CodeSending::kCodeKey, QStringLiteral("12345"));
    click(MobileChangeSheet::kOldVerifyKey);
    awaitRequests("POST", kOldVerify, 1);
    QAbstractButton* primary = button(MobileChangeSheet::kOldVerifyKey);
    EXPECT_FALSE(primary->isEnabled());
    EXPECT_TRUE(primary->text().isEmpty()) << "a spinner in place of the label";
    // The channel switch is off as well, so it cannot send a request of its own while the check is
    // running.
    EXPECT_FALSE(button(kOtpUseSmsKey)->isEnabled());
    // Enter and a direct click() are both tried; the fixture's click helper would fail on the
    // disabled button before pressing it.
    pressEnter(CodeSending::kCodeKey);
    primary->click();
    expectNoMoreRequests("POST", kOldVerify, 1);
}

TEST_F(MobileChangeSheetTest, draggingTheSheetClosedChangesNothingAndALateAnswerIsDropped)
{
    // The code's answer is kept back until the sheet is gone.
    const auto late = std::make_shared<testing::KeptBackAnswer>(
        testing::TestResponse(200, R"({"channel":"bale"})"));
    // Only the request for the first code waits on `late`; anything else still goes to the hub.
    // The handlers share ownership of `late`, so it lives as long as one of them may wait on it.
    server->setClaimingHandler(
        [hub = hub,
         late](const testing::TestRequest& request) -> std::function<testing::TestResponse()> {
            if (request.method == "POST" && request.path == kOldRequest)
                return [late] { return late->await(); };
            return [hub, request] { return hub->handle(request); };
        });
    testing::FinishedReplies replies;
    click(MobileChangeSheet::kOldRequestKey);
    awaitRequests("POST", kOldRequest, 1);

    QWidget* handle = find<QWidget>(QStringLiteral("sheet-drag-handle"));
    ASSERT_NE(handle, nullptr);
    // Presses in the middle of the handle's width, 14 pixels down, then pulls 600 pixels downwards
    // in a window 800 high.
    const QPoint grip(handle->width() / 2, 14);
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    QTest::mouseMove(handle, grip + QPoint(0, 600));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(0, 600));
    ASSERT_TRUE(driveUntil([&] { return sheet() == nullptr; }));

    // The code answer lands after the sheet is gone: no countdown starts.
    const int finished = replies.count();
    late->release();
    ASSERT_TRUE(driveUntil([&] { return replies.count() > finished; }));
    // A few more turns let whatever handles the finished reply run, or the checks below could pass
    // too early.
    testing::processEvents(5);
    EXPECT_EQ(clock.pendingTimers(), 0);
    EXPECT_EQ(snackBars->current(), nullptr);
    // The one read is SetUp's: closing without a change does not read the account again.
    EXPECT_EQ(requestsTo("GET", kMobileChangeSheetAccount).size(), 1u);
}

TEST_F(MobileChangeSheetTest, aClosedSheetsCountdownStopsAtItsNextTickWithoutCounting)
{
    sendCurrentCode();
    // A QPointer turns null when its button is deleted, so the test can tell a closed sheet that
    // still exists from one already taken down.
    QPointer<QAbstractButton> resend = button(CodeSending::kResendKey);
    EXPECT_EQ(clock.pendingTimers(), 1);
    QTest::keyClick(field(CodeSending::kCodeKey), Qt::Key_Escape);
    ASSERT_TRUE(driveUntil([&] { return sheet() == nullptr; }));
    // Closed, and not yet taken down.
    ASSERT_FALSE(resend.isNull());
    clock.advance(1s);
    // The tick finds the sheet closed and sets no further timer. The label still says 60, not 59,
    // so that tick did not count either.
    EXPECT_EQ(clock.pendingTimers(), 0);
    EXPECT_EQ(resend->text(), QStringLiteral("ارسال دوباره (60 ثانیه)"));
    EXPECT_EQ(snackBars->current(), nullptr);
}

} // namespace
} // namespace orvane

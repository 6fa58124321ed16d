// The one-time code form and its channel notice, against a scripted hub on a local server: the
// mobile field's digits, the countdown on the fake clock, the channels, the code checks and the
// sign-in that follows.

#include "features/auth/otp_login_form.h"
#include "support/sign_in_fixture.h"
#include "widgets/otp_channel_notice.h"

#include <QPushButton>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::driveUntil;
using testing::neverAnswers;
using testing::TestResponse;

// These paths are used both to script what the hub answers and to read back what the form sent. A
// check that nothing was sent proves something only while the path matches the one the form really
// posts to.
const std::string kRequestPath = "/api/auth/otp/request";
const std::string kVerifyPath = "/api/auth/otp/verify";
const QString kMobile = QStringLiteral("09123456789");

// Drives a real form through its widgets, with the hub's answers and the clock under the test's
// control. A test scripts an answer first, then types and clicks, then waits for the request or
// for the change on screen. The accessors look their widget up by key on every call, so no pointer
// is kept across a change of the form.
class OtpLoginFormTest : public testing::SignInFixture
{
protected:
    OtpLoginFormTest()
    {
        // The form already exists here, since its member initialiser runs before this body. It has
        // to be shown, because Qt counts no child of a hidden window as visible.
        form->resize(400, 700);
        form->show();
    }

    QLineEdit* mobile() { return find<QLineEdit>(*form, OtpLoginForm::kMobileKey); }
    QLineEdit* code() { return find<QLineEdit>(*form, OtpLoginForm::kCodeKey); }
    QPushButton* requestButton() { return find<QPushButton>(*form, OtpLoginForm::kRequestKey); }
    QPushButton* submitButton() { return find<QPushButton>(*form, OtpLoginForm::kSubmitKey); }
    QPushButton* resend() { return find<QPushButton>(*form, OtpLoginForm::kResendKey); }
    QLabel* errorLine() { return find<QLabel>(*form, OtpLoginForm::kErrorKey); }
    // A hidden line and a line without text both read as empty, so a test can wait for any message
    // with one isEmpty() check.
    QString shownError() { return shown(errorLine()) ? errorLine()->text() : QString(); }

    // Found by type, and null while the form holds no notice, so tests check it before use.
    OtpChannelNotice* notice() { return form->findChild<OtpChannelNotice*>(); }

    // Types the number, asks for a code and waits until the answer is shown.
    void requestCodeFor(const QString& number)
    {
        type(mobile(), number);
        click(requestButton());
        // The code field is what marks a sent code. A failed ASSERT leaves this helper only; the
        // calling test carries on with its next line.
        ASSERT_TRUE(driveUntil([&] { return shown(code()); })) << "no code was sent";
    }

    // Being a member of the derived class, the form is destroyed before the base fixture's
    // members, so it does not outlive the container it was built on.
    std::unique_ptr<OtpLoginForm> form = std::make_unique<OtpLoginForm>(*container);
};

TEST_F(OtpLoginFormTest, persianDigitsInTheMobileFieldBecomeLatinAndPassTheCheck)
{
    type(mobile(), QStringLiteral("۰۹۱۲۳۴۵۶۷۸۹"));
    EXPECT_EQ(mobile()->text(), kMobile);
    // Enter in the number field asks for the code, with no click on the button.
    pressEnter(mobile());
    awaitRequests(kRequestPath, 1);
    const Json body = testing::bodyOf(requestsTo(kRequestPath)[0]);
    // A missing key reads as the empty default and so fails the comparison.
    EXPECT_EQ(body.value("mobile", ""), kMobile.toStdString());
    EXPECT_FALSE(body.contains("channel")) << "a first request does not force SMS";
}

TEST_F(OtpLoginFormTest, aNumberOutOfFormatIsRefusedWithoutAsking)
{
    type(mobile(), QStringLiteral("0912"));
    click(requestButton());
    EXPECT_EQ(shownError(), QStringLiteral("فرمت شماره موبایل صحیح نیست"));
    // The number is the total for the path, so 0 shows that the form refused by itself and the hub
    // was never asked.
    expectNoMoreRequests(kRequestPath, 0);
    EXPECT_FALSE(shown(code()));
}

TEST_F(OtpLoginFormTest, aSentCodeLocksTheNumberAndShowsTheCodeFieldAndSubmitButton)
{
    // The state before the request is checked as well, so the changes below can be put down to the
    // sent code.
    EXPECT_TRUE(shown(requestButton()));
    EXPECT_FALSE(shown(code()));
    EXPECT_FALSE(shown(resend()));
    requestCodeFor(kMobile);
    // The number is sent again with the code, so it must stay the one the code went to.
    EXPECT_FALSE(mobile()->isEnabled());
    EXPECT_TRUE(shown(submitButton()));
    EXPECT_FALSE(shown(requestButton()));
    EXPECT_TRUE(shown(resend()));
}

TEST_F(OtpLoginFormTest, withoutResendAfterTheButtonCountsDownFromSixty)
{
    // The answer has no resend_after, so the 60 seconds below are the form's own default.
    hub->answer(kRequestPath, {200, R"({"channel":"sms"})"});
    requestCodeFor(kMobile);
    EXPECT_EQ(resend()->text(),
              QStringLiteral("ارسال دوباره‌ی کد تا 60 ثانیه‌ی دیگر"));
    EXPECT_FALSE(resend()->isEnabled());

    // Only the fake clock moves the label: 60 - 1 = 59, then 59 - 58 = 1, and the last second
    // brings it to 0, where the button opens. The step at 1 guards against opening a second early.
    clock.advance(1s);
    EXPECT_EQ(resend()->text(),
              QStringLiteral("ارسال دوباره‌ی کد تا 59 ثانیه‌ی دیگر"));
    clock.advance(58s);
    EXPECT_EQ(resend()->text(),
              QStringLiteral("ارسال دوباره‌ی کد تا 1 ثانیه‌ی دیگر"));
    EXPECT_FALSE(resend()->isEnabled());
    clock.advance(1s);
    EXPECT_EQ(resend()->text(), QStringLiteral("ارسال دوباره‌ی کد"));
    EXPECT_TRUE(resend()->isEnabled());
    EXPECT_EQ(clock.pendingTimers(), 0) << "the countdown stops at zero";

    click(resend());
    awaitRequests(kRequestPath, 2);
    // Index 1 is the resend. Like the first request it names no channel, unlike the one made by
    // the SMS button.
    EXPECT_FALSE(testing::bodyOf(requestsTo(kRequestPath)[1]).contains("channel"));
    ASSERT_TRUE(driveUntil([&] { return !resend()->isEnabled(); })) << "a new countdown runs";
}

TEST_F(OtpLoginFormTest, aResendDelayOfZeroLeavesTheButtonReadyAtOnce)
{
    // A zero that is present must not be taken for a missing value: missing means 60 seconds, 0
    // means no countdown at all.
    hub->answer(kRequestPath, {200, R"({"channel":"sms","resend_after":0})"});
    requestCodeFor(kMobile);
    EXPECT_EQ(resend()->text(), QStringLiteral("ارسال دوباره‌ی کد"));
    EXPECT_TRUE(resend()->isEnabled());
}

TEST_F(OtpLoginFormTest, smsInsteadOfBaleAsksAgainWithSmsWhileTheCountdownRuns)
{
    requestCodeFor(kMobile);
    ASSERT_NE(notice(), nullptr);
    EXPECT_EQ(notice()->objectName(), QStringLiteral("otp-channel-bale"));
    auto* useSms = find<QPushButton>(*form, kOtpUseSmsKey);
    ASSERT_TRUE(shown(useSms));
    EXPECT_FALSE(resend()->isEnabled()) << "the countdown runs";

    // Scripted after the first request, so it applies to the second alone. 90 differs from the
    // default 60, which lets the label below tell a restarted countdown from the old one.
    hub->answer(kRequestPath, {200, R"({"channel":"sms","resend_after":90})"});
    click(useSms);
    awaitRequests(kRequestPath, 2);
    EXPECT_EQ(testing::bodyOf(requestsTo(kRequestPath)[1]).value("channel", ""), "sms");
    // The notice is looked up on each pass and checked for null, so the wait also holds while one
    // notice gives way to another.
    ASSERT_TRUE(driveUntil(
        [&] { return notice() && notice()->objectName() == QStringLiteral("otp-channel-sms"); }));
    EXPECT_EQ(resend()->text(),
              QStringLiteral("ارسال دوباره‌ی کد تا 90 ثانیه‌ی دیگر"))
        << "the new answer restarts the countdown";
}

TEST_F(OtpLoginFormTest, whileACodeRequestRunsTheRowIsASpinnerAndTheSmsButtonIsOff)
{
    requestCodeFor(kMobile);
    // Leaving the second request unanswered holds the form in its busy state for as long as the
    // checks need.
    hub->answer(kRequestPath, neverAnswers());
    // Runs the countdown out; until then the resend button is disabled and a click would do
    // nothing.
    clock.advance(60s);
    click(resend());
    awaitRequests(kRequestPath, 2);
    EXPECT_FALSE(shown(submitButton()));
    EXPECT_FALSE(resend()->isEnabled());
    EXPECT_FALSE(find<QPushButton>(*form, kOtpUseSmsKey)->isEnabled());
}

TEST_F(OtpLoginFormTest, aRefusedRequestShowsTheServerMessageAndLeavesTheCodeUnsent)
{
    // The body carries both a general message, "x", and an error for the mobile field. The text
    // expected below shows that the field's error wins.
    hub->answer(kRequestPath,
                {422, R"({"message":"x","errors":{"mobile":["این شماره ثبت نشده است."]}})"});
    type(mobile(), kMobile);
    click(requestButton());
    ASSERT_TRUE(driveUntil([&] { return !shownError().isEmpty(); }));
    EXPECT_EQ(shownError(), QStringLiteral("این شماره ثبت نشده است."));
    EXPECT_TRUE(mobile()->isEnabled()) << "the number can be corrected";
    EXPECT_FALSE(shown(code()));
    EXPECT_TRUE(shown(requestButton()));
    EXPECT_TRUE(requestButton()->isEnabled());
}

TEST_F(OtpLoginFormTest, theCodeFieldTakesFiveLatinDigitsOnly)
{
    requestCodeFor(kMobile);
    // The Persian 1 and the Arabic 3 turn Latin, "a" and "-" are dropped, and 6 is cut off as the
    // sixth digit, which leaves 12345.
    type(code(), QStringLiteral("۱2a٣45-6"));
    EXPECT_EQ(code()->text(), QStringLiteral("12345"));
}

TEST_F(OtpLoginFormTest, aFourDigitCodeIsRefusedAndNothingIsSent)
{
    requestCodeFor(kMobile);
    type(code(), QStringLiteral("1234"));
    pressEnter(code());
    EXPECT_EQ(shownError(), QStringLiteral("کد تأیید 5 رقم است"));
    expectNoMoreRequests(kVerifyPath, 0);
}

TEST_F(OtpLoginFormTest, aFiveDigitCodeSignsInOnceHoweverOftenItIsSubmitted)
{
    // With the token request left open, sign-in stops halfway, so the session stays in
    // AuthAuthenticating while the repeated submits are checked.
    hub->answer("/oauth/token", neverAnswers());
    requestCodeFor(kMobile);
    type(code(), QStringLiteral("12345"));
    pressEnter(code());
    pressEnter(code());
    // The row may already be busy, so click() is called on the button itself, which does not need
    // it to be visible.
    submitButton()->click();
    awaitRequests(kVerifyPath, 1);
    const Json body = testing::bodyOf(requestsTo(kVerifyPath)[0]);
    EXPECT_EQ(body.value("mobile", ""), kMobile.toStdString());
    EXPECT_EQ(body.value("code", ""), "12345");
    EXPECT_TRUE(std::holds_alternative<AuthAuthenticating>(session()));
    EXPECT_FALSE(shown(submitButton())) << "the row is busy while signing in";
    expectNoMoreRequests(kVerifyPath, 1);
}

TEST_F(OtpLoginFormTest, aFiveDigitCodeSignsIn)
{
    requestCodeFor(kMobile);
    type(code(), QStringLiteral("12345"));
    click(submitButton());
    ASSERT_TRUE(driveUntil([&] { return std::holds_alternative<AuthAuthenticated>(session()); }));
    const auto tokens = requestsTo("/oauth/token");
    ASSERT_EQ(tokens.size(), 1u);
    // Signing in takes two steps: the verify answer yields a ticket, and that ticket, not the
    // typed code, is sent as the password to the token endpoint.
    EXPECT_EQ(testing::bodyOf(tokens[0]).value("password", ""), testing::ScriptedHub::kOtpTicket);
}

TEST_F(OtpLoginFormTest, aRefusedCodeShowsTheSessionMessageAndGivesTheButtonBack)
{
    hub->answer(kVerifyPath, {422, R"({"message":"کد وارد شده نادرست است."})"});
    requestCodeFor(kMobile);
    type(code(), QStringLiteral("12345"));
    click(submitButton());
    // The refusal reaches the form through the session state, so the test waits for that state
    // before reading the message.
    ASSERT_TRUE(driveUntil([&] { return std::holds_alternative<AuthError>(session()); }));
    EXPECT_EQ(shownError(), QStringLiteral("کد وارد شده نادرست است."));
    EXPECT_TRUE(shown(submitButton()));

    // The form's own message comes first.
    code()->clear();
    // One digit fails the form's length check, so the text has to change although the session
    // already ended in an error of its own.
    type(code(), QStringLiteral("1"));
    click(submitButton());
    EXPECT_EQ(shownError(), QStringLiteral("کد تأیید 5 رقم است"));
}

// One answer of the hub and the notice it must lead to.
struct ChannelCase
{
    // Becomes the suffix of the test's name, so it must be unique and made of characters
    // googletest accepts there.
    const char* name;
    const char* answer;
    // The object name expected on the notice, which tells the kinds of notice apart.
    QString key;
    QString title;
    QString text;
    bool offersSms;
};

class ChannelNotice : public OtpLoginFormTest, public ::testing::WithParamInterface<ChannelCase>
{
};

TEST_P(ChannelNotice, tellsWhereTheCodeWent)
{
    const ChannelCase& c = GetParam();
    hub->answer(kRequestPath, {200, c.answer});
    requestCodeFor(kMobile);
    ASSERT_NE(notice(), nullptr);
    EXPECT_TRUE(shown(notice()));
    EXPECT_EQ(notice()->objectName(), c.key);
    // The title is also the accessible name, so a screen reader announces what the eye reads.
    EXPECT_EQ(notice()->accessibleName(), c.title);
    EXPECT_EQ(notice()->findChild<QLabel*>(QStringLiteral("otp-channel-title"))->text(), c.title);
    EXPECT_EQ(notice()->findChild<QLabel*>(QStringLiteral("otp-channel-text"))->text(), c.text);
    // findChild gives null when there is no such button, and that has to count as not shown.
    EXPECT_EQ(shown(form->findChild<QPushButton*>(kOtpUseSmsKey)), c.offersSms);
}

// An unfamiliar channel and a missing one share the neutral notice, which names both possible
// routes and offers no SMS button.
INSTANTIATE_TEST_SUITE_P(
    Channels, ChannelNotice,
    ::testing::Values(
        ChannelCase{
            "bale", R"({"channel":"bale"})", QStringLiteral("otp-channel-bale"),
            QStringLiteral("کد تأیید در «بله» برای شما ارسال شد"),
            QStringLiteral(
                "برنامه‌ی بله را باز کنید و پیام اوروان را ببینید. "
                "پیامکی "
                "برای شما نرفته است."),
            true},
        ChannelCase{"sms", R"({"channel":"sms"})", QStringLiteral("otp-channel-sms"),
                    QStringLiteral("کد تأیید با «پیامک» برای شما ارسال شد"),
                    QStringLiteral("این شماره در بله پیدا نشد، برای همین پیامک فرستادیم. "
                                   "پیامک‌های گوشی را ببینید."),
                    false},
        ChannelCase{"unnamed", R"({"channel":"telegram"})", QStringLiteral("otp-channel-unknown"),
                    QStringLiteral("کد تأیید ارسال شد"),
                    QStringLiteral("کد در بله یا پیامک برای شما فرستاده شد."), false},
        ChannelCase{"missing", R"({})", QStringLiteral("otp-channel-unknown"),
                    QStringLiteral("کد تأیید ارسال شد"),
                    QStringLiteral("کد در بله یا پیامک برای شما فرستاده شد."), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OtpChannelNoticeWidget, showsADetailLeftToRightAndTheBaleLogoFromTheBundle)
{
    // Declared before the notice, whose callback holds a reference to it.
    int smsRequests = 0;
    OtpChannelNotice notice(
        OtpChannel::bale, QStringLiteral("0912***6789"), [&] { ++smsRequests; }, false,
        QStringLiteral(ORVANE_SOURCE_DIR "/assets/images/bale_logo.png"));
    auto* detail = notice.findChild<QLabel*>(QStringLiteral("otp-channel-detail"));
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->text(), QStringLiteral("0912***6789"));
    // In right-to-left order the stars would split the number and swap its halves, giving
    // 6789***0912.
    EXPECT_EQ(detail->layoutDirection(), Qt::LeftToRight);

    const auto pictures = notice.findChildren<QLabel*>();
    // The logo is picked out among the labels by its accessible name; a null pixmap would mean
    // that the image file did not load.
    const auto logo = std::find_if(pictures.begin(), pictures.end(), [](QLabel* label) {
        return label->accessibleName() == QStringLiteral("بله");
    });
    ASSERT_NE(logo, pictures.end());
    EXPECT_FALSE((*logo)->pixmap().isNull());

    auto* useSms = notice.findChild<QPushButton*>(kOtpUseSmsKey);
    useSms->click();
    EXPECT_EQ(smsRequests, 1);
    notice.setBusy(true);
    EXPECT_FALSE(useSms->isEnabled());
}

} // namespace
} // namespace orvane

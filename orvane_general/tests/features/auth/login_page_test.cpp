// The sign-in screen's password form, mode switch, QR entry and brand image, against a scripted
// hub on a local server.

#include "auth/auth_controller.h"
#include "features/account/code_sending.h"
#include "features/auth/login_page.h"
#include "features/auth/otp_login_form.h"
#include "features/handoff/qr_login_claim_page.h"
#include "support/sign_in_fixture.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/theme_application.h"

#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::driveUntil;
using testing::neverAnswers;

// The tests count requests to this path to tell whether a sign-in was really sent.
const std::string kTokenPath = "/oauth/token";

class LoginPageTest : public testing::SignInFixture
{
protected:
    LoginPageTest()
    {
        page->resize(400, 900);
        page->show();
    }

    // These accessors search the page on each call and keep no pointer, which matters because
    // switching modes destroys and rebuilds the code form.
    QLineEdit* mobile() { return find<QLineEdit>(*page, LoginPage::kMobileKey); }
    QLineEdit* password() { return find<QLineEdit>(*page, LoginPage::kPasswordKey); }
    QLabel* mobileError() { return find<QLabel>(*page, LoginPage::kMobileErrorKey); }
    QLabel* passwordError() { return find<QLabel>(*page, LoginPage::kPasswordErrorKey); }
    QPushButton* submitButton() { return find<QPushButton>(*page, LoginPage::kSubmitKey); }
    QLabel* errorLine() { return find<QLabel>(*page, LoginPage::kErrorKey); }
    QPushButton* toggle() { return find<QPushButton>(*page, LoginPage::kToggleKey); }

    // A hidden label reads as a null string even if it still holds text. That equals the empty
    // `error` of a valid case, so one comparison covers both outcomes.
    static QString shownText(QLabel* label) { return shown(label) ? label->text() : QString(); }

    // Initialised after the SignInFixture base, which provides the container, and before the
    // constructor's body, which resizes and shows the page.
    std::unique_ptr<LoginPage> page = std::make_unique<LoginPage>(*container);
};

// An empty `error` means that the text is accepted and the sign-in is sent.
struct MobileCase
{
    const char* name;
    QString typed;
    QString error;
};

class MobileCheck : public LoginPageTest, public ::testing::WithParamInterface<MobileCase>
{
};

// Each field is checked from the user's first change on, the text as typed.
TEST_P(MobileCheck, showsItsMessageUnderTheFieldAndSendsNothingWhenItFails)
{
    const MobileCase& c = GetParam();
    // Typing an empty text would change nothing and the field would stay unchecked. The empty case
    // therefore types "0" and deletes it, which leaves the field empty but changed.
    type(mobile(), c.typed.isEmpty() ? QStringLiteral("0") : c.typed);
    if (c.typed.isEmpty())
        QTest::keyClick(mobile(), Qt::Key_Backspace);
    EXPECT_EQ(shownText(mobileError()), c.error);
    EXPECT_EQ(mobile()->property("orvaneError").toBool(), !c.error.isEmpty());

    // The password is filled in each case, so the mobile number alone decides whether Enter sends
    // the request.
    type(password(), QStringLiteral("pw"));
    pressEnter(password());
    if (c.error.isEmpty()) {
        awaitRequests(kTokenPath, 1);
        EXPECT_EQ(testing::bodyOf(requestsTo(kTokenPath)[0]).value("username", ""),
                  c.typed.toStdString());
    } else {
        expectNoMoreRequests(kTokenPath, 0);
    }
}

// The valid number has eleven digits and starts with 09. The others each break one thing: ten
// digits, a first digit of 1, Persian digits, or a trailing space that is not trimmed away. The
// last argument turns `name` into the test's name, which GoogleTest wants unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    PasswordForm, MobileCheck,
    ::testing::Values(MobileCase{"empty", {}, QStringLiteral("شماره موبایل را وارد کنید")},
                      MobileCase{"tooShort", QStringLiteral("0912345678"),
                                 QStringLiteral("فرمت شماره موبایل صحیح نیست")},
                      MobileCase{"notStartingWith09", QStringLiteral("19123456789"),
                                 QStringLiteral("فرمت شماره موبایل صحیح نیست")},
                      MobileCase{"persianDigits", QStringLiteral("۰۹۱۲۳۴۵۶۷۸۹"),
                                 QStringLiteral("فرمت شماره موبایل صحیح نیست")},
                      MobileCase{"notTrimmed", QStringLiteral("09123456789 "),
                                 QStringLiteral("فرمت شماره موبایل صحیح نیست")},
                      MobileCase{"valid", QStringLiteral("09123456789"), {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoginPageTest, untouchedFieldsStayQuietUntilASubmitChecksThemAll)
{
    EXPECT_FALSE(shown(mobileError()));
    EXPECT_FALSE(shown(passwordError()));

    // Neither field has been changed yet, so it is the submit that brings up both messages, and no
    // request goes out.
    click(submitButton());
    EXPECT_EQ(shownText(mobileError()), QStringLiteral("شماره موبایل را وارد کنید"));
    EXPECT_EQ(shownText(passwordError()), QStringLiteral("رمز عبور را وارد کنید"));
    expectNoMoreRequests(kTokenPath, 0);

    // From then on each field follows its text.
    type(password(), QStringLiteral("x"));
    EXPECT_FALSE(shown(passwordError()));
}

TEST_F(LoginPageTest, enterInTheMobileFieldMovesOnAndInThePasswordFieldSignsIn)
{
    // A widget has the keyboard focus just while its window is the active one, so hasFocus() means
    // nothing before this wait is over.
    QApplication::setActiveWindow(page.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    type(mobile(), QStringLiteral("09123456789"));
    pressEnter(mobile());
    EXPECT_TRUE(password()->hasFocus());
    // Enter in the mobile field must move the focus without also submitting the form.
    expectNoMoreRequests(kTokenPath, 0);

    type(password(), QStringLiteral("pw"));
    pressEnter(password());
    awaitRequests(kTokenPath, 1);
    const Json body = testing::bodyOf(requestsTo(kTokenPath)[0]);
    EXPECT_EQ(body.value("password", ""), "pw");
    ASSERT_TRUE(driveUntil([&] { return std::holds_alternative<AuthAuthenticated>(session()); }));
}

TEST_F(LoginPageTest, whileSigningInTheButtonIsASpinnerAndASecondSubmitSendsNothing)
{
    // Set before the click, so the request stays open and the page stays in its busy state for as
    // long as the test looks at it.
    hub->answer(kTokenPath, neverAnswers());
    type(mobile(), QStringLiteral("09123456789"));
    type(password(), QStringLiteral("pw"));
    click(submitButton());
    awaitRequests(kTokenPath, 1);

    EXPECT_TRUE(std::holds_alternative<AuthAuthenticating>(session()));
    EXPECT_FALSE(shown(submitButton())) << "a server that never answers keeps the row busy";
    pressEnter(password());
    // Called on the button directly, because it is hidden now and a user's click could not reach
    // it. Both this and Enter have to be ignored, which keeps the count at 1.
    submitButton()->click();
    expectNoMoreRequests(kTokenPath, 1);
    EXPECT_FALSE(shown(submitButton()));
}

TEST_F(LoginPageTest, aRefusedSignInShowsTheSessionMessageAndGivesTheButtonBack)
{
    type(mobile(), QStringLiteral("09123456789"));
    type(password(), QStringLiteral("wrong"));
    click(submitButton());
    // The message appears after the hub's reply, so it is awaited; the button has to be back and
    // enabled by then.
    ASSERT_TRUE(driveUntil([&] { return shown(errorLine()); }));
    EXPECT_EQ(errorLine()->text(), QStringLiteral("شماره موبایل یا رمز عبور اشتباه است."));
    EXPECT_TRUE(shown(submitButton()));
    EXPECT_TRUE(submitButton()->isEnabled());

    // Trying again sends again.
    click(submitButton());
    // The count includes the refused attempt, so 2 means that one more request was sent.
    awaitRequests(kTokenPath, 2);
}

TEST_F(LoginPageTest, theModeSwitchShowsTheCodeFormAndLeavingItDiscardsItsState)
{
    EXPECT_EQ(toggle()->text(), QStringLiteral("ورود با کد تأیید (بله یا پیامک)"));
    click(toggle());
    EXPECT_TRUE(page->isCodeMode());
    EXPECT_EQ(toggle()->text(), QStringLiteral("ورود با رمز عبور"));
    EXPECT_FALSE(shown(mobile()));
    auto* codeMobile = find<QLineEdit>(*page, OtpLoginForm::kMobileKey);
    ASSERT_TRUE(shown(codeMobile));

    type(codeMobile, QStringLiteral("09123456789"));
    pressEnter(codeMobile);
    // The code's countdown is the one timer on the fake clock, so a count of 1 shows that it runs
    // and 0, further down, that it has stopped.
    ASSERT_TRUE(driveUntil([&] { return clock.pendingTimers() == 1; })) << "the countdown runs";

    click(toggle());
    EXPECT_FALSE(page->isCodeMode());
    EXPECT_TRUE(shown(mobile()));
    // The form is destroyed and not just hidden; that is what discards the number, the code step
    // and the countdown.
    EXPECT_EQ(page->findChild<QLineEdit*>(OtpLoginForm::kMobileKey), nullptr);
    EXPECT_EQ(clock.pendingTimers(), 0) << "the countdown went with the form";

    click(toggle());
    // Looked up again, because the earlier pointer belonged to the form that was destroyed.
    codeMobile = find<QLineEdit>(*page, OtpLoginForm::kMobileKey);
    ASSERT_NE(codeMobile, nullptr);
    EXPECT_TRUE(codeMobile->text().isEmpty()) << "coming back starts afresh";
    EXPECT_TRUE(codeMobile->isEnabled());
    EXPECT_FALSE(shown(page->findChild<QLineEdit*>(OtpLoginForm::kCodeKey)));
}

TEST_F(LoginPageTest, theFocusStartsInTheFirstFieldOfEachMode)
{
    QApplication::setActiveWindow(page.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    // The page puts the focus here by itself; nothing has been clicked or typed yet.
    EXPECT_TRUE(mobile()->hasFocus());

    click(toggle());
    auto* codeMobile = find<QLineEdit>(*page, OtpLoginForm::kMobileKey);
    ASSERT_NE(codeMobile, nullptr);
    EXPECT_TRUE(codeMobile->hasFocus());

    click(toggle());
    EXPECT_TRUE(mobile()->hasFocus());
}

// Digits stay where they were typed: the mobile field runs left to right in the Persian page,
// as the code form's does.
TEST_F(LoginPageTest, theMobileDigitsRunFromTheLeftEdge)
{
    QApplication::setActiveWindow(page.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    // The horizontal middle of the text cursor, in the field's own coordinates, so it can be
    // compared with the field's width.
    const auto cursorX = [](QLineEdit* field) {
        return field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    };
    // After "0" the cursor has to be in the left half, and after "0912" further to the right. In a
    // field running from the right edge one digit would leave it in the right half.
    const auto expectLeftToRight = [&cursorX](QLineEdit* field) {
        ASSERT_NE(field, nullptr);
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("0"));
        const int afterOne = cursorX(field);
        QTest::keyClicks(field, QStringLiteral("912"));
        EXPECT_LT(afterOne, field->width() / 2) << field->objectName().toStdString();
        EXPECT_GT(cursorX(field), afterOne) << field->objectName().toStdString();
    };
    expectLeftToRight(mobile());
    click(toggle());
    expectLeftToRight(find<QLineEdit>(*page, OtpLoginForm::kMobileKey));
}

TEST_F(LoginPageTest, everyPasswordFieldHasTheSameMask)
{
    // Stands for a password field outside this page, set up by the shared helper, so the two masks
    // are compared and not just this one checked.
    QLineEdit sheetPassword;
    makePasswordField(&sheetPassword);
    const auto mask = [](QLineEdit* field) {
        // A style sheet takes effect when the widget is polished, so asking for the mask character
        // earlier could give the plain style's one.
        field->ensurePolished();
        return field->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, field);
    };
    EXPECT_EQ(mask(password()), mask(&sheetPassword));
    EXPECT_EQ(mask(password()), 0x2022) << "hidden behind •";
}

TEST_F(LoginPageTest, theQrPageCoversTheSignInContentUntilItsBackButton)
{
    auto* qr = find<QPushButton>(*page, LoginPage::kQrKey);
    ASSERT_TRUE(shown(qr));
    EXPECT_EQ(qr->text(), QStringLiteral("ورود با QR از دستگاه دیگر"));
    click(qr);
    // A QPointer turns null when its widget is deleted, which lets the end of the test check for
    // that without touching freed memory.
    QPointer<QrLoginClaimPage> claim = qobject_cast<QrLoginClaimPage*>(page->claimPage());
    ASSERT_TRUE(shown(claim));
    EXPECT_FALSE(shown(mobile()));

    type(find<QLineEdit>(*claim, QrLoginClaimPage::kCodeKey), QStringLiteral("ABC123"));
    click(find<QPushButton>(*claim, QrLoginClaimPage::kSubmitKey));
    // One pending timer on the fake clock means that the claim page waits to ask again. It has to
    // be running here for the 0 after the back button to prove something.
    ASSERT_TRUE(driveUntil([&] { return clock.pendingTimers() == 1; })) << "polling started";

    auto* back = find<QToolButton>(*claim, OrvaneSubPageAppBar::kBackObjectName);
    ASSERT_TRUE(shown(back));
    click(back);
    EXPECT_TRUE(shown(mobile()));
    EXPECT_EQ(page->claimPage(), nullptr);
    EXPECT_EQ(clock.pendingTimers(), 0) << "closing the page stops its polling at once";
    // deleteLater() posts an event that plain event processing can leave waiting, so it is
    // delivered here by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(claim.isNull());
}

struct PlatformCase
{
    const char* name;
    AppPlatform platform;
    bool offered;
};

// Based on SignInFixture and not on LoginPageTest, whose page would already have been built with
// the default platform.
class QrEntry : public testing::SignInFixture, public ::testing::WithParamInterface<PlatformCase>
{
};

TEST_P(QrEntry, isOfferedOnTheDesktopAndMobilePlatforms)
{
    // The platform is overridden in a new container before the page is built on it. The page is
    // local to the test, so it goes before the container does.
    container = makeContainer({currentAppPlatformProvider.overrideWithValue(GetParam().platform)});
    LoginPage page(*container);
    page.show();
    EXPECT_EQ(shown(page.findChild<QPushButton*>(LoginPage::kQrKey)), GetParam().offered);
}

INSTANTIATE_TEST_SUITE_P(Platforms, QrEntry,
                         ::testing::Values(PlatformCase{"windows", AppPlatform::windows, true},
                                           PlatformCase{"android", AppPlatform::android, true},
                                           PlatformCase{"ios", AppPlatform::ios, true},
                                           PlatformCase{"web", AppPlatform::web, false},
                                           PlatformCase{"other", AppPlatform::other, false}),
                         [](const auto& info) { return std::string(info.param.name); });

class BrandImage : public testing::SignInFixture
{
protected:
    ~BrandImage() override
    {
        // Later tests read the light theme as the current one, as the program starts.
        applyOrvaneTheme(*qApp, buildOrvaneTheme(orvaneLightColorScheme()));
        qApp->setStyleSheet(QString());
        QApplication::setPalette(QPalette());
    }

    static QImage brandOf(LoginPage& page)
    {
        // Taken from the label on each call, so the same page can be read before and after the
        // theme changes.
        return page.findChild<QLabel*>(LoginPage::kBrandKey)->pixmap().toImage();
    }
};

TEST_F(BrandImage, isTheLightLockUpOrTheMonoOneInTheDarkTheme56High)
{
    LoginPage page(*container);
    const QImage light = brandOf(page);
    ASSERT_FALSE(light.isNull()) << "the lock-up loads from the asset bundle";
    // The pixmap is measured in device pixels: a height of 56 gives 56 rows at a ratio of 1 and 84
    // at 1.5.
    EXPECT_EQ(light.height(), qRound(LoginPage::kBrandHeight * page.devicePixelRatioF()));

    // The page stays open while the theme changes, so it has to swap its image itself and not just
    // pick the right one when built.
    applyOrvaneTheme(*qApp, buildOrvaneTheme(orvaneDarkColorScheme()));
    testing::processEvents();
    const QImage dark = brandOf(page);
    ASSERT_FALSE(dark.isNull());
    EXPECT_NE(dark, light) << "the dark theme shows the mono lock-up";

    const QImage mono(
        QStringLiteral(ORVANE_SOURCE_DIR "/assets/brand/horizontal-lockup-mono-512.png"));
    // QImage compares pixels, so the expected image is made the same way: scaled smoothly to the
    // same height and converted to the same format. A different scaling mode would give slightly
    // different pixels and fail.
    EXPECT_EQ(dark, mono.scaledToHeight(dark.height(), Qt::SmoothTransformation)
                        .convertToFormat(dark.format()));
}

} // namespace
} // namespace orvane

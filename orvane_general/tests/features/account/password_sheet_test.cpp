// The password change, opened from the account view: the code, the checks in their order, the
// change as typed, and the server's refusal.

#include "account_fixture.h"

#include "features/account/password_sheet.h"

#include <QStyle>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::driveUntil;
using testing::typeText;

// Drives the password sheet of the account view through clicks, keys and typed text, then checks
// what it shows and which requests the server got. The fixture opens the sheet before each test.
// Tests that fill in a password call sendCode() first, because the code and password fields are
// hidden until a code is sent, and then fillAndSave(), which also submits. Outcomes are read from
// the sheet's error text, from the snack bar, or from the bodies and counts of requests to the
// paths below.
const std::string kPasswordSheetAccount = "/api/account";
const std::string kRequest = "/api/account/password/request";
const std::string kChange = "/api/account/password";
const QString kChanged =
    QStringLiteral("رمز عبور تغییر کرد. "
                   "دستگاه‌های دیگر از حساب خارج شدند.");

class PasswordSheetTest : public testing::AccountFixture
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test's body, so no test runs against a
    // sheet that did not open.
    void SetUp() override
    {
        openLoaded();
        click(AccountView::kChangePasswordKey);
        ASSERT_TRUE(driveUntil([&] { return sheet() != nullptr; }));
    }

    // Local checks and the server's refusal are both read through this one label; an empty string
    // means that no message is shown.
    QString error() const { return shownText(CodeSending::kErrorKey); }

    // Returns once the code field is on screen, so callers can type at once. It has to return
    // void, since ASSERT_TRUE returns from the function it stands in.
    void sendCode()
    {
        click(PasswordSheet::kRequestKey);
        ASSERT_TRUE(driveUntil([&] { return shown(field(CodeSending::kCodeKey)); }));
    }
    // Types the three fields, moving on with Enter, and presses Enter in the last one.
    void fillAndSave(const QString& code, const QString& password, const QString& confirmation)
    {
        type(CodeSending::kCodeKey, code);
        pressEnter(CodeSending::kCodeKey);
        // The typing helpers are handed their field, so this focus check is what proves that Enter
        // moved on.
        ASSERT_TRUE(field(PasswordSheet::kNewPasswordKey)->hasFocus());
        typeText(field(PasswordSheet::kNewPasswordKey), password);
        pressEnter(PasswordSheet::kNewPasswordKey);
        ASSERT_TRUE(field(PasswordSheet::kConfirmationKey)->hasFocus());
        typeText(field(PasswordSheet::kConfirmationKey), confirmation);
        // This Enter submits the form, so callers must not press the save button as well.
        pressEnter(PasswordSheet::kConfirmationKey);
    }
};

TEST_F(PasswordSheetTest, theNewPasswordFieldsShowOnceACodeIsSent)
{
    EXPECT_EQ(button(PasswordSheet::kRequestKey)->text(), QStringLiteral("ارسال کد"));
    EXPECT_FALSE(shown(field(PasswordSheet::kNewPasswordKey)));
    EXPECT_FALSE(shown(field(CodeSending::kCodeKey)));

    sendCode();
    // The request for a code carries an empty object, with nothing of the account in it.
    EXPECT_EQ(lastBody("POST", kRequest), Json::object());
    EXPECT_TRUE(field(CodeSending::kCodeKey)->hasFocus());
    EXPECT_EQ(button(PasswordSheet::kSaveKey)->text(),
              QStringLiteral("ذخیره‌ی رمز عبور"));
    for (const QString& key : {PasswordSheet::kNewPasswordKey, PasswordSheet::kConfirmationKey}) {
        QLineEdit* secret = field(key);
        EXPECT_TRUE(shown(secret));
        EXPECT_EQ(secret->echoMode(), QLineEdit::Password);
        // The style is asked with the field itself as the widget, so a rule that applies to this
        // field alone is counted too. 0x2022 is the code point of the bullet.
        EXPECT_EQ(
            secret->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, secret),
            0x2022)
            << "hidden behind •";
        // The password fields run left to right although the sheet around them is laid out right
        // to left.
        EXPECT_EQ(secret->layoutDirection(), Qt::LeftToRight);
    }
}

// The sheet's one action, to send the code and then to save, is a button of its text's width at
// the sheet's start, not a pill across the sheet.
TEST_F(PasswordSheetTest, itsActionKeepsItsTextsWidthAtTheStart)
{
    // The order matters: the request button is measured before any code is sent, and the save
    // button only after sendCode() in the second round.
    for (const QString& key : {PasswordSheet::kRequestKey, PasswordSheet::kSaveKey}) {
        SCOPED_TRACE(key.toStdString());
        if (key == PasswordSheet::kSaveKey)
            sendCode();
        // Lets the layout settle, as widths and positions are read right after this.
        testing::processEvents(5);
        QAbstractButton* action = button(key);
        ASSERT_NE(action, nullptr);
        QWidget* column = action->parentWidget();
        EXPECT_EQ(action->width(), action->sizeHint().width());
        EXPECT_LT(action->width(), column->width() / 2);
        // Right to left, the start is the right.
        const QPoint end = action->mapTo(column, QPoint(action->width(), 0));
        // The button's right edge must lie within 60 pixels of the column's: in a column 400 wide,
        // it has to be past 340.
        EXPECT_GT(end.x(), column->width() - 60);
    }
}

struct SaveCase
{
    // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    QString code;
    QString password;
    QString confirmation;
    QString error; // empty: the change is sent
};

// Joining the fixture with the parameter interface gives every case a fresh sheet, opened by the
// same SetUp.
class PasswordChecks : public PasswordSheetTest, public ::testing::WithParamInterface<SaveCase>
{
};

TEST_P(PasswordChecks, theFirstFailingCheckSpeaksAndNothingIsSent)
{
    const SaveCase& c = GetParam();
    sendCode();
    fillAndSave(c.code, c.password, c.confirmation);
    // Cases without an error take this branch and leave early; the zero-request check at the end
    // is for the refused ones.
    if (c.error.isEmpty()) {
        awaitRequests("PUT", kChange, 1);
        // The code is compared with a fixed "12345", so an accepted case has to use those digits.
        // The Persian case types ۱۲۳۴۵ and must arrive as 12345, while the Persian digit inside
        // its password must arrive unchanged.
        EXPECT_EQ(lastBody("PUT", kChange),
                  Json({{"code", "12345"},
                        {"password", c.password.toStdString()},
                        {"password_confirmation", c.confirmation.toStdString()}}));
        return;
    }
    EXPECT_EQ(error(), c.error);
    expectNoMoreRequests("PUT", kChange, 0);
}

// The first case breaks three rules at once, with four digits, five characters and a different
// confirmation, and must get the message about the code. The mismatch differs only in the case of
// its last letter.
INSTANTIATE_TEST_SUITE_P(
    Checks, PasswordChecks,
    ::testing::Values(SaveCase{"shortCodeComesFirst", QStringLiteral("1234"),
                               QStringLiteral("short"), QStringLiteral("other"),
                               QStringLiteral("کد تأیید ۵ رقم است")},
                      SaveCase{"sevenCharactersEvenWhenMatching", QStringLiteral("12345"),
                               QStringLiteral("abcdefg"), QStringLiteral("abcdefg"),
                               QStringLiteral("رمز عبور باید حداقل ۸ کاراکتر باشد.")},
                      SaveCase{"mismatch", QStringLiteral("12345"), QStringLiteral("abcdefgh"),
                               QStringLiteral("abcdefgH"),
                               QStringLiteral("تکرار رمز عبور مطابقت ندارد.")},
                      // A trailing space counts toward the eight and is sent as typed.
                      SaveCase{"trailingSpaceCounts", QStringLiteral("12345"),
                               QStringLiteral("abcdefg "), QStringLiteral("abcdefg "), QString()},
                      SaveCase{"persianCode", QStringLiteral("۱۲۳۴۵"), QStringLiteral("رمز-تازه-۱"),
                               QStringLiteral("رمز-تازه-۱"), QString()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PasswordSheetTest, aChangedPasswordClosesTheSheetWithItsTextAndTheAccountIsReadAgain)
{
    sendCode();
    fillAndSave(QStringLiteral("12345"), QStringLiteral("new-password"),
                QStringLiteral("new-password"));
    ASSERT_TRUE(driveUntil([&] { return sheet() == nullptr; }));
    ASSERT_TRUE(driveUntil([&] { return !snackBarText().isEmpty(); }));
    EXPECT_EQ(snackBarText(), kChanged);
    // The count of two takes in the read that loaded the view before the sheet was opened.
    awaitRequests("GET", kPasswordSheetAccount, 2);
}

TEST_F(PasswordSheetTest, theServersRefusalShowsItsFirstFieldMessage)
{
    // Set before the save so that the PUT meets it. The answer holds a general message, two
    // messages for the code and one for the password; only the first of the code's may show.
    hub->answer("PUT " + kChange,
                {422, R"({"message":"x","errors":{"code":["کد منقضی شده است.","دوم"],)"
                      R"("password":["نه این"]}})"});
    sendCode();
    fillAndSave(QStringLiteral("12345"), QStringLiteral("new-password"),
                QStringLiteral("new-password"));
    // The refusal comes back with the server's answer, so it is waited for, unlike the local
    // checks, whose message is read at once.
    ASSERT_TRUE(driveUntil([&] { return !error().isEmpty(); }));
    EXPECT_EQ(error(), QStringLiteral("کد منقضی شده است."));
    EXPECT_NE(sheet(), nullptr);
    // With the sheet still open and the button enabled, the user can try again.
    EXPECT_TRUE(button(PasswordSheet::kSaveKey)->isEnabled());
}

TEST_F(PasswordSheetTest, aFixedMistakeClearsTheMessageOnTheNextTry)
{
    sendCode();
    fillAndSave(QStringLiteral("12345"), QStringLiteral("abcdefgh"), QStringLiteral("abcdefgX"));
    EXPECT_EQ(error(), QStringLiteral("تکرار رمز عبور مطابقت ندارد."));
    QLineEdit* confirmation = field(PasswordSheet::kConfirmationKey);
    // Backspace takes off the wrong X and the h makes it "abcdefgh" again. The code and password
    // are left alone, so the PUT below also shows that they kept their text.
    QTest::keyClick(confirmation, Qt::Key_Backspace);
    typeText(confirmation, QStringLiteral("h"));
    click(PasswordSheet::kSaveKey);
    awaitRequests("PUT", kChange, 1);
    EXPECT_TRUE(error().isEmpty());
}

} // namespace
} // namespace orvane

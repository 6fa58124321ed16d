// The account view: reading the account, its failures and retry, and saving the name.

#include "account_fixture.h"

#include "features/account/account_page.h"
#include "widgets/orvane_sub_page_app_bar.h"

#include <QPushButton>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::driveUntil;
using testing::neverAnswers;
using testing::TestResponse;

// Scripts the hub's answers on the account route, drives the view by keys and clicks, and compares
// what it shows with the requests the server recorded. A scripted answer stays in force until it
// is taken back, so one for the first read is set before the view opens and removed before the
// read that should succeed. The number of GETs tells whether the account was read again, and the
// number of PATCHes whether a save went out.
const std::string kAccount = "/api/account";

class AccountViewTest : public testing::AccountFixture
{
};

TEST_F(AccountViewTest, showsASpinnerUntilTheAccountArrivesThenFillsTheName)
{
    // An answer that never comes holds the view in its loading state, so the spinner can be
    // checked without racing the reply. For the same reason this calls open(): openLoaded() would
    // wait for a field that cannot show yet.
    hub->answer("GET " + kAccount, neverAnswers());
    open();
    awaitRequests("GET", kAccount, 1);
    EXPECT_TRUE(shown(find<QWidget>(AccountView::kLoadingKey)));
    EXPECT_FALSE(shown(field(AccountView::kNameKey)));

    hub->takeBack("GET " + kAccount);
    // Starts a new read, which meets the hub's own route now that the script is gone.
    container->invalidate(accountProvider);
    ASSERT_TRUE(driveUntil([&] { return shown(field(AccountView::kNameKey)); }));
    EXPECT_EQ(field(AccountView::kNameKey)->text(), QString::fromStdString(hub->kName));
    QLabel* mobile = label(AccountView::kMobileKey);
    EXPECT_EQ(mobile->text(), QStringLiteral("09120000000"));
    // The number reads left to right even though the fixture sets the whole application right to
    // left.
    EXPECT_EQ(mobile->layoutDirection(), Qt::LeftToRight);
    EXPECT_TRUE(shown(button(AccountView::kChangeMobileKey)));
    EXPECT_TRUE(shown(button(AccountView::kChangePasswordKey)));
}

// One scripted answer to the first read and the exact text it must lead to. `name` becomes part of
// the test's name, so it must be unique and made of letters, digits or underscores.
struct LoadFailureCase
{
    const char* name;
    TestResponse answer;
    QString message;
};

class AccountLoadFailure : public AccountViewTest,
                           public ::testing::WithParamInterface<LoadFailureCase>
{
};

TEST_P(AccountLoadFailure, showsTheMessageAndRetryReadsAgain)
{
    hub->answer("GET " + kAccount, GetParam().answer);
    open();
    ASSERT_TRUE(driveUntil([&] { return !shownText(AccountView::kLoadErrorKey).isEmpty(); }));
    EXPECT_EQ(shownText(AccountView::kLoadErrorKey), GetParam().message);
    EXPECT_EQ(button(AccountView::kRetryKey)->text(), QStringLiteral("تلاش دوباره"));

    // Must come before the click, or the retry would meet the same failure again.
    hub->takeBack("GET " + kAccount);
    click(AccountView::kRetryKey);
    ASSERT_TRUE(driveUntil([&] { return shown(field(AccountView::kNameKey)); }));
    // One GET from opening the view and one from the retry.
    EXPECT_EQ(requestsTo("GET", kAccount).size(), 2u);
}

// The last case succeeds by status but its data has a name and no mobile, so the failure comes
// from the content of the answer.
INSTANTIATE_TEST_SUITE_P(
    Failures, AccountLoadFailure,
    ::testing::Values(
        // The account client's refusal carries its own message.
        LoadFailureCase{"refused",
                        {403, R"({"message":"نشست شما به پایان رسیده است."})"},
                        QStringLiteral("نشست شما به پایان رسیده است.")},
        LoadFailureCase{"refusedWithoutText",
                        {500, ""},
                        QStringLiteral("خطای غیرمنتظره‌ای رخ داد. لطفاً "
                                       "دوباره تلاش کنید.")},
        // Anything else is the screen's own text.
        LoadFailureCase{"answerWithoutAccount",
                        {200, R"({"data":{"name":"x"}})"},
                        QStringLiteral("خطا در دریافت اطلاعات حساب.")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AccountViewTest, aNameOfSpacesIsRefusedWithoutARequest)
{
    openLoaded();
    // The field already holds the loaded name, which would otherwise stay beside the typed spaces
    // and make the name valid.
    field(AccountView::kNameKey)->clear();
    type(AccountView::kNameKey, QStringLiteral("   "));
    pressEnter(AccountView::kNameKey);
    EXPECT_EQ(shownText(AccountView::kNameErrorKey), QStringLiteral("وارد کردن نام الزامی است."));
    EXPECT_TRUE(field(AccountView::kNameKey)->property("orvaneError").toBool());
    expectNoMoreRequests("PATCH", kAccount, 0);
}

TEST_F(AccountViewTest, savingTheNameSendsItTrimmedReadsTheAccountAgainAndSaysSo)
{
    openLoaded();
    field(AccountView::kNameKey)->clear();
    type(AccountView::kNameKey, QStringLiteral("  سارا رضایی "));
    click(AccountView::kNameSaveKey);
    awaitRequests("PATCH", kAccount, 1);
    // The two spaces before and the one after are gone, while the space between the two words
    // stays.
    EXPECT_EQ(lastBody("PATCH", kAccount), Json({{"name", "سارا رضایی"}}));
    // Opening the view made the first GET, so a second one means the save led to a new read.
    awaitRequests("GET", kAccount, 2);
    ASSERT_TRUE(driveUntil([&] { return !snackBarText().isEmpty(); }));
    EXPECT_EQ(snackBarText(), QStringLiteral("نام ذخیره شد."));
    EXPECT_TRUE(button(AccountView::kNameSaveKey)->isEnabled());
    EXPECT_TRUE(shownText(AccountView::kNameErrorKey).isEmpty());

    // 3999 ms is the last moment it still shows; one more makes 4000 ms and takes it away.
    clock.advance(3999ms);
    EXPECT_NE(snackBars->current(), nullptr);
    clock.advance(1ms);
    EXPECT_EQ(snackBars->current(), nullptr) << "the snack bar shows for 4 seconds";
}

TEST_F(AccountViewTest, aRefusedNameShowsTheServersMessageUnderTheField)
{
    hub->answer("PATCH " + kAccount,
                {422, R"({"message":"x","errors":{"name":["نام بیش از حد طولانی است."]}})"});
    openLoaded();
    // The loaded name is left in place, so the field is not blank and the save reaches the server.
    type(AccountView::kNameKey, QStringLiteral("ی"));
    pressEnter(AccountView::kNameKey);
    ASSERT_TRUE(driveUntil([&] { return !shownText(AccountView::kNameErrorKey).isEmpty(); }));
    // The entry for `name` under `errors` wins over the general message, which is "x" here.
    EXPECT_EQ(shownText(AccountView::kNameErrorKey), QStringLiteral("نام بیش از حد طولانی است."));
    EXPECT_TRUE(button(AccountView::kNameSaveKey)->isEnabled()) << "saving ended";
    EXPECT_EQ(snackBars->current(), nullptr);
    EXPECT_EQ(requestsTo("GET", kAccount).size(), 1u) << "nothing changed, nothing to read";
}

TEST_F(AccountViewTest, whileTheNameIsSavingAnotherSaveSendsNothing)
{
    hub->answer("PATCH " + kAccount, neverAnswers());
    openLoaded();
    click(AccountView::kNameSaveKey);
    awaitRequests("PATCH", kAccount, 1);
    EXPECT_FALSE(button(AccountView::kNameSaveKey)->isEnabled());
    // Enter reaches the save without the button, so it needs its own guard. The button is pressed
    // through Qt's click(), because the fixture's helper fails the test on a disabled button.
    pressEnter(AccountView::kNameKey);
    button(AccountView::kNameSaveKey)->click();
    expectNoMoreRequests("PATCH", kAccount, 1);
}

TEST_F(AccountViewTest, aReloadKeepsWhatIsTypedInTheName)
{
    openLoaded();
    field(AccountView::kNameKey)->clear();
    // This text was never saved, so the hub still answers the reload with the old name; finding
    // the typed text afterwards shows the answer did not overwrite it.
    type(AccountView::kNameKey, QStringLiteral("در حال نوشتن"));
    container->invalidate(accountProvider);
    awaitRequests("GET", kAccount, 2);
    testing::processEvents();
    EXPECT_TRUE(shown(field(AccountView::kNameKey))) << "a reload shows no spinner";
    EXPECT_EQ(field(AccountView::kNameKey)->text(), QStringLiteral("در حال نوشتن"));
}

TEST_F(AccountViewTest, thePageFramesTheViewUnderItsTitleAtMost560Wide)
{
    // Keeping the page in the fixture's `window` lets find() and the teardown work as usual;
    // `view` and `snackBars` stay null because open() is not called.
    window = std::make_unique<AccountPage>(*container);
    window->resize(1280, 800);
    window->show();
    auto* page = static_cast<AccountPage*>(window.get());
    ASSERT_TRUE(driveUntil([&] { return shown(field(AccountView::kNameKey)); }));
    auto* bar = page->findChild<OrvaneSubPageAppBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->title(), QStringLiteral("حساب کاربری من"));
    // In a page 1280 wide, a view of 560 leaves 360 on either side, and both centres come out at
    // 639 in whole pixels.
    EXPECT_EQ(page->view()->width(), 560);
    EXPECT_EQ(page->view()->geometry().center().x(), page->rect().center().x());
}

} // namespace
} // namespace orvane

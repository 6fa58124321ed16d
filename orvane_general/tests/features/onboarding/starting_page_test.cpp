/*
 * Drives the starting page over a scripted server and checks which of its stacked views is
 * showing, the spinner or the error. signIn() writes the session state directly, which sets off
 * the load of the preferences; the handler answers each request from the front of the answers
 * queue. A test must therefore queue its answers before it signs in or presses retry, because an
 * empty queue answers 422. The page is built before anyone is signed in, so each test starts from
 * the state it has while the session is still being restored.
 */
#include "features/onboarding/starting_page.h"

#include "auth/auth_controller.h"
#include "preferences/preferences_providers.h"
#include "preferences/prefs_access.h"
#include "preferences/user_preferences_controller.h"
#include "preferences/user_preferences_state.h"
#include "support/session_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::json;
using testing::TestResponse;

// Gives the tests a permission to read through watchCan(), so what they see is what the current
// preferences grant.
inline const Provider<bool> canViewReportsProvider{
    [](Ref& ref) { return watchCan(ref, permissions::kReportsView); }};

class StartingPageTest : public testing::SessionFixture
{
protected:
    // The handler captures this and takes from answers, a member destroyed right after this body,
    // while the server belongs to the base fixture and lives longer. It has to be stopped here.
    ~StartingPageTest() override { server.stop(); }

    void SetUp() override
    {
        // Preferences answers come from this queue; a 422 fails at once, without retries.
        server.setHandler([this](const testing::TestRequest&) {
            if (answers.empty())
                return json(422, Json{{"message", "بیش از حد"}});
            TestResponse next = answers.front();
            answers.erase(answers.begin());
            return next;
        });
        page = std::make_unique<StartingPage>(*container);
        page->show();
    }

    // No login request is made, so the server's request count in these tests covers nothing but
    // the loading of preferences.
    void signIn()
    {
        container->read(authControllerProvider.notifier())
            .setState(AuthAuthenticated{{Tenant{1, QStringLiteral("کسب‌وکار"),
                                                TenantStatus::active, TenantRole::staff}},
                                        1});
    }

    QString shownKey() const
    {
        return page->findChild<QStackedWidget*>()->currentWidget()->objectName();
    }
    // Reads the label whether or not the error view is the current one, so wait for that view with
    // awaitShown() first.
    QString message() const
    {
        return page->findChild<QLabel*>(QStringLiteral("starting-page-message"))->text();
    }
    void click(const QString& key)
    {
        auto* button = page->findChild<QPushButton*>(key);
        ASSERT_NE(button, nullptr) << key.toStdString();
        ASSERT_TRUE(button->isVisible()) << key.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void awaitShown(const QString& key)
    {
        ASSERT_TRUE(driveUntil([&] { return shownKey() == key; }))
            << "shows " << shownKey().toStdString();
    }

    std::vector<TestResponse> answers;
    std::unique_ptr<StartingPage> page;
};

TEST_F(StartingPageTest, showsTheSpinnerWhileTheSessionIsRestoredAndThePreferencesLoad)
{
    EXPECT_EQ(shownKey(), StartingPage::kLoadingKey);
    answers.push_back(
        json(200, Json{{"data", {{"role", "staff"}, {"permissions", Json::array()}}}}));
    signIn();
    EXPECT_EQ(shownKey(), StartingPage::kLoadingKey);
    // Once the preferences have loaded, the page still shows its spinner: it has no view for
    // success and does not move on by itself.
    ASSERT_TRUE(driveUntil([&] {
        return std::holds_alternative<UserPreferencesLoaded>(
            container->read(userPreferencesControllerProvider));
    }));
    EXPECT_EQ(shownKey(), StartingPage::kLoadingKey);
}

TEST_F(StartingPageTest, aFailedLoadOffersARetryThatShowsTheNewFailure)
{
    // Two different messages, so seeing the second proves that the retry's own failure is shown
    // and not the one left from the first load.
    answers.push_back(json(422, Json{{"message", "اول"}}));
    answers.push_back(json(422, Json{{"message", "دوم"}}));
    signIn();
    awaitShown(StartingPage::kErrorKey);
    EXPECT_EQ(message(), QStringLiteral("اول"));

    click(StartingPage::kRetryKey);
    EXPECT_EQ(shownKey(), StartingPage::kLoadingKey);
    awaitShown(StartingPage::kErrorKey);
    EXPECT_EQ(message(), QStringLiteral("دوم"));
    // One request for the first load and one for the retry: a 422 is not tried again
    // automatically.
    EXPECT_EQ(server.requestCount(), 2);
}

TEST_F(StartingPageTest, theServersMessageIsShownAsWrittenNeverAsMarkup)
{
    answers.push_back(json(422, Json{{"message", "<img src=\"http://example.com/x.png\">خطا"}}));
    signIn();
    awaitShown(StartingPage::kErrorKey);
    auto* line = page->findChild<QLabel*>(QStringLiteral("starting-page-message"));
    EXPECT_EQ(line->text(), QStringLiteral("<img src=\"http://example.com/x.png\">خطا"));
    // A label left to detect its format could treat this text as markup and try to load the image;
    // plain text keeps the tag as characters.
    EXPECT_EQ(line->textFormat(), Qt::PlainText);
}

TEST_F(StartingPageTest, continuingWithoutLoadingGrantsEveryPermissionAndSendsNothing)
{
    answers.push_back(json(422, Json{{"message", "خطا"}}));
    signIn();
    awaitShown(StartingPage::kErrorKey);

    click(StartingPage::kContinueKey);
    // Kept in a local because get_if() returns a pointer into it.
    const UserPreferencesState after = container->read(userPreferencesControllerProvider);
    const auto* loaded = std::get_if<UserPreferencesLoaded>(&after);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->preferences.welcomeCompleted);
    EXPECT_TRUE(container->read(canViewReportsProvider));
    EXPECT_EQ(shownKey(), StartingPage::kLoadingKey);
    // Still only the failed load: continuing fills in the preferences locally, without asking the
    // server again.
    EXPECT_EQ(server.requestCount(), 1);
}

} // namespace
} // namespace orvane

// The debt reminder button over a scripted general API: who sees it and when it can be used, the
// confirmation before anything is sent, the message for a send that went and for one that did
// not, a failing request that leaves the button usable, and a double press that sends once.

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "features/parties/party_debt_reminder_button.h"
#include "platform/testing/sync_await.h"
#include "platform/testing/test_http_server.h"
#include "platform/ui/snack_bar_host.h"
#include "preferences/models/user_preferences.h"
#include "preferences/preferences_providers.h"
#include "preferences/user_preferences_controller.h"
#include "support/granted_session.h"
#include "support/held_answers.h"
#include "support/local_scope.h"
#include "support/snack_bars.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <deque>
#include <mutex>

namespace orvane::testing {
namespace {

using Reminder = PartyDebtReminderButton;

// The 12 is the party id that showButton() sets; the two must change together or invites() counts
// nothing.
const QString kInvitePath = QStringLiteral("/api/parties/12/portal/invite");

// Builds the body of an invite reply. Only the status and the channel vary, since those two decide
// which message the user gets; the default channel, sms, is the one worded as پیامک.
std::string portalWith(const char* status, const char* channel = "sms")
{
    return Json{{"data",
                 {{"enabled", true},
                  {"link", "https://p.example/p/x"},
                  {"last_invite_status", status},
                  {"last_invite_channel", channel}}}}
        .dump();
}

// Shows one reminder button in a window of its own and scripts the server behind it. Replies are
// queued with answerWith() and can be held back, which lets a test look at the button while a
// request is still running.
class PartyDebtReminderButtonTest : public ::testing::Test
{
protected:
    // The handler takes its reply off the queue under the lock, so requests are matched to replies
    // in the order they arrive. The returned function delivers it later, through m_held. With
    // nothing queued, a request is answered as sent by sms.
    PartyDebtReminderButtonTest()
    {
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        server.setClaimingHandler([this](const TestRequest&) -> std::function<TestResponse()> {
            std::lock_guard lock(m_mutex);
            TestResponse answer =
                m_answers.empty() ? TestResponse(200, portalWith("sent")) : m_answers.front();
            if (!m_answers.empty())
                m_answers.pop_front();
            return m_held.once(answer);
        });
    }
    ~PartyDebtReminderButtonTest() override
    {
        // Held replies are released first, so no request is left waiting when the server is
        // stopped.
        letAnswersGo();
        window.reset();
        processEvents(5);
        container.reset();
        // m_answers and m_held are declared after the server and so destroyed before it, and its
        // handler uses both. It must be stopped while they still exist.
        server.stop();
    }

    // Can be called repeatedly in one test: the old window goes, with its pending events run,
    // before the container its button was built on is replaced. The returned button belongs to the
    // window and is valid only until the next call.
    Reminder* showButton(const std::optional<QString>& phone,
                         QSet<QString> permissions = {permissions::kPartiesManage})
    {
        window.reset();
        processEvents(3);
        // Replaces two controllers: the preferences hold exactly the given permissions, and the
        // session works in one business, whose name must come back as shop_name in each invite.
        container = std::make_unique<ProviderContainer>(localScopeOverrides(
            server.baseUrl(), {userPreferencesControllerProvider.overrideWith([permissions] {
                                   return std::make_shared<GrantedPreferences>(permissions);
                               }),
                               authControllerProvider.overrideWith([] {
                                   return std::make_shared<WorkingInOneBusiness>(
                                       QStringLiteral("فروشگاه آرین"));
                               })}));
        Party party;
        party.id = 12;
        party.name = QStringLiteral("کافه ترنج");
        party.phone = phone;
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        auto* button = new Reminder(*container, party);
        layout->addWidget(button);
        layout->addStretch(1);
        snackBars = new SnackBarHost(window.get());
        window->resize(520, 600);
        window->show();
        processEvents(5);
        return button;
    }

    // The handler reads the same queue, so it is only touched with m_mutex held.
    void answerWith(TestResponse answer)
    {
        std::lock_guard lock(m_mutex);
        m_answers.push_back(std::move(answer));
    }
    void holdAnswers() { m_held.hold(); }
    void letAnswersGo() { m_held.release(); }

    QAbstractButton* reminderButton() const
    {
        return window->findChild<QAbstractButton*>(Reminder::kButtonKey);
    }
    bool shown(const QString& key) const
    {
        const QWidget* widget = window ? window->findChild<QWidget*>(key) : nullptr;
        return widget && widget->isVisible();
    }
    // The visible widgets named `key` anywhere: dialogs live outside the window.
    static std::vector<QWidget*> everyShown(const QString& key)
    {
        std::vector<QWidget*> found;
        for (QWidget* widget : QApplication::allWidgets())
            if (widget->objectName() == key && widget->isVisible())
                found.push_back(widget);
        return found;
    }
    // A click on a disabled button does nothing and reports nothing, which the double press test
    // uses. Running events afterwards lets the dialog appear before the caller looks for it.
    void press()
    {
        QTest::mouseClick(reminderButton(), Qt::LeftButton);
        processEvents(5);
    }
    // Confirms the dialog that is open; fails when there is none.
    void confirm()
    {
        const std::vector<QWidget*> confirms = everyShown(Reminder::kConfirmKey);
        // Exactly one is required, so a dialog left over from an earlier press is not confirmed by
        // mistake. The double press test has several open and clicks them itself.
        ASSERT_EQ(confirms.size(), 1u);
        QTest::mouseClick(qobject_cast<QAbstractButton*>(confirms.front()), Qt::LeftButton);
        processEvents(5);
    }
    QString snackText() const { return snackTextOf(snackBars); }
    // Waits until a snack bar says `expected`, closing those up before it.
    bool snackShows(const QString& expected)
    {
        return awaitSnackBar(snackBars, [&] { return snackText() == expected; });
    }
    // Adds 1 for each recorded POST to the invite path; other requests to the server do not count.
    int invites() const
    {
        int count = 0;
        for (const TestRequest& request : server.requests())
            count += request.method == "POST" && request.path == kInvitePath.toStdString();
        return count;
    }

    TestHttpServer server;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> window;
    SnackBarHost* snackBars = nullptr;

private:
    // Guards m_answers, which the test fills and the handler empties.
    std::mutex m_mutex;
    testing::HeldAnswers m_held;
    std::deque<TestResponse> m_answers;
};

// Two separate rules: the permission decides whether the button is seen at all, and the phone
// decides whether it can be pressed.
TEST_F(PartyDebtReminderButtonTest, ShownToManagersAndUsableOnlyForAMobile)
{
    struct Case
    {
        const char* name;
        std::optional<QString> phone;
        QSet<QString> permissions;
        bool visible;
        bool enabled;
    };
    const QSet<QString> manage{permissions::kPartiesManage};
    // A mobile counts in any of its written forms: +98 with spaces and Persian digits both pass. A
    // landline such as 021-88776655 is treated like no phone at all, so the button shows but is
    // disabled.
    const std::vector<Case> cases{
        {"mobile with country code and spaces", QStringLiteral("+98 912 123 4567"), manage, true,
         true},
        {"mobile in Persian digits", QStringLiteral("۰۹۱۲۱۲۳۴۵۶۷"), manage, true, true},
        {"landline", QStringLiteral("021-88776655"), manage, true, false},
        {"no phone", std::nullopt, manage, true, false},
        {"without the right to manage parties",
         QStringLiteral("09121234567"),
         {permissions::kInvoicesManage},
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reminder* reminder = showButton(c.phone, c.permissions);
        EXPECT_EQ(reminder->isVisible(), c.visible);
        // A hidden button has nothing more to check; the text, the enabled state and the hint
        // matter only to someone who can see it.
        if (!c.visible)
            continue;
        EXPECT_EQ(reminderButton()->text(), Reminder::kButtonText);
        EXPECT_EQ(reminderButton()->isEnabled(), c.enabled);
        // The hint must show exactly when the button is disabled, so the user is told what is
        // needed to enable it.
        EXPECT_EQ(shown(Reminder::kNeedsMobileKey), !c.enabled);
        if (!c.enabled)
            EXPECT_EQ(
                window->findChild<QLabel*>(Reminder::kNeedsMobileKey)->text(),
                QStringLiteral(
                    "برای فرستادن یادآوری، شماره‌ی موبایل این طرف‌حساب را ثبت کنید."));
    }
}

TEST_F(PartyDebtReminderButtonTest, OnlyAConfirmedReminderIsSentAndItsStatusIsTold)
{
    showButton(QStringLiteral("09121234567"));
    press();
    const std::vector<QWidget*> dialogs = everyShown(Reminder::kDialogKey);
    ASSERT_EQ(dialogs.size(), 1u);
    QStringList texts;
    for (QLabel* label : dialogs.front()->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral(
        "یک پیام از طرف کسب‌وکار شما برای «کافه ترنج» فرستاده می‌شود: مانده‌ی حسابش و لینکی که "
        "با آن حسابش را می‌بیند و تأیید می‌کند.")))
        << texts.join(u'|').toStdString();
    // Escape is sent to the widget with focus, as a real key press would be, or to the dialog
    // itself when nothing has focus.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialogs.front(),
                    Qt::Key_Escape);
    processEvents(10);
    EXPECT_TRUE(everyShown(Reminder::kDialogKey).empty());
    // Closing the question must count as a refusal, so at this point the server has not seen an
    // invite.
    EXPECT_EQ(invites(), 0);

    // Both replies are a plain 200. The outcome is in the status field: sent names the channel
    // used, here بله, while daily_limit must be told as a reminder that did not go out.
    const std::vector<std::pair<std::string, QString>> answers{
        {portalWith("sent", "bale"), QStringLiteral("یادآوری با بله فرستاده شد.")},
        {portalWith("daily_limit"), QStringLiteral("سقف پیام امروز تمام شد.")},
    };
    for (const auto& [answer, text] : answers) {
        SCOPED_TRACE(text.toStdString());
        answerWith(TestResponse(200, answer));
        press();
        confirm();
        ASSERT_TRUE(snackShows(text)) << snackText().toStdString();
    }
    EXPECT_EQ(invites(), 2);
    // Goes through each recorded request, not just the invites, so an unexpected extra call from
    // the button would fail here too.
    for (const TestRequest& request : server.requests())
        EXPECT_EQ(bodyOf(request), (Json{{"shop_name", "فروشگاه آرین"}}));
}

TEST_F(PartyDebtReminderButtonTest, AFailureIsToldAndTheButtonWorksAgain)
{
    showButton(QStringLiteral("09121234567"));
    // The user must see the server's own sentence from the body, and the button must come back
    // without its spinner.
    answerWith(TestResponse(
        422,
        R"({"message":"این طرف‌حساب موبایل ندارد.","error":"no_mobile"})"));
    press();
    confirm();
    ASSERT_TRUE(snackShows(QStringLiteral("این طرف‌حساب موبایل ندارد.")));
    EXPECT_TRUE(reminderButton()->isEnabled());
    EXPECT_FALSE(shown(Reminder::kSpinnerKey));

    // The queue is empty by now, so this second press gets the default reply, sent by sms.
    press();
    confirm();
    ASSERT_TRUE(snackShows(QStringLiteral("یادآوری با پیامک فرستاده شد.")));
    EXPECT_EQ(invites(), 2);
}

TEST_F(PartyDebtReminderButtonTest, ADoublePressSendsOnce)
{
    showButton(QStringLiteral("09121234567"));
    // The icon's cache key identifies its contents: it must differ while sending and be back to
    // this value at the end.
    const qint64 bell = reminderButton()->icon().cacheKey();
    // Held before the first press, so the request stays unanswered while the busy state is
    // examined.
    holdAnswers();
    // Two presses before either is answered: two questions are open.
    press();
    press();
    std::vector<QWidget*> confirms = everyShown(Reminder::kConfirmKey);
    ASSERT_FALSE(confirms.empty());
    // Only one of the open dialogs is confirmed; what is left open serves as the late confirmation
    // further down.
    QTest::mouseClick(qobject_cast<QAbstractButton*>(confirms.back()), Qt::LeftButton);
    // Waits until the server has recorded the request, so the checks below surely run while it is
    // in progress.
    ASSERT_TRUE(driveUntil([&] { return invites() == 1; }));
    EXPECT_FALSE(reminderButton()->isEnabled());
    EXPECT_TRUE(shown(Reminder::kSpinnerKey));
    EXPECT_NE(reminderButton()->icon().cacheKey(), bell);
    // While it runs, another press does nothing and a late confirmation is dropped.
    press();
    for (QWidget* confirm : everyShown(Reminder::kConfirmKey))
        QTest::mouseClick(qobject_cast<QAbstractButton*>(confirm), Qt::LeftButton);
    // Gives a wrong second request time to leave before the held reply is released; the same wait
    // after the snack bar gives it another chance to show up in the count.
    processEvents(20);
    letAnswersGo();
    ASSERT_TRUE(snackShows(QStringLiteral("یادآوری با پیامک فرستاده شد.")));
    processEvents(20);
    EXPECT_EQ(invites(), 1);
    EXPECT_TRUE(reminderButton()->isEnabled());
    EXPECT_FALSE(shown(Reminder::kSpinnerKey));
    EXPECT_EQ(reminderButton()->icon().cacheKey(), bell);
}

} // namespace
} // namespace orvane::testing

/*
 * Runs the settings page against scripted server answers and checks what it shows, what it sends
 * on save and how it reports a failure. A test first opens the page with the answer to its load,
 * then acts on widgets found by their keys. An answer for a save or a retry has to be queued
 * before the click that asks for it. Waits watch the controller's loading and saving flags, and a
 * few more event turns pass before widgets are read. Tests with several cases either save
 * repeatedly on one page or open a fresh page for each case.
 */
#include "api/connection_status.h"
#include "features/mudian/mudian_card_fixture.h"
#include "features/thank_you/thank_you_settings_page.h"
#include "support/typing.h"
#include "thank_you/thank_you_settings_controller.h"
#include "widgets/error_state_view.h"
#include "widgets/switch_row.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace orvane::testing {
namespace {

// The business the session works in (WorkingInOneBusiness).
const QString kBusinessName = QStringLiteral("فروشگاه");

// Wraps a payload in the "data" envelope with status 200. Cases about a missing envelope or
// another status build their TestResponse directly instead.
TestResponse thankYouAnswer(Json data)
{
    return TestResponse(200, Json{{"data", std::move(data)}}.dump());
}

class ThankYouSettingsPageTest : public MudianCardFixture
{
protected:
    ThankYouSettingsPageTest() { grant({}); }

    // Queues the answer before the page exists, so it is ready for the page's first load. It
    // returns when loading has ended, with or without success, which lets the error cases open
    // their pages here too.
    ThankYouSettingsPage* open(TestResponse answer)
    {
        answerWith(std::move(answer));
        page = showPage(new ThankYouSettingsPage(*container));
        EXPECT_TRUE(driveUntil([&] { return !page->controller()->state().loading; }));
        processEvents(3);
        return page;
    }
    // Saves and waits for the answer; the body the page sent.
    Json save(Json answer)
    {
        // Taken before the click, so the wait below can tell this save's request from earlier ones
        // on the same page.
        const int before = server.requestCount();
        // Clears the message of an earlier save; otherwise snackText() could read the old one
        // after this save.
        snackBars->hideCurrent();
        processEvents(3);
        answerWith(thankYouAnswer(std::move(answer)));
        find<QAbstractButton>(ThankYouSettingsPage::kSaveKey)->click();
        // Both conditions are needed: the saving flag is also false before the save starts, and
        // the request count rises before the answer has been handled. With one earlier request,
        // the wait ends at exactly two.
        EXPECT_TRUE(driveUntil([&] {
            return server.requestCount() == before + 1 && !page->controller()->state().saving;
        }));
        processEvents(3);
        return Json::parse(server.requests().back().body);
    }
    ThankYouStat* stat(const QString& key) const { return find<ThankYouStat>(key); }
    QLineEdit* social(const char* key) const
    {
        return find<QLineEdit>(ThankYouSettingsPage::socialKey(QString::fromLatin1(key)));
    }

    // The page opened last. save() waits on its controller, so open() has to come first.
    ThankYouSettingsPage* page = nullptr;
};

TEST_F(ThankYouSettingsPageTest, TheSavedMessageTellsWhetherTheThankYouIsOn)
{
    open(thankYouAnswer(Json::object()));
    // The second answer turns on both notices but leaves "enabled" out, so its plain message shows
    // that the notices don't count as the thank-you being on.
    const struct
    {
        const char* name;
        Json saved;
        QString message;
    } cases[] = {
        {"on", Json{{"enabled", true}}, ThankYouSettingsController::kSavedOnText},
        {"off with both notices on",
         Json{{"debt_reminders_enabled", true}, {"payment_receipts_enabled", true}},
         ThankYouSettingsController::kSavedText},
    };
    for (const auto& c : cases) {
        save(c.saved);
        EXPECT_EQ(snackText(), c.message) << c.name;
    }
    // No switch was clicked in this test, so the checked state can only come from the last save's
    // answer.
    EXPECT_TRUE(find<SwitchRow>(ThankYouSettingsPage::kDebtRemindersKey)->isChecked())
        << "the saved settings are applied";
}

TEST_F(ThankYouSettingsPageTest, DigitsAreSentLatinAndClearedFieldsAsNull)
{
    // Telegram and the note start out filled, so clearing them below really takes a stored value
    // away.
    open(thankYouAnswer(Json{{"socials", {{"telegram", "arian_ch"}}}, {"note", "قبلی"}}));
    typeText(social("whatsapp"), QStringLiteral("۰۹۱۲۱۲۳"));
    EXPECT_EQ(social("whatsapp")->text(), QStringLiteral("0912123")) << "turned as typed";
    // Set in code rather than typed, with Persian digits and a space at each end. The body must
    // still carry "arian1403", so trimming and digit conversion can't depend on key input alone.
    social("instagram")->setText(QStringLiteral(" arian۱۴۰۳ "));
    social("telegram")->clear();
    find<QPlainTextEdit>(ThankYouSettingsPage::kNoteKey)->clear();
    const Json sent = save(Json::object());
    EXPECT_EQ(sent.at("whatsapp"), "0912123");
    EXPECT_EQ(sent.at("instagram"), "arian1403");
    EXPECT_TRUE(sent.at("telegram").is_null());
    EXPECT_TRUE(sent.at("note").is_null());
    // Four fields were touched but eleven keys are sent: the body carries the untouched settings
    // as well.
    EXPECT_EQ(sent.size(), 11u);
}

TEST_F(ThankYouSettingsPageTest, TheNoteStopsAtThreeHundredCharacters)
{
    open(thankYouAnswer(Json::object()));
    auto* note = find<QPlainTextEdit>(ThankYouSettingsPage::kNoteKey);
    note->setFocus();
    // Starts one short of the limit, so the two keys fall on either side of it: "a" becomes the
    // 300th character and "b" is dropped.
    note->insertPlainText(QString(299, u'ن'));
    QTest::keyClicks(note, QStringLiteral("ab"));
    EXPECT_EQ(note->toPlainText().size(), 300);
    EXPECT_TRUE(note->toPlainText().endsWith(u'a')) << "the 300th is the last";
    EXPECT_EQ(find<QLabel>(ThankYouSettingsPage::kNoteCounterKey)->text(),
              QStringLiteral("300/300"));
}

// Fractions are cut, not rounded: 12.9 sent shows as 12 and 14.2 days as 14. Without statistics in
// the answer, both periods fall back to 30 days and the sent count to 0.
TEST_F(ThankYouSettingsPageTest, StatisticsShowTheirDaysAndTheFailedOnlyAboveZero)
{
    const struct
    {
        const char* name;
        Json data;
        QString title;
        QString sent;
        bool failedShown;
        QString remindersLabel;
    } cases[] = {
        {"none in the answer", Json::object(), QStringLiteral("30 روز اخیر"), QStringLiteral("0"),
         false, QStringLiteral("یادآوری رفت (30 روز)")},
        {"fractions and a failure",
         Json{{"stats", {{"days", 7}, {"sent", 12.9}, {"failed", 1.5}}},
              {"notice_stats", {{"days", 14.2}, {"reminders_sent", 3}}}},
         QStringLiteral("7 روز اخیر"), QStringLiteral("12"), true,
         QStringLiteral("یادآوری رفت (14 روز)")},
    };
    for (const auto& c : cases) {
        grant({});
        open(thankYouAnswer(c.data));
        EXPECT_EQ(find<QLabel>(ThankYouSettingsPage::kStatsTitleKey)->text(), c.title) << c.name;
        EXPECT_EQ(stat(ThankYouSettingsPage::kSentKey)->countText(), c.sent) << c.name;
        EXPECT_EQ(shown(ThankYouSettingsPage::kFailedKey), c.failedShown) << c.name;
        EXPECT_EQ(stat(ThankYouSettingsPage::kRemindersStatKey)->labelText(), c.remindersLabel);
    }
    // The page is still that of the last case, the one with a failure to show.
    EXPECT_TRUE(stat(ThankYouSettingsPage::kFailedKey)->emphasised());
}

TEST_F(ThankYouSettingsPageTest, TheShopNameIsTheServersAndElseTheBusinesss)
{
    // The null name stands for a server that has none stored. The preview and the saved body must
    // then both use the business's name.
    const struct
    {
        const char* name;
        Json serverName;
        QString used;
    } cases[] = {
        {"no name on the server", nullptr, kBusinessName},
        {"the server's own name", "سوپر آرین", QStringLiteral("سوپر آرین")},
    };
    for (const auto& c : cases) {
        grant({});
        open(thankYouAnswer(Json{{"shop_name", c.serverName}}));
        EXPECT_EQ(find<MessagePreview>(ThankYouSettingsPage::kPreviewKey)->line(),
                  MessagePreview::lineFor(c.used))
            << c.name;
        EXPECT_EQ(save(Json{{"shop_name", c.serverName}}).at("shop_name"), c.used.toStdString())
            << c.name;
    }
}

TEST_F(ThankYouSettingsPageTest, AFailedSaveKeepsWhatWasTypedAndSaysWhy)
{
    open(thankYouAnswer(Json{{"note", "قبلی"}}));
    find<SwitchRow>(ThankYouSettingsPage::kEnabledKey)->click();
    find<QPlainTextEdit>(ThankYouSettingsPage::kNoteKey)->setPlainText(QStringLiteral("تازه"));
    // The first answer refuses the note with two messages, of which the first is shown. The second
    // has status 200 but a text where "enabled" needs a boolean, so it counts as a failed save
    // with the general message.
    for (const auto& [answer, message] :
         {std::pair{TestResponse(422, R"({"errors":{"note":["بلند است","دوم"]}})"),
                    QStringLiteral("بلند است")},
          std::pair{TestResponse(200, R"({"data":{"enabled":"yes"}})"), genericFallbackText()}}) {
        answerWith(answer);
        find<QAbstractButton>(ThankYouSettingsPage::kSaveKey)->click();
        // The saving flag alone could end the wait before the click has taken effect, so a message
        // must be up too. This relies on the old message being hidden at the end of each round.
        ASSERT_TRUE(driveUntil(
            [&] { return !snackText().isEmpty() && !page->controller()->state().saving; }));
        processEvents(3);
        EXPECT_EQ(snackText(), message);
        EXPECT_TRUE(find<SwitchRow>(ThankYouSettingsPage::kEnabledKey)->isChecked());
        EXPECT_EQ(find<QPlainTextEdit>(ThankYouSettingsPage::kNoteKey)->toPlainText(),
                  QStringLiteral("تازه"));
        EXPECT_TRUE(find<QAbstractButton>(ThankYouSettingsPage::kSaveKey)->isEnabled());
        snackBars->hideCurrent();
        processEvents(3);
    }
}

TEST_F(ThankYouSettingsPageTest, AFailedOrUnreadableLoadEndsInTheErrorView)
{
    // The last two answers have status 200 and still fail: the number 1 is not accepted as a
    // boolean, and a valid flag outside the "data" envelope is not read.
    const struct
    {
        const char* name;
        TestResponse answer;
        QString message;
    } cases[] = {
        {"refused", TestResponse(500, R"({"message":"خراب است"})"), QStringLiteral("خراب است")},
        {"a flag that is no flag", TestResponse(200, R"({"data":{"enabled":1}})"),
         genericFallbackText()},
        {"no data", TestResponse(200, R"({"enabled":true})"), genericFallbackText()},
    };
    for (const auto& c : cases) {
        grant({});
        open(c.answer);
        auto* error = find<ErrorStateView>(QString());
        ASSERT_TRUE(error && error->isVisible()) << c.name;
        EXPECT_EQ(error->findChild<QLabel*>(ErrorStateView::kMessageObjectName)->text(), c.message)
            << c.name;
    }
    // Carries on from the last failed page: the retry button must load again and bring up the
    // form, of which the save button is the sign.
    answerWith(thankYouAnswer(Json::object()));
    find<QAbstractButton>(ErrorStateView::kRetryObjectName)->click();
    EXPECT_TRUE(driveUntil([&] { return shown(ThankYouSettingsPage::kSaveKey); }));
}

} // namespace
} // namespace orvane::testing

/*
 * Checks the thank-you settings from JSON through the repository up to the controller. Reading
 * tests call ThankYouSettings::fromJson directly; client tests script an answer for a method and
 * path, then compare the request body or the error text. The controller tests build on the same
 * fixture, add a signed-in business, and follow the loading and saving state and the message
 * signal. Each answer is scripted before the call that fetches it.
 */
#include "accounting/accounting_test_support.h"
#include "api/json_read.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "foundation/invoicing_exception.h"
#include "thank_you/thank_you_providers.h"
#include "thank_you/thank_you_repository.h"
#include "thank_you/thank_you_settings_controller.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::dataAnswer;
using testing::FailureAnswerCase;
using testing::syncAwait;
using testing::TestResponse;

TEST(ThankYouSettingsReadTest, AnEmptyObjectIsAllOffWithThirtyDaysOfNothing)
{
    const ThankYouSettings settings = ThankYouSettings::fromJson(Json::object());
    // An empty object must equal a default-constructed value, so the defaults of the struct and of
    // the reader cannot drift apart. The checks below then pin what those defaults are.
    EXPECT_EQ(settings, ThankYouSettings{});
    EXPECT_FALSE(settings.enabled || settings.debtRemindersEnabled ||
                 settings.paymentReceiptsEnabled);
    EXPECT_EQ(settings.stats, (ThankYouStats{30, 0, 0, 0, 0}));
    EXPECT_EQ(settings.noticeStats, (NoticeStats{30, 0, 0, 0}));
    // The map lists its keys even when no link is set; the missing links show as empty values, not
    // as missing entries.
    for (const auto& [key, value] : settings.socials.toMap())
        EXPECT_EQ(value, std::nullopt) << key.toStdString();
}

TEST(ThankYouSettingsReadTest, CountsAreTruncatedAndNullsTakeTheDefault)
{
    // Counts are cut towards zero: 12.9 becomes 12 and -3.7 becomes -3, where rounding down would
    // give -4. A null count becomes 0, and a null notice_stats gives the whole group its defaults,
    // including 30 days.
    const ThankYouSettings settings = ThankYouSettings::fromJson(
        Json{{"enabled", nullptr},
             {"payment_receipts_enabled", true},
             {"note", "ده درصد"},
             {"shop_name", nullptr},
             {"phone", "021"},
             {"address", nullptr},
             {"socials", {{"instagram", "arian"}, {"website", nullptr}}},
             {"stats", {{"days", 7}, {"sent", 12.9}, {"failed", nullptr}, {"opened", -3.7}}},
             {"notice_stats", nullptr}});
    EXPECT_FALSE(settings.enabled);
    EXPECT_TRUE(settings.paymentReceiptsEnabled);
    EXPECT_EQ(settings.note, QStringLiteral("ده درصد"));
    EXPECT_EQ(settings.shopName, std::nullopt);
    EXPECT_EQ(settings.stats, (ThankYouStats{7, 12, -3, 0, 0}));
    EXPECT_EQ(settings.noticeStats, NoticeStats{});
    const SocialMap socials = settings.socials.toMap();
    // The map has a fixed order, and update() below relies on it by addressing links by position.
    EXPECT_EQ(socials[0], (std::pair<QString, std::optional<QString>>{QStringLiteral("instagram"),
                                                                      QStringLiteral("arian")}));
    EXPECT_EQ(socials[5].first, QStringLiteral("website"));
}

TEST(ThankYouSettingsReadTest, AValueOfAnotherTypeFailsTheWholeRead)
{
    // Null is replaced by a default, but a value of the wrong type is never converted: 1 is no
    // flag, "12" is no count and true is no count. One such value, even nested in socials or
    // stats, fails the whole read.
    const struct
    {
        const char* name;
        Json body;
    } cases[] = {
        {"a text flag", Json{{"enabled", "true"}}},
        {"a number for a flag", Json{{"debt_reminders_enabled", 1}}},
        {"a number for the note", Json{{"note", 3}}},
        {"a list of socials", Json{{"socials", Json::array({"arian"})}}},
        {"a number for a link", Json{{"socials", {{"telegram", 7}}}}},
        {"a text count", Json{{"stats", {{"sent", "12"}}}}},
        {"statistics as a number", Json{{"stats", 12}}},
        {"a flag for a notice count", Json{{"notice_stats", {{"reminders_sent", true}}}}},
        {"a number for the phone", Json{{"phone", 21}}},
        {"not an object at all", Json::array()},
    };
    for (const auto& c : cases)
        EXPECT_THROW(ThankYouSettings::fromJson(c.body), MalformedAnswer) << c.name;
}

class ThankYouClientTest : public testing::ScriptedClientFixture
{
protected:
    // Comes from the fixture's container, so the repository talks to the scripted server.
    ThankYouRepository& repository() { return *container->read(thankYouRepositoryProvider); }

    // An update whose texts need cleaning: spaces only, spaces around a name, spaces around a
    // link, and an empty link. The remaining fields keep their defaults, so the test also sees how
    // unset values are sent.
    static ThankYouUpdate update()
    {
        ThankYouUpdate update;
        update.enabled = true;
        update.note = QStringLiteral("   ");
        update.shopName = QStringLiteral(" آرین ");
        // Starting from an empty BusinessSocials puts the keys in place, so the lines below only
        // fill in values by position.
        update.socials = BusinessSocials{}.toMap();
        update.socials[0].second = QStringLiteral("  arian.shop ");
        update.socials[2].second = QStringLiteral("");
        return update;
    }
};

TEST_F(ThankYouClientTest, AnUpdateSendsAllElevenKeysTrimmedWithBlanksAsNull)
{
    script->add("PATCH", "/api/settings/thank-you",
                dataAnswer(Json{{"enabled", true}, {"shop_name", "آرین"}}));
    const ThankYouSettings saved = syncAwait(repository().updateSettings(update()));
    EXPECT_TRUE(saved.enabled);
    // The body is compared as text, so key order matters as well. Blank or unset texts are sent as
    // null and unset flags as false; leaving a key out would fail here.
    EXPECT_EQ(onlyRequest().body,
              R"({"enabled":true,"debt_reminders_enabled":false,"payment_receipts_enabled":false,)"
              R"("note":null,"shop_name":"آرین","instagram":"arian.shop","telegram":null,)"
              R"("whatsapp":null,"bale":null,"eitaa":null,"website":null})");
}

TEST_F(ThankYouClientTest, AnAnswerWithoutItsDataObjectIsNoInvoicingError)
{
    // A missing data key, a list, a bare list as the root, and null are all refused. The empty
    // list is not taken for an empty object, which would have read as valid default settings.
    for (const char* body :
         {R"({"enabled":true})", R"({"data":[]})", R"([])", R"({"data":null})"}) {
        script->add("GET", "/api/settings/thank-you", TestResponse(200, body));
        EXPECT_EQ(outcomeOf<InvoicingException>([&] { syncAwait(repository().getSettings()); }),
                  QStringLiteral("another error"))
            << body;
    }
}

// The parameter interface is added separately because the client fixture is not itself
// parameterized; inheriting from it keeps update() and the script available.
class ThankYouErrorTest : public ThankYouClientTest,
                          public ::testing::WithParamInterface<FailureAnswerCase>
{
};

TEST_P(ThankYouErrorTest, TheFirstFieldItemThenTheMessage)
{
    script->add("PATCH", "/api/settings/thank-you",
                TestResponse(GetParam().status, GetParam().body));
    EXPECT_EQ(
        outcomeOf<InvoicingException>([&] { syncAwait(repository().updateSettings(update())); }),
        GetParam().message);
}

// With "A" and "B" for the note and "C" for the shop name, only "A" is shown. Empty errors fall
// back to the message, and a message that is no text falls back to the generic one.
INSTANTIATE_TEST_SUITE_P(
    Bodies, ThankYouErrorTest,
    ::testing::Values(
        FailureAnswerCase{"FirstFieldFirstItem", 422,
                          R"({"message":"M","errors":{"note":["A","B"],"shop_name":["C"]}})",
                          QStringLiteral("A")},
        FailureAnswerCase{"EmptyErrorsGivesTheMessage", 422, R"({"message":"M","errors":{}})",
                          QStringLiteral("M")},
        FailureAnswerCase{"NoTextMessage", 500, R"({"message":5})", genericFallbackText()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ThankYouClientTest, NoAnswerGivesTheConnectionText)
{
    // The lambda hands over the task without awaiting it, so the helper decides when it runs.
    EXPECT_EQ(
        messageWhenNobodyAnswers<InvoicingException>(
            [this] { return container->read(thankYouRepositoryProvider)->getSettings(); }),
        QStringLiteral("اتصال به سرور برقرار نشد. اینترنت را بررسی کنید و دوباره تلاش کنید."));
}

class ThankYouControllerTest : public ThankYouClientTest
{
protected:
    void SetUp() override
    {
        // The id 4 is repeated in the business, the fixture's active tenant and the signed-in
        // state. They have to agree for the active business to be the one whose name the fallback
        // test expects.
        Tenant business;
        business.id = 4;
        business.name = QStringLiteral("فروشگاه آرین");
        activeTenant = 4;
        // The signed-in state is set directly, without a login request, and before the controller
        // is made.
        container->read(authControllerProvider.notifier())
            .setState(AuthAuthenticated{{business}, 4});
        controller = makeThankYouSettingsController(*container, nullptr);
    }
    // The test owns the controller. Deleting it here ends it before the container it was made
    // from, which lives until the fixture is destroyed.
    void TearDown() override { delete controller; }

    // Null until SetUp has finished, so the delete in TearDown does nothing if SetUp stops early.
    ThankYouSettingsController* controller = nullptr;
};

TEST_F(ThankYouControllerTest, ASaveKeepsTheServersShopNameAndFallsBackToTheBusinessName)
{
    const struct
    {
        const char* name;
        Json serverName;
        const char* sent;
    } cases[] = {
        {"the server's own name", "سوپر آرین", "سوپر آرین"},
        {"no name on the server", nullptr, "فروشگاه آرین"},
        {"an empty name on the server", "", "فروشگاه آرین"},
    };
    // Each round loads first, because the name sent by the save comes from what the server last
    // returned. The update itself sets no name. An empty name counts as none, just like null, and
    // gives way to the business name.
    for (const auto& c : cases) {
        script->add("GET", "/api/settings/thank-you",
                    dataAnswer(Json{{"shop_name", c.serverName}}));
        syncAwait(controller->load());
        script->add("PATCH", "/api/settings/thank-you", dataAnswer(Json::object()));
        syncAwait(controller->save(ThankYouUpdate{}));
        // Every round sends a GET and then a PATCH, so the last request is the save.
        const Json sent = Json::parse(server.requests().back().body);
        EXPECT_EQ(sent.at("shop_name"), c.sent) << c.name;
    }
}

TEST_F(ThankYouControllerTest, EveryEndOfALoadOrASaveLeavesItsBusyStateWithAMessage)
{
    QSignalSpy messages(controller, &ThankYouSettingsController::message);
    // A text in place of a flag makes the read throw. The controller must turn that into loadError
    // and end the loading state, and nothing may escape from load().
    script->add("GET", "/api/settings/thank-you", dataAnswer(Json{{"enabled", "yes"}}));
    syncAwait(controller->load());
    EXPECT_FALSE(controller->state().loading);
    EXPECT_EQ(controller->state().loadError, genericFallbackText()) << "a malformed answer";

    // The update is the same in all rounds, so the message depends on the answer: "enabled" true
    // gives the first text, while debt reminders alone give the plain one. A refusal and a
    // malformed answer are reported through the same signal.
    const struct
    {
        const char* name;
        TestResponse answer;
        QString message;
    } saves[] = {
        {"saved with the message on", dataAnswer(Json{{"enabled", true}}),
         ThankYouSettingsController::kSavedOnText},
        {"saved with it off", dataAnswer(Json{{"debt_reminders_enabled", true}}),
         ThankYouSettingsController::kSavedText},
        {"refused", TestResponse(422, R"({"errors":{"note":["بلند است"]}})"),
         QStringLiteral("بلند است")},
        {"a malformed answer", dataAnswer(Json{{"stats", "many"}}), genericFallbackText()},
    };
    for (const auto& c : saves) {
        messages.clear();
        script->add("PATCH", "/api/settings/thank-you", c.answer);
        syncAwait(controller->save(ThankYouUpdate{}));
        EXPECT_FALSE(controller->state().saving) << c.name;
        // Exactly one message per save, counted after the clear above. The assertion also stops
        // the test before an empty list is indexed.
        ASSERT_EQ(messages.size(), 1) << c.name;
        EXPECT_EQ(messages[0][0].toString(), c.message) << c.name;
    }
}

TEST_F(ThankYouControllerTest, ASecondSaveWhileOneRunsSendsNothing)
{
    script->add("PATCH", "/api/settings/thank-you", dataAnswer(Json::object()));
    // The task runs up to its first wait without being awaited, so the saving flag is already set
    // on the next line.
    auto first = controller->save(ThankYouUpdate{});
    EXPECT_TRUE(controller->state().saving);
    // This call has to finish on its own while the first is still pending. Only one answer is
    // scripted, and the final count of 1 shows that no second request went out.
    syncAwait(controller->save(ThankYouUpdate{}));
    syncAwait(std::move(first));
    EXPECT_EQ(server.requestCount(), 1);
}

} // namespace
} // namespace orvane

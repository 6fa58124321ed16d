#include "accounting/accounting_test_support.h"
#include "api/json_read.h"
#include "foundation/invoicing_exception.h"
#include "mudian/mudian_providers.h"
#include "mudian/mudian_repository.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::dataAnswer;
using testing::FailureAnswerCase;
using testing::syncAwait;
using testing::TestResponse;

TEST(MudianSettingsReadTest, DefaultsOfAnEmptyObject)
{
    const MudianSettings settings = MudianSettings::fromJson(Json::object());
    EXPECT_FALSE(settings.enabled);
    EXPECT_EQ(settings.mode, QStringLiteral("dry_run"));
    EXPECT_FALSE(settings.isLive());
    EXPECT_EQ(settings.deadlineDays, 7);
    EXPECT_EQ(settings.sendTime, QStringLiteral("23:30"));
    EXPECT_EQ(settings.lastCheckOk, std::nullopt);
    EXPECT_EQ(settings.lastCheckMessage, std::nullopt);
    EXPECT_TRUE(settings.steps.empty());
}

TEST(MudianSettingsReadTest, NestedObjectsStepsAndTruncatedDays)
{
    const MudianSettings settings = MudianSettings::fromJson(
        Json{{"enabled", true},
             {"mode", "live"},
             {"steps", Json::array({Json{{"key", "fiscal_id"}, {"done", true}, {"label", "شناسه"}},
                                    Json{{"key", "check"}}})},
             {"has_key", true},
             {"csr", "-----BEGIN CERTIFICATE REQUEST-----"},
             {"last_check", {{"ok", false}, {"message", "گواهی نامعتبر"}, {"at", "دیروز"}}},
             {"defaults", {{"organization_name", "آرین"}, {"national_id", nullptr}}},
             {"deadline_days", 9.8},
             {"certificate_expires_at", 12},
             {"ready", false}});
    EXPECT_TRUE(settings.isLive());
    ASSERT_EQ(settings.steps.size(), 2u);
    EXPECT_EQ(settings.steps[0], (MudianStep{QStringLiteral("fiscal_id"), true}));
    EXPECT_EQ(settings.steps[1], (MudianStep{QStringLiteral("check"), false}));
    EXPECT_EQ(settings.lastCheckOk, false);
    EXPECT_EQ(settings.lastCheckMessage, QStringLiteral("گواهی نامعتبر"));
    EXPECT_EQ(settings.defaultOrganizationName, QStringLiteral("آرین"));
    EXPECT_EQ(settings.defaultNationalId, std::nullopt);
    EXPECT_EQ(settings.deadlineDays, 9);

    for (const Json& bad :
         {Json{{"enabled", "true"}}, Json{{"mode", 1}}, Json{{"steps", Json::array({"fiscal_id"})}},
          Json{{"last_check", "ok"}}, Json{{"last_check", {{"ok", "yes"}}}},
          Json{{"deadline_days", "7"}}, Json{{"ready", "no"}},
          Json{{"steps", Json::array({Json{{"label", 3}}})}}})
        EXPECT_THROW(MudianSettings::fromJson(bad), MalformedAnswer) << bad.dump();
}

TEST(MudianOverviewReadTest, CountsInBodyOrderAndRequiredItemKeys)
{
    const Json item{{"invoice_id", 12.0},   {"number", 1004},   {"status", "rejected"},
                    {"date", "2025-04-01"}, {"days_left", 2.9}, {"total", 5000}};
    const MudianOverview overview =
        MudianOverview::fromJson(Json{{"counts", {{"sent", 2}, {"confirmed", 5.5}, {"none", 0}}},
                                      {"needs_attention", 1},
                                      {"items", Json::array({item})}});
    ASSERT_EQ(overview.counts.size(), 3u);
    EXPECT_EQ(overview.counts[0].first, QStringLiteral("sent"));
    EXPECT_EQ(overview.countOf(QStringLiteral("confirmed")), 5);
    EXPECT_EQ(overview.countOf(QStringLiteral("rejected")), 0);
    ASSERT_EQ(overview.items.size(), 1u);
    EXPECT_EQ(overview.items[0].invoiceId, 12);
    EXPECT_EQ(overview.items[0].number, QStringLiteral("1004"));
    EXPECT_EQ(overview.items[0].daysLeft, 2) << "2.9 days left is 2";
    EXPECT_EQ(overview.items[0].partyName, std::nullopt);

    const struct
    {
        const char* name;
        std::function<void(Json&)> damage;
    } cases[] = {
        {"no invoice id", [](Json& i) { i.erase("invoice_id"); }},
        {"no date", [](Json& i) { i.erase("date"); }},
        {"a date that does not read", [](Json& i) { i["date"] = "2025-13-01"; }},
        {"a text total", [](Json& i) { i["total"] = "5000"; }},
        {"a text days left", [](Json& i) { i["days_left"] = "2"; }},
    };
    for (const auto& c : cases) {
        Json broken = item;
        c.damage(broken);
        EXPECT_THROW(MudianOverview::fromJson(Json{{"items", Json::array({broken})}}),
                     MalformedAnswer)
            << c.name;
    }
    EXPECT_THROW(MudianOverview::fromJson(Json{{"counts", {{"sent", "2"}}}}), MalformedAnswer);
}

class MudianClientTest : public testing::ScriptedClientFixture
{
protected:
    MudianRepository& repository() { return *container->read(mudianRepositoryProvider); }
};

TEST_F(MudianClientTest, WritesSendOnlyWhatIsGiven)
{
    const struct
    {
        const char* name;
        std::string method, path;
        std::function<void(MudianRepository&)> call;
        std::string body;
    } cases[] = {
        {"the mode alone", "PATCH", "/api/settings/mudian",
         [](auto& r) {
             syncAwait(r.updateSettings(std::nullopt, QStringLiteral("live"), std::nullopt,
                                        std::nullopt));
         },
         R"({"mode":"live"})"},
        {"every setting", "PATCH", "/api/settings/mudian",
         [](auto& r) {
             syncAwait(r.updateSettings(true, QStringLiteral("dry_run"), QStringLiteral("A1B2C3"),
                                        QStringLiteral("4111")));
         },
         R"({"enabled":true,"mode":"dry_run","fiscal_id":"A1B2C3","economic_code":"4111"})"},
        {"a certificate of neither kind", "POST", "/api/settings/mudian/certificate",
         [](auto& r) { syncAwait(r.uploadCertificate(std::nullopt, false)); }, "{}"},
        {"a self-signed certificate", "POST", "/api/settings/mudian/certificate",
         [](auto& r) { syncAwait(r.uploadCertificate(std::nullopt, true)); },
         R"({"self_signed":true})"},
        {"a pasted certificate", "POST", "/api/settings/mudian/certificate",
         [](auto& r) { syncAwait(r.uploadCertificate(QStringLiteral("PEM"))); },
         R"({"certificate":"PEM"})"},
        {"a first key", "POST", "/api/settings/mudian/key",
         [](auto& r) { syncAwait(r.createKey(QStringLiteral("0012"), QStringLiteral("آرین"))); },
         R"({"organization_name":"آرین","national_id":"0012"})"},
        {"a replaced key", "POST", "/api/settings/mudian/key",
         [](auto& r) {
             syncAwait(r.createKey(QStringLiteral("0012"), QStringLiteral("آرین"), true));
         },
         R"({"organization_name":"آرین","national_id":"0012","replace":true})"},
        {"a connection check", "POST", "/api/settings/mudian/check",
         [](auto& r) { syncAwait(r.checkConnection()); }, ""},
    };
    for (const auto& c : cases) {
        script->add(c.method, c.path, dataAnswer(Json::object()));
        const int before = server.requestCount();
        c.call(repository());
        ASSERT_EQ(server.requestCount(), before + 1) << c.name;
        EXPECT_EQ(server.requests().back().body, c.body) << c.name;
    }
}

TEST_F(MudianClientTest, SendingReadsTheInvoiceBlockAndTheServersMessage)
{
    script->add("POST", "/api/invoices/31/mudian/send",
                dataAnswer(Json{{"mudian", {{"status", "sent"}, {"days_left", 2.9}}}}));
    const MudianInvoiceInfo info = syncAwait(repository().sendInvoice(31));
    EXPECT_EQ(info.status, QStringLiteral("sent"));
    EXPECT_EQ(info.daysLeft, 2);

    script->add("POST", "/api/invoices/32/mudian/send", dataAnswer(Json{{"status", "sent"}}));
    EXPECT_THROW(syncAwait(repository().sendInvoice(32)), MalformedAnswer) << "no data.mudian";

    script->add("POST", "/api/mudian/send-all", TestResponse(200, "{}"));
    EXPECT_EQ(syncAwait(repository().sendAll()), QStringLiteral("ارسال شروع شد."));
    script->add("POST", "/api/mudian/send-all",
                TestResponse(202, R"({"message":"۳ فاکتور در صف"})"));
    EXPECT_EQ(syncAwait(repository().sendAll()), QStringLiteral("۳ فاکتور در صف"));
}

class MudianErrorTest : public MudianClientTest,
                        public ::testing::WithParamInterface<FailureAnswerCase>
{
};

TEST_P(MudianErrorTest, TheFirstFieldItemThenTheMessage)
{
    script->add("GET", "/api/mudian/overview", TestResponse(GetParam().status, GetParam().body));
    EXPECT_EQ(outcomeOf<InvoicingException>([&] { syncAwait(repository().getOverview()); }),
              GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, MudianErrorTest,
    ::testing::Values(
        FailureAnswerCase{"FirstFieldFirstItem", 422,
                          R"({"message":"M","errors":{"fiscal_id":["A"],"mode":["B"]}})",
                          QStringLiteral("A")},
        FailureAnswerCase{"FirstItemInItsTextForm", 422, R"({"message":"M","errors":{"f":[12]}})",
                          QStringLiteral("12")},
        FailureAnswerCase{"EmptyErrorsGivesTheMessage", 422, R"({"message":"M","errors":{}})",
                          QStringLiteral("M")},
        FailureAnswerCase{"AFirstFieldThatIsNoListGivesTheMessage", 422,
                          R"({"message":"M","errors":{"f":"A","g":["B"]}})", QStringLiteral("M")},
        FailureAnswerCase{"NoMessage", 500, R"({"error":"x"})", genericFallbackText()},
        FailureAnswerCase{"NotJson", 500, "boom", genericFallbackText()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MudianClientTest, NoAnswerGivesTheConnectionTextAlsoForAGet)
{
    EXPECT_EQ(
        messageWhenNobodyAnswers<InvoicingException>(
            [this] { return container->read(mudianRepositoryProvider)->getSettings(); }),
        QStringLiteral("اتصال به سرور برقرار نشد. اینترنت را بررسی کنید و دوباره تلاش کنید."));
}

TEST_F(MudianClientTest, TheWatchedReadsFollowTheActiveBusinessAndEndWithTheirLastWatcher)
{
    using testing::driveUntil;
    for (const char* business : {"4", "6"}) {
        script->add("GET", "/api/settings/mudian", dataAnswer(Json{{"fiscal_id", business}}));
        script->add("GET", "/api/mudian/overview", dataAnswer(Json::object()));
    }
    const auto settingsOf = [&]() -> std::optional<QString> {
        const AsyncValue<MudianSettings> settings = container->read(mudianSettingsProvider);
        return settings.hasValue() ? settings.valueOrNull()->fiscalId : std::nullopt;
    };
    signInTo(4);
    {
        auto settings = container->listen(mudianSettingsProvider, [](auto&&...) {});
        auto overview = container->listen(mudianOverviewProvider, [](auto&&...) {});
        ASSERT_TRUE(driveUntil([&] {
            return settingsOf() == QStringLiteral("4") &&
                   container->read(mudianOverviewProvider).hasValue();
        }));
        signInTo(6);
        ASSERT_TRUE(driveUntil([&] { return settingsOf() == QStringLiteral("6"); }))
            << "another business reads its own settings";
        ASSERT_TRUE(driveUntil([&] { return server.requestCount() == 4; }));
    }
    testing::processEvents();
    EXPECT_FALSE(container->exists(mudianSettingsProvider)) << "nothing watches it any more";
    EXPECT_FALSE(container->exists(mudianOverviewProvider));
    EXPECT_EQ(server.requests().back().header("X-Tenant-Id"), "6");
}

} // namespace
} // namespace orvane

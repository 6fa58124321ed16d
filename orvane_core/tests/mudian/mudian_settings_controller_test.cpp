#include "accounting/accounting_test_support.h"
#include "api/connection_status.h"
#include "mudian/mudian_certificate_text.h"
#include "mudian/mudian_providers.h"
#include "mudian/mudian_repository.h"
#include "mudian/mudian_settings_controller.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::dataAnswer;
using testing::syncAwait;
using testing::TestResponse;

const QString kPem = QStringLiteral("-----BEGIN CERTIFICATE-----\n"
                                    "MIIBszCCAVmgAwIBAgIUe3Jv\n"
                                    "dmFuZQ==\n"
                                    "-----END CERTIFICATE-----");

TEST(MudianCertificateTextTest, OnlyOnePemCertificatePasses)
{
    EXPECT_EQ(certificateTextProblem(kPem), std::nullopt);
    EXPECT_EQ(certificateTextProblem(QStringLiteral("\n  ") + kPem + QStringLiteral("\r\n\n")),
              std::nullopt)
        << "blanks around it are the editor's";
    const struct
    {
        const char* name;
        QString text;
    } refused[] = {
        {"nothing", QString()},
        {"blanks", QStringLiteral("   \n")},
        {"a file name", QStringLiteral("C:\\certs\\arian.crt")},
        {"a signing request",
         QStringLiteral("-----BEGIN CERTIFICATE REQUEST-----\nMIIB\n-----END CERTIFICATE "
                        "REQUEST-----")},
        {"a key", QStringLiteral("-----BEGIN PRIVATE KEY-----\nMIIB\n-----END PRIVATE KEY-----")},
        {"no end line", QStringLiteral("-----BEGIN CERTIFICATE-----\nMIIBszCC")},
        {"the markers alone",
         QStringLiteral("-----BEGIN CERTIFICATE----------END CERTIFICATE-----")},
        {"a body that is not base64",
         QStringLiteral("-----BEGIN CERTIFICATE-----\nسلام دنیا\n-----END CERTIFICATE-----")},
        {"a body of the wrong length",
         QStringLiteral("-----BEGIN CERTIFICATE-----\nMIIBs\n-----END CERTIFICATE-----")},
        {"padding inside the body",
         QStringLiteral("-----BEGIN CERTIFICATE-----\nMI==MIIB\n-----END CERTIFICATE-----")},
        {"binary rubbish", QString::fromLatin1("\x01\x02\xff\xfe-----BEGIN CERTIFICATE-----")},
        {"two certificates run together", kPem + kPem},
    };
    for (const auto& c : refused)
        EXPECT_EQ(certificateTextProblem(c.text), kCertificateNotPemText) << c.name;
}

class MudianSettingsControllerTest : public testing::ScriptedClientFixture
{
protected:
    void SetUp() override
    {
        signInTo(4);
        controller = makeMudianSettingsController(*container, nullptr);
        sendAll = makeMudianSendAllController(*container, nullptr);
    }
    void TearDown() override
    {
        delete controller;
        delete sendAll;
    }

    MudianSettingsController* controller = nullptr;
    MudianSendAllController* sendAll = nullptr;
};

TEST_F(MudianSettingsControllerTest, DetailsAreSentTrimmedInCapitalsAndLatinDigits)
{
    script->add("PATCH", "/api/settings/mudian", dataAnswer(Json{{"fiscal_id", "A11216"}}));
    QSignalSpy messages(controller, &MudianSettingsController::message);
    syncAwait(controller->saveDetails(QStringLiteral(" a11216 "), QStringLiteral(" ۴۱۱۱۱۱۱۱۱۱۱ ")));
    EXPECT_EQ(onlyRequest().body, R"({"fiscal_id":"A11216","economic_code":"41111111111"})");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0][0].toString(), MudianSettingsController::kDetailsSavedText);
    EXPECT_EQ(controller->state().settings->fiscalId, QStringLiteral("A11216"));
}

TEST_F(MudianSettingsControllerTest, APastedTextThatIsNoCertificateIsRefusedWithoutARequest)
{
    QSignalSpy messages(controller, &MudianSettingsController::message);
    for (const QString& text :
         {QStringLiteral("not a certificate"), QString(), QString::fromLatin1("\x00\x01", 2)}) {
        messages.clear();
        syncAwait(controller->uploadCertificate(text));
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0][0].toString(), kCertificateNotPemText);
        EXPECT_FALSE(controller->running());
    }
    EXPECT_EQ(server.requestCount(), 0);

    script->add("POST", "/api/settings/mudian/certificate",
                dataAnswer(Json{{"has_certificate", true}}));
    syncAwait(controller->uploadCertificate(QStringLiteral("\n") + kPem + QStringLiteral("\n")));
    EXPECT_EQ(Json::parse(onlyRequest().body).at("certificate"), kPem.toStdString());
    EXPECT_TRUE(controller->state().settings->hasCertificate);
}

TEST_F(MudianSettingsControllerTest, EveryEndOfAStepClearsItsKeyAndSaysWhyItFailed)
{
    script->add("GET", "/api/settings/mudian", dataAnswer(Json{{"fiscal_id", "A11216"}}));
    syncAwait(controller->load());
    const MudianSettings shown = *controller->state().settings;
    QSignalSpy messages(controller, &MudianSettingsController::message);
    const struct
    {
        const char* name;
        TestResponse answer;
        QString message;
    } cases[] = {
        {"refused", TestResponse(422, R"({"message":"M","errors":{"check":["نشد"]}})"),
         QStringLiteral("نشد")},
        {"a body without data", TestResponse(200, R"({"ok":true})"), genericFallbackText()},
        {"a mistyped flag", dataAnswer(Json{{"has_key", "yes"}}), genericFallbackText()},
        {"a page of HTML", TestResponse(500, "<html>"), genericFallbackText()},
    };
    for (const auto& c : cases) {
        messages.clear();
        script->add("POST", "/api/settings/mudian/check", c.answer);
        syncAwait(controller->checkConnection());
        EXPECT_FALSE(controller->running()) << c.name;
        ASSERT_EQ(messages.size(), 1) << c.name;
        EXPECT_EQ(messages[0][0].toString(), c.message) << c.name;
        EXPECT_EQ(*controller->state().settings, shown) << c.name << ": the settings stay";
    }

    script->add("GET", "/api/settings/mudian", TestResponse(200, R"({"data":"settings"})"));
    syncAwait(controller->load());
    EXPECT_FALSE(controller->state().loading);
    EXPECT_EQ(controller->state().loadError, genericFallbackText());
}

TEST_F(MudianSettingsControllerTest, OneStepAtATime)
{
    script->add("PATCH", "/api/settings/mudian", dataAnswer(Json::object()));
    auto details = controller->saveDetails(QStringLiteral("A11216"), QStringLiteral("4111"));
    EXPECT_EQ(controller->state().runningKey, QStringLiteral("details"));
    syncAwait(controller->checkConnection());
    syncAwait(controller->uploadCertificate(QStringLiteral("rubbish")));
    syncAwait(std::move(details));
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_EQ(server.requests().back().path, "/api/settings/mudian");
}

TEST_F(MudianSettingsControllerTest, SendAllSendsOnceAndEveryEndClearsTheFlagWithAMessage)
{
    QSignalSpy messages(sendAll, &MudianSendAllController::message);
    script->add("POST", "/api/mudian/send-all", TestResponse(202, R"({"message":"۳ در صف"})"));
    auto first = sendAll->sendAll();
    EXPECT_TRUE(sendAll->sendingAll());
    syncAwait(sendAll->sendAll());
    syncAwait(std::move(first));
    EXPECT_EQ(server.requestCount(), 1) << "a second press while one runs asks nothing";

    for (const auto& [answer, text] :
         {std::pair{TestResponse(200, "[1]"), genericFallbackText()},
          std::pair{TestResponse(422, R"({"errors":{"mudian":["فعال نیست"]}})"),
                    QStringLiteral("فعال نیست")}}) {
        script->add("POST", "/api/mudian/send-all", answer);
        syncAwait(sendAll->sendAll());
        EXPECT_FALSE(sendAll->sendingAll());
        EXPECT_EQ(messages.back()[0].toString(), text);
    }
    EXPECT_EQ(messages[0][0].toString(), QStringLiteral("۳ در صف"));
}

} // namespace
} // namespace orvane

/*
 * Adds a party through the quick-add function and checks both outcomes: the created party, or a
 * text to show to the user. The request goes through the real client to a scripted server, and the
 * result is a variant, so a failure arrives as a value and not as an exception.
 */
#include "parties/party_picker_controller.h"
#include "parties/party_picker_providers.h"
#include "support/scripted_general_api.h"

namespace orvane {
namespace {

using testing::TestRequest;
using testing::TestResponse;

// A POST to the party list creates the party it is sent, under id 41.
class PartyQuickAddTest : public testing::ScriptedGeneralApi
{
protected:
    TestResponse route(const TestRequest& request) override
    {
        if (request.method != "POST" || request.path != "/api/parties")
            return TestResponse(404, R"({"message":"not here"})");
        // Echoing the body proves that the name and type were really sent; the id and the active
        // flag are added because a party cannot be read without them.
        Json party = Json::parse(request.body);
        party["id"] = 41;
        party["is_active"] = true;
        return TestResponse(201, Json{{"data", party}}.dump());
    }

    PartyQuickAddResult add(QString name)
    {
        const PartyQuickAdd quickAdd = container->read(partyQuickAddProvider);
        return testing::syncAwait(
            quickAdd(std::move(name), PartyType::supplier, QStringLiteral("09120000000")));
    }
};

TEST_F(PartyQuickAddTest, GivesTheCreatedParty)
{
    const PartyQuickAddResult result = add(QStringLiteral("پخش نور"));
    ASSERT_TRUE(std::holds_alternative<Party>(result));
    const Party& party = std::get<Party>(result);
    EXPECT_EQ(party.id, 41);
    EXPECT_EQ(party.name, QStringLiteral("پخش نور"));
    EXPECT_EQ(party.type, PartyType::supplier);
}

TEST_F(PartyQuickAddTest, AFailureBecomesTheTextToShow)
{
    // For a refusal the server's own `message` is shown, not the text under `errors`. A success
    // whose party lacks its id cannot be read, so the picker's fixed text takes its place.
    const struct
    {
        const char* name;
        TestResponse answer;
        QString text;
    } cases[] = {
        {"refused",
         TestResponse(422, R"({"message":"این نام قبلاً ثبت شده است.",)"
                           R"("errors":{"name":["تکراری"]}})"),
         QStringLiteral("این نام قبلاً ثبت شده است.")},
        {"unreadable", TestResponse(201, R"({"data":{"name":"بی‌شناسه"}})"),
         PartyPickerController::kUnexpectedText},
    };
    for (const auto& c : cases) {
        fail("POST /api/parties", c.answer);
        const PartyQuickAddResult result = add(QStringLiteral("تکراری"));
        ASSERT_TRUE(std::holds_alternative<QString>(result)) << c.name;
        EXPECT_EQ(std::get<QString>(result), c.text) << c.name;
    }
}

} // namespace
} // namespace orvane

/*
 * Checks what saving the account name does to an account that is already being watched. A
 * successful save must make the account be read from the server again, while a refusal must hand
 * back the server's message and cause no further read.
 */
#include "account/account_name.h"
#include "account/account_providers.h"
#include "account/user_account.h"
#include "support/general_client_fixture.h"

namespace orvane {
namespace {

using testing::syncAwait;
using testing::TestRequest;
using testing::TestResponse;

class AccountNameTest : public testing::GeneralClientFixture
{
protected:
    // The method is compared as well as the path, so the PATCH that saves a name is not counted as
    // a read.
    int reads()
    {
        int count = 0;
        for (const TestRequest& request : server.requests())
            count += request.method == "GET" && request.path == "/api/account";
        return count;
    }
};

TEST_F(AccountNameTest, ASavedNameReadsTheAccountAgainARefusalGivesItsMessage)
{
    const struct
    {
        const char* name;
        TestResponse answer;
        std::optional<QString> refusal;
    } cases[] = {
        {"saved", TestResponse(200, R"({"data":{"name":"سارا","mobile":"09120000000"}})"),
         std::nullopt},
        {"refused", TestResponse(422, R"({"message":"نام معتبر نیست"})"),
         QStringLiteral("نام معتبر نیست")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.setHandler([answer = c.answer](const TestRequest& request) {
            return request.method == "PATCH"
                       ? answer
                       : TestResponse(200, R"({"data":{"name":"قبلی","mobile":"0912"}})");
        });
        // The account is watched and loaded before the save, so a later GET can be told from the
        // first one.
        Subscription watching = container->listen(accountProvider, [](auto&&...) {});
        ASSERT_TRUE(
            testing::driveUntil([&] { return container->read(accountProvider).hasValue(); }));
        const int readBefore = reads();

        EXPECT_EQ(syncAwait(saveAccountName(*container, QStringLiteral("سارا"))), c.refusal);
        if (c.refusal) {
            // Gives an unwanted read the chance to reach the server before the counts are
            // compared.
            testing::processEvents(5);
            EXPECT_EQ(reads(), readBefore);
        } else {
            EXPECT_TRUE(testing::driveUntil([&] { return reads() > readBefore; }));
        }
    }
}

} // namespace
} // namespace orvane

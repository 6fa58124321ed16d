#include "pos_remote/pos_remote_dismissal.h"
#include "pos_remote/pos_remote_models.h"
#include "pos_remote/pos_remote_providers.h"
#include "support/scripted_general_api.h"

#include <mutex>

namespace orvane {
namespace {

using testing::TestRequest;
using testing::TestResponse;

class PosRemoteDismissalTest : public testing::ScriptedGeneralApi
{
protected:
    TestResponse route(const TestRequest& request) override
    {
        if (request.path == "/api/pos-payment-requests/unresolved")
            return TestResponse(200, R"({"data":[{"id":"pr-3","status":"unresolved"}]})");
        if (request.method == "POST") {
            std::lock_guard lock(m_mutex);
            m_bodies.push_back(request.path + " " + request.body);
            return TestResponse(200, "{}");
        }
        return TestResponse(404, "{}");
    }

    std::vector<std::string> bodies()
    {
        std::lock_guard lock(m_mutex);
        return m_bodies;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_bodies;
};

TEST_F(PosRemoteDismissalTest, EitherAnswerReadsTheUnresolvedListAgain)
{
    const struct
    {
        const char* resolution;
        std::optional<TestResponse> refusal;
    } cases[] = {
        {"recorded_manually", std::nullopt},
        {"not_charged", TestResponse(500, R"({"message":"نشد"})")},
    };
    const std::string label = "POST /api/pos-payment-requests/pr-3/dismiss";
    const std::string list = "GET /api/pos-payment-requests/unresolved";
    Subscription watching = container->listen(posRemoteUnresolvedProvider, [](auto&&...) {});
    awaitSeen(list, 1);
    int sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resolution);
        if (c.refusal)
            fail(label, *c.refusal);
        const int readBefore = seen(list);
        bool done = false;
        auto dismissal = [&]() -> QCoro::Task<> {
            co_await dismissPosRemoteRequest(*container, QStringLiteral("pr-3"),
                                             QString::fromLatin1(c.resolution));
            done = true;
        };
        auto task = dismissal();
        ASSERT_TRUE(testing::driveUntil([&] { return done; })) << "never throws, always ends";
        ++sent;
        EXPECT_EQ(seen(label), sent);
        awaitSeen(list, readBefore + 1);
        succeed(label);
    }
    const std::vector<std::string> answered = bodies();
    ASSERT_EQ(answered.size(), 1u) << "the refused one never reached the route";
    EXPECT_NE(answered.front().find(R"("resolution":"recorded_manually")"), std::string::npos)
        << answered.front();
}

} // namespace
} // namespace orvane

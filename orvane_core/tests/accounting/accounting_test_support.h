#pragma once

// A general API client against scripted answers, signed in to one business, for the
// accounting clients and controllers.

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "auth/auth_state.h"
#include "catalog/categories_test_support.h"
#include "support/general_client_fixture.h"

#include <functional>
#include <optional>
#include <string>

namespace orvane::testing {

inline TestResponse dataAnswer(const Json& data, int status = 200)
{
    return TestResponse(status, Json{{"data", data}}.dump());
}

class ScriptedClientFixture : public GeneralClientFixture
{
protected:
    ScriptedClientFixture() { script->answerOn(server); }
    ~ScriptedClientFixture() override { script->shutDown(); }

    void signInTo(qint64 business)
    {
        activeTenant = business;
        container->read(authControllerProvider.notifier())
            .setState(AuthAuthenticated{{}, business});
    }

    // The one request a call made, after it finished; fails the test when there was not one.
    TestRequest onlyRequest() const
    {
        const auto requests = server.requests();
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? TestRequest{} : requests.back();
    }

    // Waits until the scripted answers have been claimed by `count` requests: a held answer is
    // then surely the one the earlier request waits for, whatever order later requests arrive in.
    void awaitClaimed(std::size_t count)
    {
        ASSERT_TRUE(driveUntil([&] { return script->taken() == count; }))
            << script->taken() << " of " << count << " answers claimed";
    }

    // The message of the area exception `run` ends in; "succeeded" or "another error" otherwise.
    template<typename AreaException> static QString outcomeOf(const std::function<void()>& run)
    {
        try {
            run();
        } catch (const AreaException& error) {
            return error.message();
        } catch (...) {
            return QStringLiteral("another error");
        }
        return QStringLiteral("succeeded");
    }

    std::shared_ptr<AnswerScript> script = std::make_shared<AnswerScript>();
};

// An error answer and the message an area makes of it.
struct FailureAnswerCase
{
    const char* name;
    int status;
    std::string body;
    QString message;
};

inline void PrintTo(const FailureAnswerCase& c, std::ostream* os)
{
    *os << c.name;
}

} // namespace orvane::testing

#pragma once

// A root scope whose hub client talks to a scripted local server, with a fake clock, an in-memory
// keyring and the source tree's asset bundle, for driving the sign-in screens.

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "handoff/handoff_providers.h"
#include "platform/storage/preferences_store.h"
#include "platform/testing/kept_clock.h"
#include "platform/testing/sync_await.h"
#include "platform/testing/test_http_server.h"
#include "platform/time/clock.h"
#include "support/local_scope.h"
#include "support/typing.h"
#include "widgets/asset_bundle.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orvane::testing {

using namespace std::chrono_literals;

// The hub as the sign-in screens meet it. Tokens for the password "pw" and for the tickets it
// hands out; one business; scripted answers for the code and QR routes. Used on the server
// thread, set from the test.
class ScriptedHub
{
public:
    static inline const std::string kOtpTicket = "otp-ticket";
    static inline const std::string kQrTicket = "qr-ticket";

    // The answer to every request on `path` from now on.
    void answer(const std::string& path, TestResponse response)
    {
        std::lock_guard lock(m_mutex);
        m_answers.insert_or_assign(path, std::move(response));
    }

    TestResponse handle(const TestRequest& request)
    {
        std::lock_guard lock(m_mutex);
        if (const auto it = m_answers.find(request.path); it != m_answers.end())
            return it->second;
        if (request.path == "/oauth/token") {
            const std::string password = bodyOf(request).value("password", "");
            if (password == "pw" || password == kOtpTicket || password == kQrTicket)
                return {200, R"({"access_token":"a","refresh_token":"r","expires_in":3600})"};
            return {400, R"({"error":"invalid_grant"})"};
        }
        if (request.path == "/api/auth/otp/request")
            return {200, R"({"channel":"bale","resend_after":60})"};
        if (request.path == "/api/auth/otp/verify")
            return {200, Json{{"ticket", kOtpTicket}}.dump()};
        if (request.path == "/api/tenants")
            return {200, R"({"data":[{"id":1,"name":"shop","status":"active","role":"owner"}]})"};
        if (request.path == "/api/tenants/1/activate")
            return {200, "{}"};
        if (request.path == "/api/auth/qr/claim")
            return {200, R"({"claim":"claim-1"})"};
        if (request.path.starts_with("/api/auth/qr/claims/"))
            return {200, R"({"state":"waiting"})"};
        return {404, "{}"};
    }

private:
    std::mutex m_mutex;
    std::map<std::string, TestResponse> m_answers;
};

class SignInFixture : public ::testing::Test
{
protected:
    SignInFixture()
    {
        server.setHandler([hub = hub](const TestRequest& request) { return hub->handle(request); });
    }

    // A sign-in still waiting for the server holds the sign-in client, which reads this test's
    // clock when the answer comes: stopping the server answers it, and it must land while the
    // clock and the scope still live.
    ~SignInFixture() override
    {
        m_server.reset();
        driveUntil([&] { return !std::holds_alternative<AuthAuthenticating>(session()); });
    }

    std::unique_ptr<ProviderContainer> makeContainer(std::vector<Override> extra = {})
    {
        extra.push_back(clockProvider.overrideWithValue(&clock));
        std::vector<Override> overrides = localScopeOverrides(server.baseUrl(), std::move(extra));
        return std::make_unique<ProviderContainer>(std::move(overrides));
    }

    AuthState session() { return container->read(authControllerProvider); }

    // Requests the server saw on `path`, in order.
    std::vector<TestRequest> requestsTo(const std::string& path) const
    {
        std::vector<TestRequest> matching;
        for (const TestRequest& request : server.requests())
            if (request.path == path)
                matching.push_back(request);
        return matching;
    }

    void awaitRequests(const std::string& path, size_t count)
    {
        ASSERT_TRUE(driveUntil([&] { return requestsTo(path).size() >= count; }))
            << "the server saw " << requestsTo(path).size() << " of " << count << " requests to "
            << path;
    }

    // Lets a few turns of the event loop run, with real replies in flight, and checks that no
    // new request reached `path`.
    void expectNoMoreRequests(const std::string& path, size_t count)
    {
        driveUntil([] { return false; }, 150);
        EXPECT_EQ(requestsTo(path).size(), count) << "unexpected requests to " << path;
    }

    template<typename W> static W* find(QWidget& root, const QString& key)
    {
        W* widget = root.findChild<W*>(key);
        if (!widget)
            ADD_FAILURE() << "no widget " << key.toStdString();
        return widget;
    }

    // Shown, as the user would see it (every parent shown too).
    static bool shown(QWidget* widget) { return widget && widget->isVisible(); }

    static void type(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        typeText(field, text);
    }

    static void pressEnter(QLineEdit* field) { QTest::keyClick(field, Qt::Key_Return); }

    static void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

private:
    std::unique_ptr<TestHttpServer> m_server = std::make_unique<TestHttpServer>();

protected:
    TestHttpServer& server = *m_server;
    std::shared_ptr<ScriptedHub> hub = std::make_shared<ScriptedHub>();
    FakeClock& clock = testing::keptFakeClock();
    std::unique_ptr<ProviderContainer> container = makeContainer();
};

} // namespace orvane::testing

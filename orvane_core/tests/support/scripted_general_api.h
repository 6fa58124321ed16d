#pragma once

// A general API fixture for controller tests: the test server answers through `route`, failures
// can be switched on per request, and every answer passes the gate, which holds it while
// `gate->holds` says so. It is signed in to business 1, as every screen that moves money is.

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "auth/auth_state.h"
#include "support/answer_gate.h"
#include "support/general_client_fixture.h"

#include <QUrlQuery>

#include <map>
#include <mutex>
#include <string>

namespace orvane::testing {

class ScriptedGeneralApi : public GeneralClientFixture
{
protected:
    ScriptedGeneralApi()
    {
        gate->holds = [](const HttpRequest&) { return false; };
        server.setHandler([this](const TestRequest& request) {
            const std::string label = labelOf(request);
            {
                std::lock_guard lock(m_mutex);
                ++m_seen[label];
                if (const auto failure = m_failures.find(label); failure != m_failures.end())
                    return failure->second;
            }
            return route(request);
        });
        general().addInterceptor(gate);
        activeTenant = 1;
        container->read(authControllerProvider.notifier()).setState(AuthAuthenticated{{}, 1});
    }

    // The handler calls the derived fixture's `route`, so the server stops while the whole
    // fixture still stands: by the time this base's destructor runs, `route` is gone, and a
    // request still between the count and its answer would call it.
    void TearDown() override { stopAnswering(); }
    ~ScriptedGeneralApi() override { stopAnswering(); }

    void stopAnswering()
    {
        gate->openAll();
        server.stop();
    }

    // Runs on the server's thread.
    virtual TestResponse route(const TestRequest& request) = 0;

    // "GET /api/cheques page=2", as the gate labels the same request.
    static std::string labelOf(const TestRequest& request)
    {
        std::string label = request.method + " " + request.path;
        const QUrlQuery query(QString::fromStdString(request.rawQuery));
        if (query.hasQueryItem(QStringLiteral("page")))
            label += " page=" + query.queryItemValue(QStringLiteral("page")).toStdString();
        return label;
    }

    static int pageOf(const TestRequest& request)
    {
        const QUrlQuery query(QString::fromStdString(request.rawQuery));
        return query.hasQueryItem(QStringLiteral("page"))
                   ? query.queryItemValue(QStringLiteral("page")).toInt()
                   : 1;
    }

    static QString queryValue(const TestRequest& request, const char* key)
    {
        return QUrlQuery(QString::fromStdString(request.rawQuery))
            .queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
    }

    void fail(const std::string& label, TestResponse response)
    {
        std::lock_guard lock(m_mutex);
        m_failures.insert_or_assign(label, std::move(response));
    }
    void succeed(const std::string& label)
    {
        std::lock_guard lock(m_mutex);
        m_failures.erase(label);
    }
    int seen(const std::string& label)
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_seen.find(label);
        return it == m_seen.end() ? 0 : it->second;
    }

    void awaitHeld(int count)
    {
        ASSERT_TRUE(driveUntil([&] { return gate->count() >= count; }))
            << "held " << gate->count() << " of " << count;
    }
    void awaitSeen(const std::string& label, int count)
    {
        ASSERT_TRUE(driveUntil([&] { return seen(label) >= count; }))
            << label << " seen " << seen(label) << " of " << count;
    }

    std::shared_ptr<AnswerGate> gate = std::make_shared<AnswerGate>();

private:
    std::mutex m_mutex;
    std::map<std::string, TestResponse> m_failures;
    std::map<std::string, int> m_seen;
};

} // namespace orvane::testing

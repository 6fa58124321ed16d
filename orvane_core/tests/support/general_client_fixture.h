#pragma once

// A root scope whose API clients talk to a local test server, with a fake clock, an in-memory
// keyring and a scripted session renewal.

#include "api/api_providers.h"
#include "api/connection_status.h"
#include "api/hub_api_client.h"
#include "auth/models/auth_session.h"
#include "auth/secure_token_storage.h"
#include "foundation/foundation_providers.h"
#include "platform/http/http_client.h"
#include "platform/http/http_types.h"
#include "platform/storage/secure_storage.h"
#include "platform/testing/kept_clock.h"
#include "platform/testing/sync_await.h"
#include "platform/testing/test_http_server.h"
#include "platform/time/clock.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace orvane::testing {

// A request running in the background, so a test can move the fake clock while it waits.
struct Pending
{
    struct State
    {
        bool done = false;
        std::optional<HttpResponse> response;
        std::optional<HttpFailure> failure;
        std::exception_ptr other;
    };
    std::shared_ptr<State> state = std::make_shared<State>();

    bool done() const { return state->done; }
    int status() const
    {
        if (state->response)
            return state->response->status;
        return state->failure && state->failure->response() ? state->failure->response()->status
                                                            : -1;
    }
};

inline QCoro::Task<> runInto(QCoro::Task<HttpResponse> task, std::shared_ptr<Pending::State> state)
{
    try {
        state->response = co_await std::move(task);
    } catch (const HttpFailure& failure) {
        state->failure = failure;
    } catch (...) {
        state->other = std::current_exception();
    }
    state->done = true;
}

inline Pending start(QCoro::Task<HttpResponse> task)
{
    Pending pending;
    runInto(std::move(task), pending.state);
    return pending;
}

class GeneralClientFixture : public ::testing::Test
{
protected:
    TestHttpServer server;
    FakeClock& clock = testing::keptFakeClock();
    std::shared_ptr<MemorySecureStorage> secure = std::make_shared<MemorySecureStorage>();
    // What the program's business reader and renewal read. It lasts the process, as the clock
    // does: a request may fail after its test ended and go on to read the business or renew.
    struct ClientState
    {
        std::optional<qint64> activeTenant;
        int refreshCalls = 0;
        // What a renewal does; by default it fails.
        std::function<QCoro::Task<bool>()> onRefresh = []() -> QCoro::Task<bool> {
            co_return false;
        };
    };
    ClientState& clientState = testing::keptForTheProcess<ClientState>();
    std::optional<qint64>& activeTenant = clientState.activeTenant;
    int& refreshCalls = clientState.refreshCalls;
    std::function<QCoro::Task<bool>()>& onRefresh = clientState.onRefresh;

    std::unique_ptr<ProviderContainer> container = makeContainer();

    std::unique_ptr<ProviderContainer> makeContainer(const QString& generalBase = {},
                                                     std::vector<Override> overrides = {})
    {
        overrides.push_back(generalApiBaseUrlProvider.overrideWithValue(
            generalBase.isEmpty() ? server.baseUrl() : generalBase));
        overrides.push_back(hubBaseUrlProvider.overrideWithValue(server.baseUrl()));
        overrides.push_back(clockProvider.overrideWithValue(&clock));
        overrides.push_back(
            secureStorageProvider.overrideWithValue(std::shared_ptr<SecureStorage>(secure)));
        overrides.push_back(
            tokenRefresherProvider.overrideWithValue(TokenRefresher([state = &clientState] {
                ++state->refreshCalls;
                return state->onRefresh();
            })));
        overrides.push_back(activeTenantReaderProvider.overrideWithValue(activeTenantReader()));
        return std::make_unique<ProviderContainer>(std::move(overrides));
    }

    // Reads activeTenant as it is when asked.
    ActiveTenantReader activeTenantReader() const
    {
        return [state = &clientState] { return state->activeTenant; };
    }

    HttpClient& general() { return container->read(generalApiClientProvider)->http(); }
    HttpClient& hub() { return container->read(hubApiClientProvider)->http(); }
    bool reachable() { return container->read(connectionStatusProvider); }

    void storeSession(const QString& accessToken)
    {
        AuthSession session{accessToken, QStringLiteral("refresh-") + accessToken,
                            QDateTime(QDate(2030, 1, 1), QTime(0, 0))};
        // As the program stores one: through the token storage, which keeps it in memory too.
        syncAwait(container->read(tokenStorageProvider)->saveSession(session));
    }

    // Waits until the request has been received `count` times.
    void awaitRequests(int count)
    {
        ASSERT_TRUE(driveUntil([&] { return server.requestCount() >= count; }))
            << "server saw " << server.requestCount() << " of " << count << " requests";
    }

    // Waits until exactly the given delays are pending on the fake clock.
    void awaitPendingDelays(std::vector<std::chrono::milliseconds> delays)
    {
        ASSERT_TRUE(driveUntil([&] { return clock.pendingDelays() == delays; }))
            << "pending timers: " << clock.pendingTimers();
    }

    void awaitDone(const Pending& pending)
    {
        ASSERT_TRUE(driveUntil([&] { return pending.done(); })) << "request never finished";
    }

    // Points the clients at a port nobody listens on, then makes the request with `start`; the
    // chain tries twice more on the fake clock before giving up. Answers the message of the area
    // exception it ends in ("succeeded" or "another error" otherwise).
    template<typename AreaException, typename Start> QString messageWhenNobodyAnswers(Start start)
    {
        using namespace std::chrono_literals;
        const RefusingPort gone;
        const QString closedBase = gone.baseUrl();
        container = makeContainer(closedBase);
        auto outcome = std::make_shared<std::optional<QString>>();
        recordOutcome<AreaException>(start(), outcome);
        awaitPendingDelays({600ms});
        clock.advance(600ms);
        awaitPendingDelays({1200ms});
        clock.advance(1200ms);
        if (!driveUntil([&] { return outcome->has_value(); }))
            return QStringLiteral("no outcome");
        return **outcome;
    }

private:
    template<typename AreaException, typename T>
    static QCoro::Task<> recordOutcome(QCoro::Task<T> task,
                                       std::shared_ptr<std::optional<QString>> message)
    {
        try {
            co_await std::move(task);
            *message = QStringLiteral("succeeded");
        } catch (const AreaException& error) {
            *message = error.message();
        } catch (...) {
            *message = QStringLiteral("another error");
        }
    }
};

inline TestResponse status(int code, std::string body = "{}")
{
    TestResponse response;
    response.status = code;
    response.body = std::move(body);
    return response;
}

} // namespace orvane::testing

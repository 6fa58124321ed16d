// A repository may be dropped (its provider rebuilt, its screen closed) while one of its requests
// is on the wire: the request must still finish on its own, touching nothing of the repository.

#include "announcements/announcement_repository.h"
#include "auth/auth_repository.h"
#include "auth/secure_token_storage.h"
#include "catalog/category_repository.h"
#include "handoff/handoff_repository.h"
#include "invoicing/invoice_repository.h"
#include "parties/party_repository.h"
#include "platform/storage/secure_storage.h"
#include "platform/testing/sync_await.h"
#include "platform/testing/test_http_server.h"
#include "platform/time/clock.h"
#include "tenant/tenant_repository.h"

#include <gtest/gtest.h>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

namespace orvane {
namespace {

using testing::TestHttpServer;
using testing::TestRequest;
using testing::TestResponse;

// A request the server holds until the test lets it go.
struct HeldAnswer
{
    // Both flags are atomic because two threads share them: the handler sets arrived and polls
    // released on the server's thread, while the test does the opposite on its own.
    std::atomic<bool> arrived{false};
    std::atomic<bool> released{false};
};

// The running call, reduced to a text, and the only owner of the repository that started it.
struct StartedCall
{
    QCoro::Task<QString> result;
    // Held without its type, since the cases use different repositories. The pointer still
    // remembers how to destroy the original object, so resetting it runs the real destructor.
    std::shared_ptr<void> repository;
};

// Awaits the task and reduces its value to text, so calls with different results fit one
// StartedCall. Both parameters are taken by value: a coroutine keeps such parameters in its frame,
// whereas a reference could dangle once the lambda that started it has returned.
template<typename T, typename Describe>
QCoro::Task<QString> described(QCoro::Task<T> task, Describe describe)
{
    co_return describe(co_await std::move(task));
}

// Adds to the access token whether the session was in the storage by the time login finished. The
// storage comes as a shared pointer, so it can be read back after the repository has gone. For the
// answer used below the text is "a stored".
QCoro::Task<QString> signedInAndStored(QCoro::Task<AuthSession> task,
                                       std::shared_ptr<TokenStorage> storage)
{
    const AuthSession session = co_await std::move(task);
    const std::optional<AuthSession> stored = co_await storage->readSession();
    co_return session.accessToken +
        (stored == session ? QStringLiteral(" stored") : QStringLiteral(" not stored"));
}

// How many items a list answer held.
constexpr auto countOf = [](const auto& list) { return QString::number(list.size()); };

class RequestLifetimeTest : public ::testing::Test
{
protected:
    // Matters when the arrival assertion ends the test early, before released was set. The body
    // runs ahead of the destruction of the members.
    ~RequestLifetimeTest() override
    {
        // The server thread may be waiting in the handler; it must return before the server stops.
        held.released = true;
    }

    // Declared before the server, so the server stops before the handler's state goes away.
    HeldAnswer held;
    FakeClock clock;
    TestHttpServer server;
};

// Each case starts a call, waits for it to reach the server, destroys the repository, and then
// lets the server answer. The call must still produce its expected text, so what it needs has to
// be kept alive by the running request itself.
TEST_F(RequestLifetimeTest, ARequestOutlivesTheRepositoryThatSentIt)
{
    const struct
    {
        const char* name;
        std::string answer;
        // Builds a repository around the client it is given and starts one call on it. The local
        // pointer ends with the lambda, leaving the one in StartedCall as the sole owner.
        std::function<StartedCall(std::shared_ptr<HubApiClient>, Clock*)> start;
        QString expected;
    } cases[] = {
        {"businesses", R"({"data":[]})",
         [](auto hub, Clock*) {
             auto repository = std::make_shared<TenantRepository>(std::move(hub));
             return StartedCall{described(repository->listTenants(), countOf), repository};
         },
         QStringLiteral("0")},
        {"password sign-in", R"({"access_token":"a","refresh_token":"r","expires_in":60})",
         [](auto hub, Clock* clock) {
             auto storage =
                 std::make_shared<SecureTokenStorage>(std::make_shared<MemorySecureStorage>());
             auto repository = std::make_shared<AuthRepository>(std::move(hub), storage,
                                                                QStringLiteral("client"), clock);
             return StartedCall{
                 signedInAndStored(repository->login(QStringLiteral("u"), QStringLiteral("p")),
                                   storage),
                 repository};
         },
         QStringLiteral("a stored")},
        {"categories", R"({"data":[]})",
         [](auto hub, Clock*) {
             auto repository = std::make_shared<ProductCategoryRepository>(std::move(hub));
             return StartedCall{described(repository->listCategories(), countOf), repository};
         },
         QStringLiteral("0")},
        {"parties", R"({"data":[],"meta":{"current_page":1,"last_page":1}})",
         [](auto hub, Clock*) {
             auto repository = std::make_shared<PartyRepository>(std::move(hub));
             return StartedCall{described(repository->searchParties(QStringLiteral("x")), countOf),
                                repository};
         },
         QStringLiteral("0")},
        {"invoices", R"({"data":[],"meta":{"current_page":1,"last_page":1}})",
         [](auto hub, Clock*) {
             auto repository = std::make_shared<InvoiceRepository>(std::move(hub));
             return StartedCall{
                 described(repository->listInvoices({}),
                           [](const InvoicePage& page) { return countOf(page.data); }),
                 repository};
         },
         QStringLiteral("0")},
        {"hand-off code", R"({"code":"q1"})",
         [](auto hub, Clock*) {
             auto repository =
                 std::make_shared<HandoffRepository>(std::move(hub), QStringLiteral("app"));
             return StartedCall{described(repository->createQr(),
                                          [](const QrCreated& created) { return created.code; }),
                                repository};
         },
         QStringLiteral("q1")},
        {"announcements", R"({"data":[]})",
         [](auto hub, Clock*) {
             auto repository =
                 std::make_shared<AnnouncementRepository>(std::move(hub), QStringLiteral("app"));
             return StartedCall{described(repository->fetch(), countOf), repository};
         },
         QStringLiteral("0")},
    };

    for (const auto& c : cases) {
        // After an earlier case both flags are still set. Left so, the wait for arrival would end
        // at once and the handler would not hold its answer.
        held.arrived = false;
        held.released = false;
        server.setHandler([this, answer = c.answer](const TestRequest&) {
            held.arrived = true;
            while (!held.released)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return TestResponse(200, answer);
        });
        StartedCall call = c.start(std::make_shared<HubApiClient>(server.baseUrl()), &clock);
        // Without this wait the repository could go before its request had reached the server,
        // which is a different situation from the one tested.
        ASSERT_TRUE(testing::driveUntil([&] { return held.arrived.load(); })) << c.name;
        // The repository held the only reference to its client.
        call.repository.reset();
        // The order counts: the answer is let go after the repository was released, so the code
        // that handles it runs without one.
        held.released = true;
        try {
            EXPECT_EQ(testing::syncAwait(std::move(call.result)), c.expected) << c.name;
        } catch (const std::exception& error) {
            // An exception is recorded against its case, and the loop goes on to the next.
            ADD_FAILURE() << c.name << " failed once its repository was gone: " << error.what();
        }
    }
}

} // namespace
} // namespace orvane

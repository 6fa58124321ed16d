/*
 * Tests the POS remote providers against scripted HTTP answers, the stored terminal id against an
 * in-memory store, and the default channel on a desktop. In the provider tests a request goes
 * through the fixture's route or a scripted failure, and the result is read back from the
 * container once events have been driven far enough. The last two tests build their own container
 * and need no HTTP script.
 */
#include "foundation/foundation_providers.h"
#include "platform/storage/preferences_store.h"
#include "pos_remote/pos_remote_channel.h"
#include "pos_remote/pos_remote_models.h"
#include "pos_remote/pos_remote_providers.h"
#include "pos_remote/pos_remote_terminal_id_controller.h"
#include "support/scripted_general_api.h"

namespace orvane {
namespace {

using testing::syncAwait;
using testing::TestRequest;
using testing::TestResponse;

class PosRemoteProvidersTest : public testing::ScriptedGeneralApi
{
protected:
    TestResponse route(const TestRequest& request) override
    {
        if (request.path == "/api/pos-terminals")
            return TestResponse(200, R"({"data":[{"id":"t1","online":false}]})");
        if (request.path == "/api/pos-payment-requests/unresolved")
            return TestResponse(200, R"({"data":[{"id":"pr-3","status":"unresolved"}]})");
        return TestResponse(404, "{}");
    }

    // The listener ignores its arguments; what counts is the subscription, which is kept in
    // watching so that the provider stays listened to after this call returns.
    template<typename Entry> void watch(const Entry& entry)
    {
        watching.push_back(container->listen(entry, [](auto&&...) {}));
    }

    // As a member of the derived fixture, this is destroyed before the base class's members, so
    // the subscriptions go before the inherited container.
    std::vector<Subscription> watching;
};

TEST_F(PosRemoteProvidersTest, TheListsFallBackToEmptyOnAnyFailure)
{
    // The two failing cases differ in kind: one is an HTTP 500, the other a 200 whose id is the
    // number 7 instead of a string. Both must end as an empty list, not as an error.
    const struct
    {
        const char* name;
        TestResponse answer; // nothing: the route's own
        bool fails;
    } cases[] = {
        {"answered", TestResponse(), false},
        {"refused", TestResponse(500, R"({"message":"نشد"})"), true},
        {"unreadable", TestResponse(200, R"({"data":[{"id":7}]})"), true},
    };
    for (const auto& c : cases) {
        if (c.fails) {
            fail("GET /api/pos-terminals", c.answer);
            fail("GET /api/pos-payment-requests/unresolved", c.answer);
        }
        // The answers are scripted first, then the previous case's subscriptions are dropped and
        // pending events run, and only then does the new case subscribe. Subscribing earlier could
        // fetch with the old answers.
        watching.clear();
        testing::processEvents();
        watch(posTerminalsProvider);
        watch(posRemoteUnresolvedProvider);
        watch(posRemoteAvailableProvider);
        // Waits for a value from both lists, so a provider that ended in an error state would fail
        // here, before the sizes are compared.
        ASSERT_TRUE(testing::driveUntil([&] {
            return container->read(posTerminalsProvider).hasValue() &&
                   container->read(posRemoteUnresolvedProvider).hasValue();
        })) << c.name;
        EXPECT_EQ(container->read(posTerminalsProvider).value().terminals.size(), c.fails ? 0u : 1u)
            << c.name;
        EXPECT_EQ(container->read(posRemoteUnresolvedProvider).value().size(), c.fails ? 0u : 1u)
            << c.name;
        // One terminal, even offline, makes remote payment available.
        EXPECT_EQ(container->read(posRemoteAvailableProvider), !c.fails) << c.name;
        // Lifts the scripted failures so they do not carry over into the next case.
        succeed("GET /api/pos-terminals");
        succeed("GET /api/pos-payment-requests/unresolved");
    }
}

TEST_F(PosRemoteProvidersTest, NotAvailableWhileTheTerminalsLoad)
{
    // The hold must be in place before the provider is watched, or the answer could arrive before
    // the loading state is checked.
    gate->holds = [](const HttpRequest&) { return true; };
    watch(posRemoteAvailableProvider);
    awaitHeld(1);
    // Availability is a plain bool, so loading reads as false; it turns true only after the held
    // request is let through.
    EXPECT_FALSE(container->read(posRemoteAvailableProvider));
    gate->openAll();
    ASSERT_TRUE(testing::driveUntil([&] { return container->read(posRemoteAvailableProvider); }));
}

TEST(PosRemoteTerminalIdTest, StoredUnderItsKeyAndRemovedWhenNone)
{
    auto store = std::make_shared<MemoryPreferencesStore>();
    // Stored before the container exists, so the first read has to pick up the saved id rather
    // than one set through the controller.
    syncAwait(store->setText(PosRemoteTerminalIdController::kKey, QStringLiteral("t-4")));
    ProviderContainer container(
        {sharedPreferencesProvider.overrideWithValue(std::shared_ptr<PreferencesStore>(store))});
    EXPECT_EQ(container.read(posRemoteTerminalIdProvider), QStringLiteral("t-4"));

    auto& controller = container.read(posRemoteTerminalIdProvider.notifier());
    syncAwait(controller.set(QStringLiteral("t-9")));
    // The key is spelled out here instead of using kKey, so changing the constant, which would
    // orphan ids already saved, fails the test.
    EXPECT_EQ(store->getText(QStringLiteral("pos_remote.terminal_id")), QStringLiteral("t-9"));
    EXPECT_EQ(container.read(posRemoteTerminalIdProvider), QStringLiteral("t-9"));
    syncAwait(controller.set(std::nullopt));
    // Setting no id must remove the entry, not leave an empty text behind.
    EXPECT_TRUE(store->keys(QStringLiteral("pos_remote")).isEmpty());
    EXPECT_EQ(container.read(posRemoteTerminalIdProvider), std::nullopt);
}

TEST(PosRemoteChannelTest, ADesktopIsNeverATerminal)
{
    // No overrides are given, so this reads the default channel.
    ProviderContainer container;
    const auto channel = container.read(posRemoteChannelProvider);
    EXPECT_EQ(syncAwait(channel->status()), PosRemoteStatus{});
    // Running a request reports its refusal as a result with a status and a message, so the caller
    // has something to show without catching an exception.
    const PosRunResult run = syncAwait(channel->runRequest(QStringLiteral("pr-1")));
    EXPECT_EQ(run.status, QStringLiteral("error"));
    EXPECT_EQ(
        run.message,
        QStringLiteral(
            "این قابلیت فقط روی دستگاه کارت‌خوان در دسترس است."));
    // The remaining calls must finish without throwing even though a desktop is no terminal.
    EXPECT_NO_THROW(syncAwait(channel->configure(QStringLiteral("http://x"), std::nullopt, 15,
                                                 QStringLiteral("s"), QStringLiteral("t"))));
    EXPECT_NO_THROW(syncAwait(channel->clear()));
    EXPECT_NO_THROW(syncAwait(channel->openOverlaySettings()));
    EXPECT_NO_THROW(syncAwait(channel->openBatterySettings()));
}

} // namespace
} // namespace orvane

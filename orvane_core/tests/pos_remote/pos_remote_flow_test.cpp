// The remote card payment flow against a scripted general API and a scripted realtime server:
// the phases a request goes through, what follows it (poll, socket or both) and what each action
// asks of the server, counted.

#include "platform/ui/detached.h"
#include "pos_remote/pos_remote_channel.h"
#include "pos_remote/pos_remote_flow.h"
#include "pos_remote/pos_remote_providers.h"
#include "pos_remote/pos_remote_repository.h"
#include "support/pusher_test_server.h"
#include "support/scripted_general_api.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::driveUntil;
using testing::PusherTestServer;
using testing::TestRequest;
using testing::TestResponse;

const std::string kCreate = "POST /api/pos-payment-requests";
const std::string kAuth = "POST /api/pos-payment-requests/realtime-auth";
const QString kRequestChanged = QStringLiteral("pos.request.changed");

std::string requestBody(const std::string& id, const std::string& status,
                        const std::string& extra = {})
{
    return R"({"data":{"id":")" + id + R"(","status":")" + status +
           R"(","invoice_id":41,"amount":1250000)" + extra + "}}";
}

// Answers on the UI thread; what a desktop never does, a paired terminal's bridge does here.
class RecordingTerminal final : public PosRemoteChannel
{
public:
    PosRunResult answer;
    mutable std::vector<QString> ran;

    QCoro::Task<PosRemoteStatus> status() const override { co_return PosRemoteStatus{}; }
    QCoro::Task<PosRunResult> runRequest(QString requestId) const override
    {
        ran.push_back(requestId);
        co_return answer;
    }
    QCoro::Task<> configure(QString, std::optional<QString>, int, QString, QString) const override
    {
        co_return;
    }
    QCoro::Task<> clear() const override { co_return; }
    QCoro::Task<> openOverlaySettings() const override { co_return; }
    QCoro::Task<> openBatterySettings() const override { co_return; }
};

class PosRemoteFlowTest : public testing::ScriptedGeneralApi
{
protected:
    PusherTestServer realtime;
    std::string createdStatus = "pending";
    std::string createdExtra = R"(,"can_cancel":true)";
    std::vector<std::unique_ptr<PosRemoteFlow>> flows;
    int changes = 0;

    TestResponse route(const TestRequest& request) override
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(request);
        const std::string one = "/api/pos-payment-requests/" + m_id;
        if (request.method == "POST" && request.path == "/api/pos-payment-requests")
            return TestResponse(201, requestBody(m_id, "pending", R"(,"can_cancel":true)"));
        if (request.path == "/api/pos-payment-requests/realtime-auth")
            return TestResponse(200, R"({"auth":"app-key:signature"})");
        if (request.method == "GET" && request.path == one)
            return TestResponse(200, requestBody(m_id, m_status, m_extra));
        if (request.method == "POST" && request.path == one + "/cancel")
            return TestResponse(200, requestBody(m_id, "cancelled"));
        return TestResponse(404, "{}");
    }

    // The id the next created request gets; it starts out pending.
    void createAs(const std::string& id)
    {
        std::lock_guard lock(m_mutex);
        m_id = id;
        m_status = "pending";
        m_extra.clear();
    }
    std::string requestId()
    {
        std::lock_guard lock(m_mutex);
        return m_id;
    }

    // What the server reports from the next read on.
    void serve(const std::string& status, const std::string& extra = {})
    {
        std::lock_guard lock(m_mutex);
        m_status = status;
        m_extra = extra;
    }

    std::vector<TestRequest> requests()
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

    std::string readLabel() { return "GET /api/pos-payment-requests/" + requestId(); }
    std::string cancelLabel()
    {
        return "POST /api/pos-payment-requests/" + requestId() + "/cancel";
    }
    QString channel() { return QString::fromStdString("private-pos-request." + requestId()); }
    int reads() { return seen(readLabel()); }

    PosRemoteFlow& makeFlow(bool withSocket, bool claim = false,
                            std::shared_ptr<const PosRemoteChannel> terminal = {})
    {
        PosRemoteFlow::Setup setup;
        setup.repository = container->read(posRemoteRepositoryProvider);
        setup.terminalChannel = terminal ? terminal : container->read(posRemoteChannelProvider);
        setup.invoiceId = 41;
        setup.terminalId = QStringLiteral("t-2");
        setup.claim = claim;
        if (withSocket)
            setup.realtime = realtime.config();
        flows.push_back(std::make_unique<PosRemoteFlow>(std::move(setup), clock));
        PosRemoteFlow& flow = *flows.back();
        QObject::connect(&flow, &PosRemoteFlow::changed, [this] { ++changes; });
        return flow;
    }

    void startAndAwait(PosRemoteFlow& flow, PosFlowPhase phase)
    {
        runDetached(flow.start());
        awaitPhase(flow, phase);
    }

    void awaitPhase(PosRemoteFlow& flow, PosFlowPhase phase)
    {
        ASSERT_TRUE(driveUntil([&] { return flow.phase() == phase; }))
            << "phase " << int(flow.phase()) << ", wanted " << int(phase);
    }

    // The `count`-th connection has subscribed its channel.
    void awaitSubscribed(int count = 1)
    {
        ASSERT_TRUE(driveUntil([&] {
            return realtime.connectionCount() >= count &&
                   !realtime.receivedEvents(QStringLiteral("pusher:subscribe"), count - 1).empty();
        })) << "never subscribed";
    }

    // One read more, asked for by one poll tick, and its answer taken in.
    void tick()
    {
        const int before = reads();
        const int changesBefore = changes;
        clock.advance(PosRemoteFlow::kPollInterval);
        awaitSeen(readLabel(), before + 1);
        awaitChange(changesBefore);
    }
    // The same, asked for by an event on the request's channel.
    void event()
    {
        const int before = reads();
        const int changesBefore = changes;
        realtime.sendEvent(channel(), kRequestChanged);
        awaitSeen(readLabel(), before + 1);
        awaitChange(changesBefore);
    }
    void awaitChange(int changesBefore)
    {
        ASSERT_TRUE(driveUntil([&] { return changes > changesBefore; })) << "no change told";
    }
    // Ticks until one read more has been asked for (failed reads tell nobody when they end).
    void tickUntilRead()
    {
        const int before = reads();
        for (int i = 0; i < 20; ++i) {
            clock.advance(PosRemoteFlow::kPollInterval);
            if (driveUntil([&] { return reads() > before; }, 300))
                return;
        }
        FAIL() << "no read";
    }

private:
    std::mutex m_mutex;
    std::string m_id = "pr-7";
    std::string m_status = "pending";
    std::string m_extra;
    std::vector<TestRequest> m_requests;
};

TEST_F(PosRemoteFlowTest, EachRunEndsInItsPhaseWithOneReadPerTickOrEvent)
{
    enum class By { poll, socket };
    struct Step
    {
        const char* status;
        PosFlowPhase phase;
    };
    const struct
    {
        const char* name;
        By by;
        std::vector<Step> steps;
        std::optional<QString> message;
    } cases[] = {
        {"paid by poll",
         By::poll,
         {{"delivered", PosFlowPhase::waitingTerminal},
          {"in_progress", PosFlowPhase::waitingCard},
          {"paid", PosFlowPhase::paid}},
         std::nullopt},
        {"paid by socket",
         By::socket,
         {{"in_progress", PosFlowPhase::waitingCard}, {"paid", PosFlowPhase::paid}},
         std::nullopt},
        {"failed",
         By::socket,
         {{"in_progress", PosFlowPhase::waitingCard}, {"failed", PosFlowPhase::failed}},
         QStringLiteral("موجودی کافی نیست")},
        {"cancelled", By::poll, {{"cancelled", PosFlowPhase::cancelled}}, std::nullopt},
        {"expired", By::poll, {{"expired", PosFlowPhase::expired}}, std::nullopt},
        {"unresolved",
         By::socket,
         {{"in_progress", PosFlowPhase::waitingCard}, {"unresolved", PosFlowPhase::unresolved}},
         std::nullopt},
        {"dismissed", By::poll, {{"dismissed", PosFlowPhase::unresolved}}, std::nullopt},
        // A status this program does not know never finishes the flow: it is read as not yet
        // done, and the flow follows on until the server reports one it knows.
        {"unknown status",
         By::poll,
         {{"in_progress", PosFlowPhase::waitingCard},
          {"refunded", PosFlowPhase::waitingTerminal},
          {"refunded", PosFlowPhase::waitingTerminal},
          {"paid", PosFlowPhase::paid}},
         std::nullopt},
    };
    int sockets = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        createAs("pr-" + std::to_string(flows.size() + 1));
        PosRemoteFlow& flow = makeFlow(c.by == By::socket);
        startAndAwait(flow, PosFlowPhase::waitingTerminal);
        if (c.by == By::socket)
            awaitSubscribed(++sockets);
        for (const Step& step : c.steps) {
            const int before = reads();
            const bool last = &step == &c.steps.back();
            serve(step.status,
                  last && c.message ? R"(,"failure_message":"موجودی کافی نیست")" : std::string());
            if (c.by == By::socket)
                event();
            else
                tick();
            EXPECT_EQ(flow.phase(), step.phase) << step.status;
            EXPECT_EQ(reads(), before + 1) << step.status;
        }
        EXPECT_TRUE(flow.isFinished());
        EXPECT_EQ(flow.message(), c.message);
        EXPECT_EQ(seen(kCreate), int(flows.size()));
        // Finished: nothing is followed any more.
        const int after = reads();
        clock.advance(PosRemoteFlow::kPollInterval * 3);
        if (c.by == By::socket)
            EXPECT_TRUE(driveUntil([&] { return realtime.openConnections() == 0; }));
        testing::processEvents();
        EXPECT_EQ(reads(), after);
        EXPECT_EQ(clock.pendingTimers(), 0);
        runDetached(flow.refresh());
        testing::processEvents();
        EXPECT_EQ(reads(), after);
    }
}

TEST_F(PosRemoteFlowTest, TheCreationCarriesAFreshKeyTheTerminalAndTheClaim)
{
    PosRemoteFlow& first = makeFlow(false);
    startAndAwait(first, PosFlowPhase::waitingTerminal);
    PosRemoteFlow& second = makeFlow(false);
    startAndAwait(second, PosFlowPhase::waitingTerminal);

    std::vector<std::string> keys;
    for (const TestRequest& request : requests()) {
        if (request.method != "POST" || request.path != "/api/pos-payment-requests")
            continue;
        keys.push_back(request.header("Idempotency-Key"));
        EXPECT_EQ(testing::bodyOf(request),
                  Json::parse(R"({"invoice_id":41,"terminal_id":"t-2"})"));
    }
    ASSERT_EQ(keys.size(), 2u);
    const QRegularExpression hex(QStringLiteral("^[0-9a-f]{16}$"));
    for (const std::string& key : keys)
        EXPECT_TRUE(hex.match(QString::fromStdString(key)).hasMatch()) << key;
    EXPECT_NE(keys[0], keys[1]);
    runDetached(first.start());
    testing::processEvents();
    EXPECT_EQ(seen(kCreate), 2) << "a flow creates its request once";
}

TEST_F(PosRemoteFlowTest, TheFactoryBuildsTheFlowOnThisScopesClient)
{
    PosRemoteFlow::Setup setup;
    setup.invoiceId = 52;
    setup.terminalId = QStringLiteral("t-3");
    std::unique_ptr<PosRemoteFlow> flow =
        container->read(posRemoteFlowFactoryProvider)(std::move(setup));
    startAndAwait(*flow, PosFlowPhase::waitingTerminal);
    ASSERT_EQ(seen(kCreate), 1);
    EXPECT_EQ(testing::bodyOf(requests().front()),
              Json::parse(R"({"invoice_id":52,"terminal_id":"t-3"})"));
    flow->dispose();
}

TEST_F(PosRemoteFlowTest, ReadsNeverOverlapWhateverAsksForThem)
{
    PosRemoteFlow& flow = makeFlow(true);
    startAndAwait(flow, PosFlowPhase::waitingTerminal);
    awaitSubscribed();
    const std::string label = readLabel();
    gate->holds = [](const HttpRequest& request) { return request.method == u"GET"; };

    serve("in_progress");
    clock.advance(PosRemoteFlow::kPollInterval);
    awaitHeld(1);
    // Ticks and duplicate events while that read is out: none starts another.
    for (int i = 0; i < 3; ++i) {
        realtime.sendEvent(channel(), kRequestChanged);
        clock.advance(PosRemoteFlow::kPollInterval);
    }
    ASSERT_TRUE(realtime.roundTrip());
    testing::processEvents();
    EXPECT_EQ(seen(label), 1);
    EXPECT_EQ(gate->count(), 1);

    gate->holds = [](const HttpRequest&) { return false; };
    gate->openAll();
    awaitPhase(flow, PosFlowPhase::waitingCard);
    // Each event after the read ended asks once more.
    event();
    serve("paid");
    event();
    EXPECT_EQ(flow.phase(), PosFlowPhase::paid);
    EXPECT_EQ(seen(label), 3);
}

TEST_F(PosRemoteFlowTest, ALostSocketLeavesThePollToFinish)
{
    PosRemoteFlow& flow = makeFlow(true);
    startAndAwait(flow, PosFlowPhase::waitingTerminal);
    awaitSubscribed();
    EXPECT_EQ(realtime.receivedEvents(QStringLiteral("pusher:subscribe"))[0]["data"]["channel"],
              "private-pos-request.pr-7");
    EXPECT_EQ(seen(kAuth), 1);

    realtime.hangUp();
    ASSERT_TRUE(driveUntil([&] { return realtime.openConnections() == 0; }));
    serve("in_progress");
    tick();
    EXPECT_EQ(flow.phase(), PosFlowPhase::waitingCard);
    serve("paid", R"(,"ref_num":"123456789012","verify_queued":true)");
    tick();
    EXPECT_EQ(flow.phase(), PosFlowPhase::paid);
    EXPECT_EQ(flow.request()->refNum, QStringLiteral("123456789012"));
    EXPECT_TRUE(flow.request()->verifyQueued);
    EXPECT_EQ(realtime.connectionCount(), 1) << "the flow's socket never reconnects";
}

TEST_F(PosRemoteFlowTest, FailingReadsAreSilentAndThePollGoesOn)
{
    PosRemoteFlow& flow = makeFlow(false);
    startAndAwait(flow, PosFlowPhase::waitingTerminal);
    const int changesBefore = changes;
    fail(readLabel(), TestResponse(500, R"({"message":"خطای داخلی سرور."})"));
    tickUntilRead();
    tickUntilRead();
    testing::processEvents();
    EXPECT_EQ(flow.phase(), PosFlowPhase::waitingTerminal);
    EXPECT_EQ(flow.message(), std::nullopt);
    EXPECT_EQ(changes, changesBefore);

    succeed(readLabel());
    serve("paid");
    tickUntilRead();
    awaitPhase(flow, PosFlowPhase::paid);
}

TEST_F(PosRemoteFlowTest, ACreationThatFailsEndsInErrorAndFollowsNothing)
{
    const struct
    {
        const char* name;
        TestResponse answer;
        QString message;
    } cases[] = {
        {"refused",
         TestResponse(422,
                      R"({"message":"نشد","errors":{"invoice_id":["این فاکتور مانده ندارد."]}})"),
         QStringLiteral("این فاکتور مانده ندارد.")},
        {"unparsable", TestResponse(201, R"({"data":{"id":7}})"), PosRemoteFlow::kOfflineText},
        {"not an object", TestResponse(201, R"([1,2])"), PosRemoteFlow::kOfflineText},
    };
    int created = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fail(kCreate, c.answer);
        PosRemoteFlow& flow = makeFlow(true);
        startAndAwait(flow, PosFlowPhase::error);
        EXPECT_EQ(seen(kCreate), ++created);
        EXPECT_EQ(flow.message(), c.message);
        EXPECT_EQ(flow.request(), std::nullopt);
        EXPECT_FALSE(flow.canCancel());
        EXPECT_EQ(clock.pendingTimers(), 0);
        clock.advance(PosRemoteFlow::kPollInterval * 2);
        testing::processEvents();
        EXPECT_EQ(reads(), 0);
        EXPECT_EQ(realtime.connectionCount(), 0);
    }
}

TEST_F(PosRemoteFlowTest, CancelAsksOnceAndOnlyWhileTheRequestCanBeCancelled)
{
    gate->holds = [](const HttpRequest& request) { return request.method == u"POST"; };
    PosRemoteFlow& flow = makeFlow(true);
    runDetached(flow.start());
    awaitHeld(1);
    // While creating there is nothing to cancel yet.
    runDetached(flow.cancel());
    gate->holds = [](const HttpRequest&) { return false; };
    gate->openAll();
    awaitPhase(flow, PosFlowPhase::waitingTerminal);
    awaitSubscribed();
    EXPECT_EQ(seen(cancelLabel()), 0);
    ASSERT_TRUE(flow.canCancel());

    gate->holds = [](const HttpRequest& request) { return request.method == u"POST"; };
    runDetached(flow.cancel());
    runDetached(flow.cancel());
    awaitHeld(1);
    gate->holds = [](const HttpRequest&) { return false; };
    gate->openAll();
    awaitPhase(flow, PosFlowPhase::cancelled);
    EXPECT_EQ(seen(cancelLabel()), 1);
    EXPECT_FALSE(flow.canCancel());
    EXPECT_EQ(clock.pendingTimers(), 0);
    EXPECT_TRUE(driveUntil([&] { return realtime.openConnections() == 0; }));
    runDetached(flow.cancel());
    testing::processEvents();
    EXPECT_EQ(seen(cancelLabel()), 1);
}

TEST_F(PosRemoteFlowTest, ACancelThatFailsSaysWhyAndTheFlowGoesOn)
{
    const struct
    {
        const char* name;
        TestResponse answer;
        QString message;
        int readsAfter; // a refusal reads the request again
    } cases[] = {
        {"refused",
         TestResponse(422,
                      R"({"message":"این درخواست دیگر لغو نمی‌شود."})"),
         QStringLiteral("این درخواست دیگر لغو نمی‌شود."), 1},
        {"unreadable answer", TestResponse(200, R"({"data":{"status":"cancelled"}})"),
         PosRemoteFlow::kCancelFailedText, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        createAs("pr-" + std::to_string(flows.size() + 1));
        fail(cancelLabel(), c.answer);
        PosRemoteFlow& flow = makeFlow(false);
        startAndAwait(flow, PosFlowPhase::waitingTerminal);
        const int changesBefore = changes;
        runDetached(flow.cancel());
        ASSERT_TRUE(driveUntil([&] { return flow.message() == c.message; }));
        awaitSeen(readLabel(), c.readsAfter);
        testing::processEvents();
        EXPECT_EQ(reads(), c.readsAfter);
        EXPECT_GT(changes, changesBefore);
        EXPECT_EQ(flow.phase(), PosFlowPhase::waitingTerminal);
        EXPECT_EQ(seen(cancelLabel()), 1);
        EXPECT_EQ(clock.pendingDelays(), std::vector{PosRemoteFlow::kPollInterval});
        flow.dispose();
    }
}

TEST(PosRequestChannel, OnlyAPlainIdNamesAChannel)
{
    const QString longest(64, u'a');
    const struct
    {
        QString id;
        std::optional<QString> channel;
    } cases[] = {
        {QStringLiteral("815"), QStringLiteral("private-pos-request.815")},
        {longest, QStringLiteral("private-pos-request.") + longest},
        {longest + u'a', std::nullopt},
        {QString(), std::nullopt},
        // "$" alone would let a final line break through.
        {QStringLiteral("2024-24-03-2\n"), std::nullopt},
        {QStringLiteral("815\r\n"), std::nullopt},
        {QStringLiteral("\n815"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        EXPECT_EQ(posRequestChannel(c.id), c.channel);
    }
}

TEST_F(PosRemoteFlowTest, AnIdThatCannotNameItsChannelIsFollowedByThePollAlone)
{
    const struct
    {
        const char* id;
        bool socket;
    } cases[] = {
        {"815", true},  {"pr_8-b", true}, {"9.private-tenant.1", false},
        {"a b", false}, {"x;y", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        createAs(c.id);
        const int connectionsBefore = realtime.connectionCount();
        PosRemoteFlow& flow = makeFlow(true);
        startAndAwait(flow, PosFlowPhase::waitingTerminal);
        if (c.socket) {
            ASSERT_TRUE(driveUntil([&] { return realtime.connectionCount() > connectionsBefore; }));
            EXPECT_EQ(posRequestChannel(QString::fromLatin1(c.id)),
                      QStringLiteral("private-pos-request.") + QString::fromLatin1(c.id));
        } else {
            EXPECT_EQ(posRequestChannel(QString::fromLatin1(c.id)), std::nullopt);
        }
        serve("paid");
        tick();
        EXPECT_EQ(flow.phase(), PosFlowPhase::paid);
        testing::processEvents();
        EXPECT_EQ(realtime.connectionCount(), connectionsBefore + (c.socket ? 1 : 0));
    }
}

TEST_F(PosRemoteFlowTest, AClaimedRequestRunsOnThisDeviceAndShowsItsRefusal)
{
    auto terminal = std::make_shared<RecordingTerminal>();
    terminal->answer = {QStringLiteral("busy"),
                        QStringLiteral("کارت‌خوان مشغول است.")};
    PosRemoteFlow& flow = makeFlow(false, true, terminal);
    serve("delivered");
    startAndAwait(flow, PosFlowPhase::waitingTerminal);
    ASSERT_TRUE(driveUntil([&] { return flow.message().has_value(); }));
    EXPECT_EQ(terminal->ran, std::vector{QStringLiteral("pr-7")});
    EXPECT_EQ(flow.message(), QStringLiteral("کارت‌خوان مشغول است."));
    awaitSeen(readLabel(), 1);
    const std::vector<TestRequest> sent = requests();
    EXPECT_EQ(testing::bodyOf(sent.front()),
              Json::parse(R"({"invoice_id":41,"terminal_id":"t-2","claim":true})"));
}

TEST_F(PosRemoteFlowTest, AfterDisposalAnswersAreKeptButNobodyIsTold)
{
    gate->holds = [](const HttpRequest& request) { return request.method == u"POST"; };
    PosRemoteFlow& flow = makeFlow(true);
    runDetached(flow.start());
    awaitHeld(1);
    flow.dispose();
    gate->openAll();
    ASSERT_TRUE(driveUntil([&] { return flow.request().has_value(); }));
    EXPECT_EQ(flow.phase(), PosFlowPhase::waitingTerminal);
    EXPECT_EQ(changes, 0);
    // Nothing is followed for a flow already left.
    EXPECT_EQ(clock.pendingTimers(), 0);
    clock.advance(PosRemoteFlow::kPollInterval * 2);
    testing::processEvents();
    EXPECT_EQ(reads(), 0);
    EXPECT_EQ(realtime.connectionCount(), 0);
}

TEST_F(PosRemoteFlowTest, DisposingStopsThePollAndClosesTheSocket)
{
    PosRemoteFlow& flow = makeFlow(true);
    startAndAwait(flow, PosFlowPhase::waitingTerminal);
    awaitSubscribed();
    flow.dispose();
    EXPECT_EQ(clock.pendingTimers(), 0);
    EXPECT_TRUE(driveUntil([&] { return realtime.openConnections() == 0; }));
    runDetached(flow.refresh());
    testing::processEvents();
    EXPECT_EQ(reads(), 0);
}

} // namespace
} // namespace orvane

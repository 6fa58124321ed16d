// Pairing this device as a card terminal and unpairing it: what the server, the bridge and the
// preferences see, and that a pairing never stays half done.

#include "foundation/foundation_providers.h"
#include "platform/storage/preferences_store.h"
#include "pos_remote/pos_remote_channel.h"
#include "pos_remote/pos_remote_models.h"
#include "pos_remote/pos_remote_providers.h"
#include "pos_remote/pos_remote_terminal_id_controller.h"
#include "pos_remote/pos_terminal_pairing.h"
#include "pos_terminal/pos_terminal_providers.h"
#include "pos_terminal/pos_terminal_settings.h"
#include "support/scripted_general_api.h"

namespace orvane {
namespace {

using testing::syncAwait;
using testing::TestRequest;
using testing::TestResponse;

// Distinctive text, so that finding it in storedText() means the pairing wrote the secret into the
// preferences.
const char* const kSecret = "s3cr3t-device-key";

// Records what the pairing code hands to the bridge. The interface's methods are const, which is
// why the recorded fields are mutable.
class BridgeStandIn final : public PosRemoteChannel
{
public:
    bool failConfigure = false;
    mutable std::optional<QString> configuredSecret, configuredTerminal;
    mutable int clears = 0;

    QCoro::Task<PosRemoteStatus> status() const override { co_return PosRemoteStatus{}; }
    QCoro::Task<PosRunResult> runRequest(QString) const override { co_return PosRunResult{}; }
    QCoro::Task<> configure(QString, std::optional<QString>, int, QString deviceSecret,
                            QString terminalId) const override
    {
        // Thrown before anything is recorded, so a failed configure leaves configuredSecret as it
        // was. Inside a coroutine the error reaches the caller when the task is awaited.
        if (failConfigure)
            throw std::runtime_error("bridge is gone");
        configuredSecret = deviceSecret;
        configuredTerminal = terminalId;
        co_return;
    }
    QCoro::Task<> clear() const override
    {
        ++clears;
        configuredSecret.reset();
        co_return;
    }
    QCoro::Task<> openOverlaySettings() const override { co_return; }
    QCoro::Task<> openBatterySettings() const override { co_return; }
};

// Runs pairing and unpairing through a provider container; route() plays the server, and the
// bridge and the preferences are replaced by in-memory objects the tests can inspect.
class PosTerminalPairingTest : public testing::ScriptedGeneralApi
{
protected:
    PosTerminalPairingTest()
    {
        container = makeContainer({}, {sharedPreferencesProvider.overrideWithValue(
                                           std::shared_ptr<PreferencesStore>(preferences)),
                                       posRemoteChannelProvider.overrideWithValue(
                                           std::shared_ptr<const PosRemoteChannel>(bridge))});
        general().addInterceptor(gate);
        container->read(authControllerProvider.notifier()).setState(AuthAuthenticated{{}, 1});
    }

    // Answers the requests that have no scripted failure. m_mutex guards m_seen, which is appended
    // to here and read or cleared by the test bodies.
    TestResponse route(const TestRequest& request) override
    {
        std::lock_guard lock(m_mutex);
        m_seen.push_back(request.method + " " + request.path);
        // The id holds a question mark and a space. Put into a path unescaped, the question mark
        // would start the query and the later DELETE would arrive as /api/pos-terminals/T.
        if (request.method == "POST" && request.path == "/api/pos-terminals")
            return TestResponse(
                201, std::string(R"({"data":{"id":"T?1 x","name":"صندوق ۱","online":false},)") +
                         R"("device_secret":")" + kSecret + R"(","safety_poll_seconds":20})");
        if (request.method == "DELETE")
            return TestResponse(204, "");
        if (request.method == "GET" && request.path == "/api/pos-terminals")
            return TestResponse(200, R"({"data":[]})");
        return TestResponse(404, "{}");
    }
    // The writing requests in arrival order. GETs are dropped so that a reload of the terminal
    // list does not upset the exact sequences the tests compare.
    std::vector<std::string> sent()
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> writes;
        for (const std::string& request : m_seen)
            if (!request.starts_with("GET"))
                writes.push_back(request);
        return writes;
    }
    // Everything the preferences file would hold, whatever the type of each value.
    QString storedText() const
    {
        QString all;
        for (const QString& key : preferences->keys(QString())) {
            all += key + u'=';
            // The type behind a key is not known, so the getters are tried in turn and a throw is
            // taken as a different type. The bool getter comes last, and an exception from it ends
            // the test.
            try {
                all += preferences->getText(key).value_or(QString());
            } catch (...) {
                try {
                    all += QString::number(preferences->getInt(key).value_or(0));
                } catch (...) {
                    all += preferences->getBool(key).value_or(false) ? u'1' : u'0';
                }
            }
            all += u'\n';
        }
        return all;
    }
    // The message of a PosRemoteException, or an empty text when the task succeeds. An exception
    // of another type passes through and fails the test.
    QString failureOf(QCoro::Task<> task)
    {
        try {
            syncAwait(std::move(task));
        } catch (const PosRemoteException& error) {
            return error.message();
        }
        return {};
    }

    std::shared_ptr<MemoryPreferencesStore> preferences =
        std::make_shared<MemoryPreferencesStore>();
    std::shared_ptr<BridgeStandIn> bridge = std::make_shared<BridgeStandIn>();
    std::mutex m_mutex;
    std::vector<std::string> m_seen;
};

TEST_F(PosTerminalPairingTest, PairingStoresTheTerminalAndGivesTheSecretOnlyToTheBridge)
{
    syncAwait(pairThisTerminal(*container, QStringLiteral("صندوق ۱"), 7));
    EXPECT_EQ(bridge->configuredSecret, QString::fromLatin1(kSecret));
    EXPECT_EQ(bridge->configuredTerminal, QStringLiteral("T?1 x"));
    EXPECT_EQ(container->read(posRemoteTerminalIdProvider), QStringLiteral("T?1 x"));
    const PosTerminalSettings settings = container->read(posTerminalSettingsProvider);
    EXPECT_TRUE(settings.enabled);
    EXPECT_EQ(settings.treasuryAccountId, 7);
    EXPECT_FALSE(storedText().contains(QString::fromLatin1(kSecret))) << storedText().toStdString();
    EXPECT_EQ(sent(), std::vector<std::string>{"POST /api/pos-terminals"});

    // The id read back from the preferences goes into the path as one segment.
    syncAwait(unpairThisTerminal(*container));
    EXPECT_EQ(sent().back(), "DELETE /api/pos-terminals/T?1 x");
    EXPECT_EQ(bridge->clears, 1);
    EXPECT_EQ(container->read(posRemoteTerminalIdProvider), std::nullopt);
    EXPECT_FALSE(container->read(posTerminalSettingsProvider).enabled);
}

// A pairing the server made but this device could not finish is undone on both sides, and the
// message names the step that failed.
TEST_F(PosTerminalPairingTest, APairingThatFailsHereIsUndoneOnTheServer)
{
    struct Case
    {
        const char* name;
        bool failBridge;
        bool failStore;
        const char* says;
    };
    const Case cases[] = {
        {"the bridge", true, false, "تنظیم نشد"},
        {"the preferences", false, true, "ذخیره‌ی تنظیمات"},
    };
    for (const Case& c : cases) {
        {
            // Held just for the clearing: route() locks the same mutex, which is not recursive, so
            // keeping it during the pairing would block the request.
            std::lock_guard lock(m_mutex);
            m_seen.clear();
        }
        // Both switches are set for every case because the loop shares one container, so the
        // second pairing starts from what the first failure left behind.
        bridge->failConfigure = c.failBridge;
        preferences->setFailWrites(c.failStore);
        const QString message = failureOf(pairThisTerminal(*container, QStringLiteral("کارت"), 7));
        preferences->setFailWrites(false);
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.says))) << c.name;
        EXPECT_EQ(sent(), (std::vector<std::string>{"POST /api/pos-terminals",
                                                    "DELETE /api/pos-terminals/T?1 x"}))
            << c.name;
        // In the first case configure() threw before recording a secret; in the second, a secret
        // already handed over must have been cleared again.
        EXPECT_EQ(bridge->configuredSecret, std::nullopt) << c.name << ": the bridge is cleared";
        EXPECT_EQ(container->read(posRemoteTerminalIdProvider), std::nullopt) << c.name;
        EXPECT_FALSE(container->read(posTerminalSettingsProvider).enabled) << c.name;
    }
}

TEST_F(PosTerminalPairingTest, ARefusalLeavesEverythingAsItWas)
{
    fail("POST /api/pos-terminals", TestResponse(422, R"({"message":"نام تکراری است"})"));
    EXPECT_EQ(failureOf(pairThisTerminal(*container, QStringLiteral("کارت"), 7)),
              QStringLiteral("نام تکراری است"));
    EXPECT_EQ(seen("POST /api/pos-terminals"), 1);
    // A request answered through fail() does not reach route(), so the refused POST is counted by
    // seen() but missing here. An empty list therefore means that no DELETE followed it.
    EXPECT_TRUE(sent().empty()) << "nothing to undo";
    EXPECT_EQ(bridge->configuredSecret, std::nullopt);
    EXPECT_TRUE(preferences->keys(QString()).isEmpty());

    // Unpairing refused by the server keeps the local pairing.
    syncAwait(preferences->setText(QStringLiteral("pos_remote.terminal_id"), QStringLiteral("t9")));
    // Makes the next read build the id from the preferences, instead of returning a value held
    // from before the text was written.
    container->invalidate(posRemoteTerminalIdProvider);
    fail("DELETE /api/pos-terminals/t9", TestResponse(403, R"({"message":"اجازه ندارید"})"));
    EXPECT_EQ(failureOf(unpairThisTerminal(*container)), QStringLiteral("اجازه ندارید"));
    EXPECT_EQ(container->read(posRemoteTerminalIdProvider), QStringLiteral("t9"));
    // The server is asked first; a refusal must stop the unpairing before the bridge or the stored
    // id is touched.
    EXPECT_EQ(bridge->clears, 0);
}

} // namespace
} // namespace orvane

/*
 * Checks how future and stream entries move between loading, data and error, and that a result
 * lands only in the build that started it. Tasks are held at shared gates: a build that waits adds
 * one, so index 0 belongs to the first waiting build since the list was cleared, and opening a
 * gate resumes its task within that call. Rebuilds after invalidate() and disposal happen on a
 * later turn, which is why the tests call turn() before looking. The journal, the gates and the
 * stored stream sink are global, so the fixtures reset them between tests.
 */
#include "platform/providers/tests/provider_test_support.h"

#include "platform/testing/sync_await.h"

#include <gtest/gtest.h>

#include <functional>

namespace orvane::providers_test {
namespace {

using IntValue = AsyncValue<int>;

// ---- AsyncValue ----

TEST(AsyncValueTest, LoadingAndErrorCarryThePreviousValue)
{
    const auto failure = std::make_exception_ptr(std::runtime_error("no route"));
    struct Case
    {
        const char* name;
        IntValue value;
        bool loading;
        bool error;
        std::optional<int> expected;
    };
    // The third row passes 7 along a chain, from data to loading to error. In the fourth, the new
    // 8 wins because a data state never takes the previous value.
    const std::vector<Case> cases{
        {"loading after data", IntValue::loading().withPrevious(IntValue::data(7)), true, false, 7},
        {"error after data", IntValue::error(failure).withPrevious(IntValue::data(7)), false, true,
         7},
        {"error after loading with data",
         IntValue::error(failure).withPrevious(IntValue::loading().withPrevious(IntValue::data(7))),
         false, true, 7},
        {"data replaces data", IntValue::data(8).withPrevious(IntValue::data(7)), false, false, 8},
        {"plain loading", IntValue::loading().withPrevious(IntValue::loading()), true, false,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.isLoading(), c.loading);
        EXPECT_EQ(c.value.hasError(), c.error);
        EXPECT_EQ(c.value.hasValue(), c.expected.has_value());
        if (c.expected) {
            EXPECT_EQ(c.value.value(), *c.expected);
        }
    }
    // With no carried value, value() throws: a ProviderException while loading, but the stored
    // exception itself after an error.
    EXPECT_THROW(IntValue::loading().value(), ProviderException);
    EXPECT_THROW(IntValue::error(failure).value(), std::runtime_error);
    EXPECT_EQ(IntValue::error(failure).errorMessage(), QStringLiteral("no route"));
}

// ---- future entries ----

inline const FutureProvider<int> immediateProvider{[](Ref&) -> QCoro::Task<int> {
    // The value tells which build made it: the first build gives 1 * 10 = 10, the second 20.
    journal().built(QStringLiteral("immediate"));
    co_return journal().buildsOf("immediate") * 10;
}};

// Each build waits on its own gate, so a test can settle an old build and its replacement in
// either order.
inline const FutureProvider<int> gatedProvider{[](Ref&) -> QCoro::Task<int> {
    journal().built(QStringLiteral("gated"));
    co_return co_await waitOnNewGate();
}};

inline const FutureProvider<int> autoGatedProvider{
    [](Ref&) -> QCoro::Task<int> { return waitOnNewGate(); }, AutoDispose::yes};

// Gives each test a fresh container and a text log of announced states. Tests that loop over cases
// make their own container and clear the gates themselves, so that gate indexes start at 0 again.
class FutureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The entries are global but the build counts must not be: without this reset the first
        // value of immediateProvider would depend on the tests run before.
        journal() = {};
        gates().clear();
    }

    // Tasks still waiting finish after their container is gone: they must touch nothing.
    void TearDown() override
    {
        // The container must go before the gates open, so that the resumed tasks find their node
        // expired. From here on the reference `container` dangles.
        owned.reset();
        for (Gate<int>& gate : gates())
            gate.open(0);
        gates().clear();
    }

    // Every state the entry announced, as text.
    Subscription record(const FutureProvider<int>& entry)
    {
        return container.listen(
            entry, [this](const auto&, const IntValue& next) { states << describe(next); },
            FireImmediately::yes);
    }

    static QString describe(const IntValue& value)
    {
        // A carried value follows the state's name, so "loading 1" is a rebuild after data 1 and
        // "error 2" is a failure after data 2.
        QString text = value.isLoading() ? "loading" : value.hasError() ? "error" : "data";
        if (value.hasValue())
            text += QStringLiteral(" %1").arg(value.value());
        return text;
    }

    QStringList states;
    // Must stay declared before `container`, which is bound to *owned during member
    // initialization.
    std::unique_ptr<ProviderContainer> owned = std::make_unique<ProviderContainer>();
    ProviderContainer& container = *owned;
};

// The task finishes inside the node's build(), which then finds the generation already settled and
// skips the loading state. Two builds therefore announce just 10 and 20.
TEST_F(FutureTest, ATaskThatDoesNotSuspendGivesItsValueWithoutLoading)
{
    const Subscription subscription = record(immediateProvider);
    container.invalidate(immediateProvider);
    turn();
    EXPECT_EQ(states, (QStringList{"data 10", "data 20"}));
}

// Gate n settles build n. Opening or failing it announces the outcome at once, while the loading
// state appears only on the turn that runs the rebuild.
TEST_F(FutureTest, ARebuildCarriesThePreviousValueThroughLoadingAndError)
{
    const Subscription subscription = record(gatedProvider);
    gates().at(0).open(1);
    container.invalidate(gatedProvider);
    turn();
    gates().at(1).open(2);
    container.invalidate(gatedProvider);
    turn();
    gates().at(2).fail(QStringLiteral("offline"));

    EXPECT_EQ(states,
              (QStringList{"loading", "data 1", "loading 1", "data 2", "loading 2", "error 2"}));
    EXPECT_EQ(container.read(gatedProvider).errorMessage(), QStringLiteral("offline"));
}

TEST_F(FutureTest, AnAutoDisposeFutureRecreatedAfterDisposalStartsFromPlainLoading)
{
    {
        const Subscription subscription =
            container.listen(autoGatedProvider, [](const auto&, const IntValue&) {});
        gates().at(0).open(5);
        EXPECT_EQ(container.read(autoGatedProvider).value(), 5);
    }
    // The subscription has ended, so this turn disposes the entry and its 5 goes with the node.
    // The next read makes a new node with nothing to carry over.
    turn();
    ASSERT_FALSE(container.exists(autoGatedProvider));

    const IntValue recreated = container.read(autoGatedProvider);
    EXPECT_TRUE(recreated.isLoading());
    EXPECT_FALSE(recreated.hasValue());
}

// Gate 0 belongs to the first build and gate 1 to the rebuild. Opening gate 0 with 99 resumes a
// task whose generation is no longer the node's, so in both orders the entry ends at 2.
TEST_F(FutureTest, ALateResultOfASupersededBuildIsDropped)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, int>> openings; // gate index, value
    };
    const std::vector<Case> cases{
        {"old finishes first", {{0, 99}, {1, 2}}},
        {"old finishes last", {{1, 2}, {0, 99}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gates().clear();
        ProviderContainer scope;
        QStringList seen;
        const Subscription subscription = scope.listen(
            gatedProvider, [&](const auto&, const IntValue& next) { seen << describe(next); });
        scope.invalidate(gatedProvider);
        turn();
        ASSERT_EQ(gates().size(), 2u);
        for (const auto& [gate, value] : c.openings)
            gates().at(gate).open(value);

        EXPECT_EQ(scope.read(gatedProvider).value(), 2);
        EXPECT_FALSE(seen.contains(QStringLiteral("data 99")));
    }
}

TEST_F(FutureTest, AResultArrivingAfterDisposalTouchesNothing)
{
    // Starts true, so a task that never resumed past its gate would fail the check below.
    static bool sawEntryAfterAwait = true;
    static const FutureProvider<int> readsAfterAwaitProvider{
        [](Ref& ref) -> QCoro::Task<int> {
            const int value = co_await waitOnNewGate();
            sawEntryAfterAwait = ref.exists(immediateProvider);
            ref.invalidate(immediateProvider);
            co_return value + ref.read(immediateProvider).value();
        },
        AutoDispose::yes};
    // Makes this entry exist beforehand, so a reference that still reached the container would see
    // it, and would rebuild it through the calls after the await.
    container.read(immediateProvider);
    container.read(readsAfterAwaitProvider);
    turn();
    ASSERT_FALSE(container.exists(readsAfterAwaitProvider));

    gates().at(0).open(1);

    EXPECT_FALSE(sawEntryAfterAwait);
    EXPECT_FALSE(container.exists(readsAfterAwaitProvider));
    // The one build is the read above; neither the late invalidate nor the late read caused
    // another.
    EXPECT_EQ(journal().buildsOf("immediate"), 1);
}

TEST_F(FutureTest, AnErrorFromTheCreateFunctionBecomesTheErrorState)
{
    static const FutureProvider<int> throwsInsideTaskProvider{[](Ref&) -> QCoro::Task<int> {
        throw std::runtime_error("bad answer");
        // Never reached, but co_return makes this lambda a coroutine, so its exception is kept in
        // the task and surfaces when the node awaits it. The second lambda has none and throws
        // before any task exists. The node calls and awaits inside one try block, which covers
        // both.
        co_return 0;
    }};
    static const FutureProvider<int> throwsBeforeTaskProvider{
        [](Ref&) -> QCoro::Task<int> { throw std::runtime_error("bad answer"); }};
    for (const FutureProvider<int>* entry :
         {&throwsInsideTaskProvider, &throwsBeforeTaskProvider}) {
        const IntValue value = container.read(*entry);
        EXPECT_TRUE(value.hasError());
        EXPECT_FALSE(value.hasValue());
        EXPECT_EQ(value.errorMessage(), QStringLiteral("bad answer"));
    }
}

TEST_F(FutureTest, RefreshCompletesWhenTheRebuiltFutureSettles)
{
    struct Case
    {
        const char* name;
        std::function<void(Gate<int>&)> settle;
        QString state;
    };
    const std::vector<Case> cases{
        {"value", [](Gate<int>& gate) { gate.open(2); }, "data 2"},
        {"error", [](Gate<int>& gate) { gate.fail(QStringLiteral("offline")); }, "error 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gates().clear();
        ProviderContainer scope;
        scope.read(gatedProvider);
        gates().at(0).open(1);

        const Started refresh(scope.refresh(gatedProvider));
        // The rebuild has begun and waits at gate 1, still carrying the 1 from gate 0.
        EXPECT_EQ(describe(scope.read(gatedProvider)), QStringLiteral("loading 1"));
        turn();
        EXPECT_FALSE(refresh.finished());

        c.settle(gates().at(1));
        EXPECT_FALSE(refresh.finished()) << "resumed inside the notification that settled it";
        turn();
        EXPECT_TRUE(refresh.finished());
        // Refresh reports only that the entry settled: a failed rebuild shows in the entry's
        // state, not as a failure of the refresh.
        EXPECT_FALSE(refresh.failed());
        EXPECT_EQ(describe(scope.read(gatedProvider)), c.state);
    }
}

TEST_F(FutureTest, RefreshKeepsAnUnwatchedAutoDisposeEntryAliveUntilItSettles)
{
    const Started refresh(container.refresh(autoGatedProvider));
    // Without the pending refresh, one turn is enough to dispose an auto-dispose entry nobody
    // listens to.
    turn();
    turn();
    ASSERT_TRUE(container.exists(autoGatedProvider));

    gates().at(0).open(3);
    turn();
    EXPECT_TRUE(refresh.finished());
    // Must find the same node: a recreated one would be in plain loading, and value() would throw.
    EXPECT_EQ(container.read(autoGatedProvider).value(), 3);
}

// Takes both arguments by value, so the coroutine frame owns them while it is suspended. If the
// wait ends in an error, the optional stays empty and the error passes on to whoever runs this
// task.
QCoro::Task<> settledInto(QCoro::Task<int> settled, std::shared_ptr<std::optional<int>> value)
{
    value->emplace(co_await std::move(settled));
}

// The public wait for an entry to settle: its value or its error, told on a later turn, never
// inside the notification that settled it; at once when it has settled already.
TEST_F(FutureTest, SettledGivesTheValueOrTheErrorOnALaterTurn)
{
    struct Case
    {
        const char* name;
        void (*settle)(Gate<int>&);
        std::optional<int> value; // none: the error
    };
    const Case cases[] = {
        {"data", [](Gate<int>& gate) { gate.open(5); }, 5},
        {"error", [](Gate<int>& gate) { gate.fail(QStringLiteral("offline")); }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gates().clear();
        ProviderContainer scope;
        auto value = std::make_shared<std::optional<int>>();
        const Started waiting(settledInto(scope.settled(gatedProvider), value));
        turn();
        EXPECT_FALSE(waiting.finished());

        c.settle(gates().at(0));
        EXPECT_FALSE(waiting.finished()) << "resumed inside the notification that settled it";
        turn();
        EXPECT_TRUE(waiting.finished());
        EXPECT_EQ(waiting.failed(), !c.value);
        EXPECT_EQ(*value, c.value);

        // The entry has settled, so a second wait finishes without a turn.
        if (c.value) {
            const Started again(settledInto(scope.settled(gatedProvider), value));
            EXPECT_TRUE(again.finished());
        }
    }
}

TEST_F(FutureTest, ASettledWaitOfADestroyedContainerNeverResumes)
{
    auto scope = std::make_unique<ProviderContainer>();
    auto value = std::make_shared<std::optional<int>>();
    const Started waiting(settledInto(scope->settled(gatedProvider), value));
    scope.reset();
    gates().at(0).open(1);
    // Gives a wrongly scheduled resumption the chance to run before the check.
    turn();
    turn();
    EXPECT_FALSE(waiting.finished());
}

TEST_F(FutureTest, RefreshOfAFutureThatDoesNotSuspendIsAwaitable)
{
    container.read(immediateProvider);
    testing::syncAwait(container.refresh(immediateProvider));
    EXPECT_EQ(container.read(immediateProvider).value(), 20);
}

// The override's task is complete from the start, so there is no loading state. The entry's own
// create function never runs, hence no gate.
TEST_F(FutureTest, AValueOverrideSettlesAtOnce)
{
    ProviderContainer scope({gatedProvider.overrideWithValue(4)});
    EXPECT_EQ(describe(scope.read(gatedProvider)), QStringLiteral("data 4"));
    EXPECT_TRUE(gates().empty());
}

// ---- stream entries ----

inline std::optional<StreamSink<int>>& sink()
{
    // Optional because a sink cannot be made empty: its only constructor for outside values is
    // private to the stream node.
    static std::optional<StreamSink<int>> instance;
    return instance;
}

// Each build overwrites the stored sink, so sink() belongs to the latest build in any container.
inline const StreamProvider<int> messagesProvider{
    [](Ref&, StreamSink<int> events) { sink() = events; }};

class StreamTest : public FutureTest
{
protected:
    void TearDown() override
    {
        FutureTest::TearDown();
        sink().reset();
    }
};

// Unlike a future node, a stream node does not compare an event with the current state, so the
// second 1 is announced too. The error then carries the last value, 2.
TEST_F(StreamTest, ListenersGetEveryEventEvenEqualOnes)
{
    const Subscription subscription = container.listen(
        messagesProvider, [this](const auto&, const IntValue& next) { states << describe(next); },
        FireImmediately::yes);
    sink()->add(1);
    sink()->add(1);
    sink()->add(2);
    sink()->addError(std::make_exception_ptr(std::runtime_error("closed")));

    EXPECT_EQ(states, (QStringList{"loading", "data 1", "data 1", "data 2", "error 2"}));
}

TEST_F(StreamTest, EventsOfAReplacedOrDisposedStreamAreDropped)
{
    {
        const Subscription subscription =
            container.listen(messagesProvider, [](const auto&, const IntValue&) {});
        // A copy that keeps the first build's generation; the rebuild replaces the stored sink but
        // not this one, so its 50 is dropped.
        const StreamSink<int> first = *sink();
        first.add(1);

        container.invalidate(messagesProvider);
        turn();
        first.add(50);
        EXPECT_EQ(describe(container.read(messagesProvider)), QStringLiteral("loading 1"));
        sink()->add(2);
        EXPECT_EQ(describe(container.read(messagesProvider)), QStringLiteral("data 2"));
    }
    // The temporary container's build stores its sink before the container dies at the end of this
    // statement. The 3 then goes to an expired node, and the entry in `container` keeps its 2.
    ProviderContainer().read(messagesProvider); // that container is gone at once
    sink()->add(3);
    EXPECT_EQ(describe(container.read(messagesProvider)), QStringLiteral("data 2"));
}

} // namespace
} // namespace orvane::providers_test

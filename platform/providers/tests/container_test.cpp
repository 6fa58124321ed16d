/*
 * Tests the provider container by reading, watching, listening to and invalidating small
 * providers, many of which note their builds and disposals in one shared journal. The providers
 * are constants; the values built from them live in the container that reads them, so a new
 * container starts afresh while the journal runs on until the fixture clears it before the next
 * test. A typical test takes a subscription to make an entry observed, changes a notifier or
 * invalidates an entry, and then calls turn() to let the deferred work run. Checks placed before
 * turn() tell what happens at once from what waits.
 */
#include "platform/providers/tests/provider_test_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace orvane::providers_test {
namespace {

// Its state starts at 0 in a new container, and the expected numbers below count from there.
inline const NotifierProvider<Counter> counterProvider;

// The disposal note is registered during the build, so it has to be registered again by the next
// one; that is why one invalidation of a built entry adds one "doubled disposed".
inline const Provider<int> doubledProvider{[](Ref& ref) {
    journal().built(QStringLiteral("doubled"));
    ref.onDispose([] { journal().events << QStringLiteral("doubled disposed"); });
    return ref.watch(counterProvider) * 2;
}};

// Takes the counter's value at build time without depending on it: built at 0 it stays 0, even
// when the counter moves to 3.
inline const Provider<int> doubledByReadProvider{[](Ref& ref) {
    journal().built(QStringLiteral("doubledByRead"));
    return ref.read(counterProvider) * 2;
}};

inline const Provider<int> answerProvider{[](Ref&) {
    journal().built(QStringLiteral("answer"));
    return 42;
}};

// Same value as answerProvider, but the entry goes away once nobody observes it. Its journal notes
// show whether it was kept or dropped and built again.
inline const Provider<int> autoAnswerProvider{
    [](Ref& ref) {
        journal().built(QStringLiteral("autoAnswer"));
        ref.onDispose([] { journal().events << QStringLiteral("autoAnswer disposed"); });
        return 42;
    },
    AutoDispose::yes};

class ContainerTest : public ::testing::Test
{
protected:
    // The journal outlives a test, so without this the build counts and events of an earlier test
    // would be added to the next one's.
    void SetUp() override { journal() = {}; }

    // Creates the controller if the entry does not exist yet. It belongs to the fixture's
    // container, so a test with its own scope has to read the notifier there instead.
    Counter& counter() { return container.read(counterProvider.notifier()); }

    // New for each test, as the framework makes a fixture object per test. It outlives the
    // subscriptions held in a test body, which end first.
    ProviderContainer container;
};

TEST_F(ContainerTest, CreatesAnEntryOnFirstReadAndKeepsIt)
{
    // Asking whether an entry exists must not create it, which the build count of 0 confirms.
    EXPECT_FALSE(container.exists(answerProvider));
    EXPECT_EQ(journal().buildsOf("answer"), 0);

    EXPECT_EQ(container.read(answerProvider), 42);
    EXPECT_EQ(container.read(answerProvider), 42);

    EXPECT_TRUE(container.exists(answerProvider));
    EXPECT_EQ(journal().buildsOf("answer"), 1);
}

TEST_F(ContainerTest, WatchMakesADependencyAndReadDoesNot)
{
    struct Case
    {
        const char* name;
        const Provider<int>* entry;
        int valueAfterChange;
        int builds;
    };
    // The counter goes from 0 to 3. The watching provider is built twice and gives 3 * 2 = 6; the
    // reading one keeps its first 0 * 2 = 0 and its single build.
    const std::vector<Case> cases{
        {"doubled", &doubledProvider, 6, 2},
        {"doubledByRead", &doubledByReadProvider, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A container per case puts the counter back to 0. The journal is not cleared between
        // cases, which works because the two count different names.
        ProviderContainer scope;
        EXPECT_EQ(scope.read(*c.entry), 0);
        scope.read(counterProvider.notifier()).set(3);
        // No turn() comes first: a read of an outdated entry rebuilds it on the spot.
        EXPECT_EQ(scope.read(*c.entry), c.valueAfterChange);
        EXPECT_EQ(journal().buildsOf(c.name), c.builds);
    }
}

TEST_F(ContainerTest, ADependencyChangeDisposesAtOnceAndRebuildsAnObservedDependentNextTurn)
{
    // The subscription has to be held, since an unobserved entry would wait for its next read
    // instead of rebuilding in the turn.
    const Subscription subscription = container.listen(doubledProvider, [](const auto&, int) {});

    // The old value is disposed inside this call, while the build count stays at 1 until the turn.
    counter().increment();
    EXPECT_EQ(journal().events, QStringList{"doubled disposed"});
    EXPECT_EQ(journal().buildsOf("doubled"), 1);

    turn();
    // Counted before the read below, because that read would itself rebuild an outdated entry and
    // hide a rebuild the turn had missed.
    EXPECT_EQ(journal().buildsOf("doubled"), 2);
    EXPECT_EQ(container.read(doubledProvider), 2);
}

TEST_F(ContainerTest, SeveralInvalidationsBeforeTheTurnGiveOneRebuild)
{
    const Subscription subscription = container.listen(doubledProvider, [](const auto&, int) {});

    // The first call disposes the built value; the other two find nothing left to dispose, so the
    // journal holds one event rather than three.
    container.invalidate(doubledProvider);
    container.invalidate(doubledProvider);
    container.invalidate(doubledProvider);
    EXPECT_EQ(journal().buildsOf("doubled"), 1);
    EXPECT_EQ(journal().events, QStringList{"doubled disposed"});

    turn();
    // A second turn shows that no further rebuild was left waiting.
    turn();
    EXPECT_EQ(journal().buildsOf("doubled"), 2);
}

TEST_F(ContainerTest, AReadBeforeTheTurnRebuildsAtOnceAndOnlyOnce)
{
    const Subscription subscription = container.listen(doubledProvider, [](const auto&, int) {});
    container.invalidate(doubledProvider);

    // This read does the work the turn was due to do, so the turn must notice that the entry is up
    // to date and leave it alone.
    container.read(doubledProvider);
    EXPECT_EQ(journal().buildsOf("doubled"), 2);

    turn();
    EXPECT_EQ(journal().buildsOf("doubled"), 2);
}

TEST_F(ContainerTest, AnUnobservedInvalidatedEntryRebuildsAtItsNextRead)
{
    container.read(doubledProvider);
    container.invalidate(doubledProvider);
    // Nobody is listening, so the turn leaves the entry outdated: it still exists, but its create
    // function has not run again.
    turn();
    EXPECT_EQ(journal().buildsOf("doubled"), 1);
    EXPECT_TRUE(container.exists(doubledProvider));

    container.read(doubledProvider);
    EXPECT_EQ(journal().buildsOf("doubled"), 2);
}

TEST_F(ContainerTest, InvalidatingAnEntryThatDoesNotExistDoesNothing)
{
    // Invalidation must not create an entry as a side effect, neither at once nor in the following
    // turn.
    container.invalidate(answerProvider);
    turn();
    EXPECT_FALSE(container.exists(answerProvider));
    EXPECT_EQ(journal().buildsOf("answer"), 0);
}

// The value is the number of its own build. The journal note has to come first: the first client
// then holds 1 and the second 2, so a listener can tell them apart.
inline const Provider<std::shared_ptr<int>> clientProvider{[](Ref&) {
    journal().built(QStringLiteral("client"));
    return std::make_shared<int>(journal().buildsOf("client"));
}};

// Passes on the client's pointer. A rebuilt client is a new object, so the pointer differs and the
// repository's listeners are told.
inline const Provider<std::shared_ptr<int>> repositoryProvider{[](Ref& ref) {
    journal().built(QStringLiteral("repository"));
    return ref.watch(clientProvider);
}};

TEST_F(ContainerTest, InvalidatingADependencyRebuildsItsDependents)
{
    std::vector<int> seen;
    const Subscription subscription =
        container.listen(repositoryProvider, [&](const auto&, const std::shared_ptr<int>& next) {
            seen.push_back(*next);
        });

    container.invalidate(clientProvider);
    turn();

    EXPECT_EQ(journal().buildsOf("repository"), 2);
    // The first client, holding 1, is absent because the listener did not ask to be called
    // immediately; it hears the change to the second.
    EXPECT_EQ(seen, std::vector<int>{2});
}

// ---- equality and select ----

struct Filters
{
    // The default matters to the "same business" step below, which sets 1 again and expects no
    // change.
    int business = 1;
    QString text;
    // Compares both members, so a new text makes the state unequal even though the business is the
    // same. That is the case select has to filter out.
    bool operator==(const Filters&) const = default;
};

class FiltersController : public Notifier<Filters>
{
public:
    Filters build(Ref&) override { return {}; }
    // Each setter carries the other member over from the current state: setBusiness(2) after
    // setText("abc") gives {2, "abc"}.
    void setBusiness(int business) { setState({business, state().text}); }
    void setText(const QString& text) { setState({state().business, text}); }
};

inline const NotifierProvider<FiltersController> filtersProvider;

inline const Provider<int> businessScopedProvider{[](Ref& ref) {
    journal().built(QStringLiteral("businessScoped"));
    // Depends on the selected number rather than on the whole state, so a change of text does not
    // rebuild this entry.
    return ref.watch(filtersProvider.select([](const Filters& f) { return f.business; }));
}};

TEST_F(ContainerTest, SelectReactsOnlyToTheSelectedPart)
{
    // The steps run in order on one container, so builds and heard are running totals, not amounts
    // per step.
    struct Step
    {
        const char* name;
        void (*change)(FiltersController&);
        int builds;
        std::vector<std::pair<std::optional<int>, int>> heard;
    };
    // A new text changes the state but not the selection. Setting business 1 again leaves the
    // state equal. Only the step to 2 causes a rebuild, the second in all, and one call with 1 and
    // 2.
    const std::vector<Step> steps{
        {"text", [](FiltersController& f) { f.setText(QStringLiteral("abc")); }, 1, {}},
        {"same business", [](FiltersController& f) { f.setBusiness(1); }, 1, {}},
        {"business", [](FiltersController& f) { f.setBusiness(2); }, 2, {{1, 2}}},
    };
    std::vector<std::pair<std::optional<int>, int>> heard;
    // Listening builds the entry, which is the one build that the first two steps still expect.
    const Subscription watched = container.listen(businessScopedProvider, [](const auto&, int) {});
    const Subscription selected = container.listen(
        filtersProvider.select([](const Filters& f) { return f.business; }),
        [&](const std::optional<int>& previous, int next) { heard.emplace_back(previous, next); });

    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(container.read(filtersProvider.notifier()));
        turn();
        EXPECT_EQ(journal().buildsOf("businessScoped"), step.builds);
        EXPECT_EQ(heard, step.heard);
    }
    EXPECT_EQ(container.read(businessScopedProvider), 2);
}

// Narrows the counter to a yes or no, so that different counter values can recompute to an equal
// result.
inline const Provider<bool> positiveProvider{[](Ref& ref) {
    journal().built(QStringLiteral("positive"));
    return ref.watch(counterProvider) > 0;
}};

// Sits behind positiveProvider to show whether an equal recomputed value stops there or travels on
// to the next dependent.
inline const Provider<QString> signProvider{[](Ref& ref) {
    journal().built(QStringLiteral("sign"));
    return ref.watch(positiveProvider) ? QStringLiteral("+") : QStringLiteral("0");
}};

TEST_F(ContainerTest, AnEqualStateOrRecomputedValueNotifiesNobody)
{
    int counterCalls = 0;
    int positiveCalls = 0;
    const Subscription onCounter =
        container.listen(counterProvider, [&](const auto&, int) { ++counterCalls; });
    const Subscription onPositive =
        container.listen(positiveProvider, [&](const auto&, bool) { ++positiveCalls; });
    const Subscription onSign = container.listen(signProvider, [](const auto&, const QString&) {});

    counter().set(0); // equal state
    turn();
    EXPECT_EQ(counterCalls, 0);

    counter().set(1);
    // The turn between the two changes is needed: without it, both would fold into one rebuild of
    // "positive" and the count of 3 could not be reached.
    turn();
    counter().set(2); // "positive" recomputes true again
    turn();

    EXPECT_EQ(counterCalls, 2);
    // Built when first listened to, at 1 and at 2. The value goes from false to true and then
    // stays true, so its listener is called once and "sign" is built twice rather than three
    // times.
    EXPECT_EQ(journal().buildsOf("positive"), 3);
    EXPECT_EQ(positiveCalls, 1);
    EXPECT_EQ(journal().buildsOf("sign"), 2);
    EXPECT_EQ(container.read(signProvider), QStringLiteral("+"));
}

// Yields the controller's address, so the controller can be called through this provider's value.
// Watching notifier() ties the entry to the object, not to the state it holds.
inline const Provider<Counter*> counterUserProvider{[](Ref& ref) {
    journal().built(QStringLiteral("counterUser"));
    return &ref.watch(counterProvider.notifier());
}};

TEST_F(ContainerTest, WatchingTheControllerObjectCreatesItButIgnoresItsState)
{
    const Subscription subscription =
        container.listen(counterUserProvider, [](const auto&, Counter*) {});
    EXPECT_TRUE(container.exists(counterProvider));
    EXPECT_EQ(journal().buildsOf("counter"), 1);

    // The state moves to 1, yet "counterUser" stays at one build because the controller object is
    // still the same.
    container.read(counterUserProvider)->increment();
    turn();

    EXPECT_EQ(container.read(counterProvider), 1);
    EXPECT_EQ(journal().buildsOf("counterUser"), 1);
}

// ---- listen ----

TEST_F(ContainerTest, ListenGetsPreviousAndNextAndFiresImmediatelyOnlyWhenAsked)
{
    using Heard = std::vector<std::pair<std::optional<int>, int>>;
    struct Case
    {
        FireImmediately fire;
        Heard expected;
    };
    // An immediate call has no earlier value to report, hence the empty optional before 0. The
    // changes that follow are heard alike in both cases.
    const std::vector<Case> cases{
        {FireImmediately::no, {{0, 1}, {1, 2}}},
        {FireImmediately::yes, {{std::nullopt, 0}, {0, 1}, {1, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fire == FireImmediately::yes ? "fire immediately" : "default");
        ProviderContainer scope;
        Heard heard;
        Subscription subscription = scope.listen(
            counterProvider,
            [&](const std::optional<int>& previous, int next) {
                heard.emplace_back(previous, next);
            },
            c.fire);
        Counter& counter = scope.read(counterProvider.notifier());
        // No turn() follows: a state set on a notifier reaches its direct listeners within the
        // call.
        counter.increment();
        counter.increment();
        // Cancelled before the third increment, so the step from 2 to 3 must be missing from what
        // was heard.
        subscription.cancel();
        counter.increment();
        EXPECT_EQ(heard, c.expected);
    }
}

// A state that counts its copies, as each copy of a long list costs a frame's worth.
struct Copied
{
    int value = 0;

    explicit Copied(int value = 0) : value(value) {}
    Copied(const Copied& other) : value(other.value) { ++copies(); }
    // Moves are left uncounted, here and in the assignment below, so the tally shows just the real
    // copies.
    Copied(Copied&&) = default;
    Copied& operator=(const Copied& other)
    {
        value = other.value;
        ++copies();
        return *this;
    }
    Copied& operator=(Copied&&) = default;
    bool operator==(const Copied& other) const { return value == other.value; }

    // One tally shared by all objects of the type. It has to be reset after any set-up whose
    // copies should not count.
    static int& copies()
    {
        static int count = 0;
        return count;
    }
};

// The build follows the counter, so a counter change replaces whatever set() stored: after set(1),
// a counter of 5 gives 5.
class CopiedController : public Notifier<Copied>
{
public:
    Copied build(Ref& ref) override { return Copied(ref.watch(counterProvider)); }
    void set(int value) { setState(Copied(value)); }
};

inline const NotifierProvider<CopiedController> copiedProvider;

TEST_F(ContainerTest, ListenersShareTheValueBeforeAChangeInsteadOfEachCopyingIt)
{
    using Heard = std::vector<std::pair<int, int>>; // previous (-1 for none), next
    Heard heard;
    const auto record = [&](const std::optional<Copied>& previous, const Copied& next) {
        heard.emplace_back(previous ? previous->value : -1, next.value);
    };
    // Reading the controller builds the entry before the tally is reset, which keeps the first
    // build out of the numbers.
    CopiedController& copied = container.read(copiedProvider.notifier());
    Copied::copies() = 0;
    std::vector<Subscription> subscriptions;
    // This is the one listener that asks for an immediate call, so {-1, 0} is recorded once
    // although two listeners share the recorder.
    subscriptions.push_back(container.listen(copiedProvider, record, FireImmediately::yes));
    subscriptions.push_back(container.listen(copiedProvider, record));
    subscriptions.push_back(container.listen(copiedProvider, [](const auto&, const Copied&) {}));
    // A selecting listener is included because it too must compare with the earlier state, and it
    // must do so without a copy of its own.
    subscriptions.push_back(
        container.listen(copiedProvider.select([](const Copied& state) { return state.value % 2; }),
                         [](const auto&, int) {}));
    EXPECT_EQ(heard, (Heard{{-1, 0}}));
    EXPECT_EQ(Copied::copies(), 0);

    // Only a build keeps the value it replaces, once for every listener, to compare with it.
    struct Step
    {
        const char* what;
        void (*change)(ProviderContainer&);
        Heard heard;
        int copies;
    };
    // The steps build on each other: 0 to 1, 1 again, a rebuild to 5, then a rebuild to 5 again.
    // Changes appear twice because two listeners record. The last step still costs a copy, as the
    // old value must be kept to find out that the new one is equal.
    const Step steps[] = {
        {"a new state",
         [](ProviderContainer& c) { c.read(copiedProvider.notifier()).set(1); },
         {{0, 1}, {0, 1}},
         0},
        {"an equal state",
         [](ProviderContainer& c) { c.read(copiedProvider.notifier()).set(1); },
         {},
         0},
        {"a rebuild after its dependency changed",
         [](ProviderContainer& c) { c.read(counterProvider.notifier()).set(5); },
         {{1, 5}, {1, 5}},
         1},
        {"a rebuild to an equal value",
         [](ProviderContainer& c) { c.invalidate(copiedProvider); },
         {},
         1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        heard.clear();
        Copied::copies() = 0;
        step.change(container);
        turn();
        EXPECT_EQ(heard, step.heard);
        EXPECT_EQ(Copied::copies(), step.copies);
    }

    // Nobody observes the entry: its rebuild keeps nothing.
    subscriptions.clear();
    // Reset after the subscriptions are gone, so the count covers just the unobserved rebuild.
    Copied::copies() = 0;
    counter().set(7);
    // The entry is outdated and unobserved, so reading its notifier is what runs the build again,
    // without a turn.
    EXPECT_EQ(container.read(copiedProvider.notifier()).state().value, 7);
    // A rebuild calls build() on the same controller object, so references taken earlier stay good
    // across it.
    EXPECT_EQ(&container.read(copiedProvider.notifier()), &copied);
    EXPECT_EQ(Copied::copies(), 0);
}

// ---- auto-dispose ----

TEST_F(ContainerTest, AnAutoDisposeEntryThatIsOnlyReadIsDisposedAfterTheTurn)
{
    // A plain read does not count as observing. The entry lasts through the current turn, so code
    // that reads it twice in a row does not build it twice.
    container.read(autoAnswerProvider);
    EXPECT_TRUE(container.exists(autoAnswerProvider));

    turn();
    EXPECT_FALSE(container.exists(autoAnswerProvider));
    EXPECT_EQ(journal().events, QStringList{"autoAnswer disposed"});

    // After disposal a read starts over with a new entry, hence the second build.
    container.read(autoAnswerProvider);
    EXPECT_EQ(journal().buildsOf("autoAnswer"), 2);
}

TEST_F(ContainerTest, AListenerKeepsAnAutoDisposeEntryAndItsLossIsDeferredOneTurn)
{
    {
        // The inner block ends this subscription, so the checks after it see the moment right
        // after the last listener left.
        const Subscription subscription =
            container.listen(autoAnswerProvider, [](const auto&, int) {});
        turn();
        turn();
        EXPECT_TRUE(container.exists(autoAnswerProvider));
    }
    // Losing the last listener only marks the entry for a later check; the removal takes the next
    // turn.
    EXPECT_TRUE(container.exists(autoAnswerProvider));
    turn();
    EXPECT_FALSE(container.exists(autoAnswerProvider));
}

TEST_F(ContainerTest, ANewSubscriberWithinTheTurnCancelsTheDisposal)
{
    Subscription first = container.listen(autoAnswerProvider, [](const auto&, int) {});
    // This leaves the entry due for disposal. The listener added next must save it with its value
    // intact: one build and no disposal event.
    first.cancel();
    const Subscription second = container.listen(autoAnswerProvider, [](const auto&, int) {});

    turn();
    turn();
    EXPECT_TRUE(container.exists(autoAnswerProvider));
    EXPECT_EQ(journal().buildsOf("autoAnswer"), 1);
    EXPECT_TRUE(journal().events.isEmpty());
}

// What an entry depends on is settled by its latest build: once the counter leaves 0, the rebuild
// returns -1 and the earlier watch is dropped.
inline const Provider<int> sometimesWatchesProvider{[](Ref& ref) {
    // Watches the auto-dispose entry only while the counter is zero.
    return ref.watch(counterProvider) == 0 ? ref.watch(autoAnswerProvider) : -1;
}};

TEST_F(ContainerTest, AnAutoDisposeEntryLivesAsLongAsADependentWatchesIt)
{
    const Subscription subscription =
        container.listen(sometimesWatchesProvider, [](const auto&, int) {});
    turn();
    EXPECT_TRUE(container.exists(autoAnswerProvider));

    counter().increment();
    turn(); // the dependent rebuilds without watching it
    EXPECT_TRUE(container.exists(autoAnswerProvider));
    // Two turns are needed: the first rebuilds the dependent and thereby drops its watch, and the
    // second removes the entry that lost its last observer.
    turn();
    EXPECT_FALSE(container.exists(autoAnswerProvider));
}

// ---- failures and overrides ----

inline const Provider<QString> baseUrlProvider =
    Provider<QString>::mustBeOverridden("baseUrlProvider must be overridden at app startup.");

// Has no value or failure of its own: it appends to an overridden base, and a failing base makes
// it fail with the same exception.
inline const Provider<QString> endpointProvider{
    [](Ref& ref) { return ref.watch(baseUrlProvider) + QStringLiteral("/api"); }};

TEST_F(ContainerTest, OverridesReplaceAnEntryAtTheRoot)
{
    struct Case
    {
        const char* name;
        std::vector<Override> overrides;
        QString endpoint;
    };
    std::vector<Case> cases;
    cases.push_back({"by value",
                     {baseUrlProvider.overrideWithValue(QStringLiteral("https://a"))},
                     "https://a/api"});
    // The replacing function gets a Ref and can read other entries of the same container: 42 from
    // answerProvider becomes "42/api".
    cases.push_back({"by function",
                     {baseUrlProvider.overrideWith(
                         [](Ref& ref) { return QString::number(ref.read(answerProvider)); })},
                     "42/api"});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The overrides are moved out of the case, which is why the loop takes it by non-const
        // reference. They are given at construction, before anything can be read.
        ProviderContainer scope(std::move(c.overrides));
        EXPECT_EQ(scope.read(endpointProvider), c.endpoint);
    }
}

TEST_F(ContainerTest, AnEntryThatMustBeOverriddenFailsWithItsTextForEveryReader)
{
    // The second entry fails through its dependency, and the text must arrive unchanged rather
    // than wrapped in a message about the reader.
    for (const Provider<QString>* entry : {&baseUrlProvider, &endpointProvider}) {
        try {
            container.read(*entry);
            ADD_FAILURE() << "no exception";
        } catch (const ProviderException& e) {
            EXPECT_STREQ(e.what(), "baseUrlProvider must be overridden at app startup.");
        }
    }
}

TEST_F(ContainerTest, ACreateFunctionErrorReachesTheReaderUntilTheEntryRecovers)
{
    static bool failing = true;
    // The initializer above runs once per process, so this assignment makes a repeated run of the
    // test start out failing too.
    failing = true;
    static const Provider<int> flakyProvider{[](Ref&) {
        journal().built(QStringLiteral("flaky"));
        if (failing)
            throw std::runtime_error("offline");
        return 7;
    }};
    static const Provider<int> plusOneProvider{
        [](Ref& ref) { return ref.watch(flakyProvider) + 1; }};
    std::vector<int> heard;
    // Listening to an entry whose build fails does not throw here and does not call the listener;
    // the error waits for a read.
    const Subscription subscription =
        container.listen(plusOneProvider, [&](const auto&, int next) { heard.push_back(next); });

    EXPECT_THROW(container.read(plusOneProvider), std::runtime_error);
    EXPECT_THROW(container.read(flakyProvider), std::runtime_error);
    // The failure is kept like a value: two reads, one of them through the dependent, share a
    // single run of the create function.
    EXPECT_EQ(journal().buildsOf("flaky"), 1);

    // Must come before the turn, which runs the create function again. The recovery then travels
    // to the dependent, 7 + 1 = 8, the first value its listener hears.
    failing = false;
    container.invalidate(flakyProvider);
    turn();
    EXPECT_EQ(container.read(plusOneProvider), 8);
    EXPECT_EQ(heard, std::vector<int>{8});
}

TEST_F(ContainerTest, AnEntryWatchingItselfFails)
{
    // Static, so that the lambda can name the provider it initializes without capturing it.
    static const Provider<int> selfProvider{
        [](Ref& ref) -> int { return ref.watch(selfProvider) + 1; }};
    // The container has to notice that the entry is still being built and throw, instead of
    // recursing without end.
    EXPECT_THROW(container.read(selfProvider), ProviderException);
}

// ---- teardown ----

inline const Provider<int> baseProvider{[](Ref& ref) {
    ref.onDispose([] { journal().events << QStringLiteral("base"); });
    return 1;
}};
inline const Provider<int> middleProvider{[](Ref& ref) {
    ref.onDispose([] { journal().events << QStringLiteral("middle"); });
    return ref.watch(baseProvider) + 1;
}};
// Depends on the base both directly and through the middle: 2 + 1 = 3. The base therefore has two
// dependents that must go before it.
inline const Provider<int> topProvider{[](Ref& ref) {
    ref.onDispose([] { journal().events << QStringLiteral("top"); });
    return ref.watch(middleProvider) + ref.watch(baseProvider);
}};

TEST_F(ContainerTest, DestroyingTheContainerDisposesDependentsBeforeTheirDependencies)
{
    {
        ProviderContainer scope;
        scope.read(baseProvider); // created first, so map order cannot explain the result
        // Declared after the scope, so it ends first. These entries are not auto-dispose ones, so
        // they stay until the container itself is destroyed.
        const Subscription subscription = scope.listen(topProvider, [](const auto&, int) {});
        EXPECT_EQ(scope.read(topProvider), 3);
    }
    EXPECT_EQ(journal().events, (QStringList{"top", "middle", "base"}));
}

// ---- the reference after build ----

inline std::optional<Ref>& keptRef()
{
    // Keeps a Ref beyond its build. It is static so that a create function without captures can
    // reach it.
    static std::optional<Ref> instance;
    return instance;
}

inline const Provider<int> keepsRefProvider{[](Ref& ref) {
                                                // Stores a copy, as the parameter is a reference
                                                // that the create function does not own.
                                                keptRef() = ref;
                                                return 0;
                                            },
                                            AutoDispose::yes};

TEST_F(ContainerTest, TheReferenceWorksAfterBuildAndIsIgnoredOnceTheEntryIsDisposed)
{
    Subscription subscription = container.listen(keepsRefProvider, [](const auto&, int) {});
    Ref ref = *keptRef();

    EXPECT_EQ(ref.read(answerProvider), 42);
    EXPECT_TRUE(ref.exists(answerProvider));
    // While its entry lives, the kept reference acts on the container: the invalidation makes the
    // next read build "answer" a second time.
    ref.invalidate(answerProvider);
    container.read(answerProvider);
    EXPECT_EQ(journal().buildsOf("answer"), 2);

    subscription.cancel();
    turn();
    // Stops the test here if the entry is still alive, because the checks below are about a
    // reference whose entry is gone.
    ASSERT_FALSE(container.exists(keepsRefProvider));

    // Now ignored, so the following read finds the value up to date and the count stays at 2.
    ref.invalidate(answerProvider);
    container.read(answerProvider);
    EXPECT_EQ(journal().buildsOf("answer"), 2);
    // False although the container holds the entry, having just read it: the answer reflects the
    // dead reference, not the container.
    EXPECT_FALSE(ref.exists(answerProvider));
    EXPECT_FALSE(ref.listen(answerProvider, [](const auto&, int) {}).isActive());
    int disposed = 0;
    // Both callbacks are dropped rather than run or stored, so the shared count stays at 0 even
    // after a turn.
    ref.onDispose([&] { ++disposed; });
    ref.afterBuild([&] { ++disposed; });
    turn();
    EXPECT_EQ(disposed, 0);
    // A read has to return a value, so it cannot be quietly ignored like the calls above and
    // throws instead.
    EXPECT_THROW(ref.read(answerProvider), ProviderException);
    // The static would otherwise carry a reference to this test's container beyond the container's
    // life.
    keptRef().reset();
}

// ---- work after build and start-up tasks ----

class LoadingController : public Notifier<QString>
{
public:
    QString build(Ref& ref) override
    {
        journal().events << QStringLiteral("build");
        // Runs once build() has returned, so state() already gives "loading" and setState() has a
        // state to replace. Neither would hold inside build() itself.
        ref.afterBuild([this] {
            journal().events << QStringLiteral("first saw ") + state();
            setState(QStringLiteral("loaded"));
        });
        ref.afterBuild([] { journal().events << QStringLiteral("second"); });
        return QStringLiteral("loading");
    }
};

inline const NotifierProvider<LoadingController> loadingProvider;

TEST_F(ContainerTest, AfterBuildWorkRunsInOrderRightAfterTheBuildReturns)
{
    QStringList heard;
    const Subscription subscription = container.listen(
        loadingProvider, [&](const auto&, const QString& next) { heard << next; },
        FireImmediately::yes);

    EXPECT_EQ(journal().events, (QStringList{"build", "first saw loading", "second"}));
    // The work after the build is done before the immediate call is made, so the new listener
    // starts with "loaded" and does not hear "loading".
    EXPECT_EQ(heard, QStringList{"loaded"});

    // This time the listener is already there when the build runs, so it hears the rebuilt
    // "loading" and then the "loaded" set by the work after it.
    container.invalidate(loadingProvider);
    turn();
    EXPECT_EQ(heard, (QStringList{"loaded", "loading", "loaded"}));
}

TEST_F(ContainerTest, QueuedTasksStartAfterTheCurrentStepInOrderWithoutBeingAwaited)
{
    QStringList& log = journal().events;
    Gate<int> gate;
    // Suspends at the gate and logs again afterwards. The captures are reached through the
    // closure, so the closure has to stay alive across the wait.
    container.queueTask([&]() -> QCoro::Task<> {
        log << QStringLiteral("first starts");
        co_await gate.wait();
        log << QStringLiteral("first ends");
    });
    container.queueTask([&]() -> QCoro::Task<> {
        log << QStringLiteral("second throws");
        throw std::runtime_error("boom");
        // Not reached, but it makes the lambda a coroutine, so the exception ends up in the
        // returned task instead of leaving the call.
        co_return;
    });
    container.queueTask([&]() -> QCoro::Task<> {
        log << QStringLiteral("third");
        co_return;
    });
    // Queueing must not start a task inside the call, even though nothing else is running.
    EXPECT_TRUE(log.isEmpty());

    turn();
    // The third task starts although the first is still waiting and the second has failed, so
    // neither holds up the queue.
    EXPECT_EQ(log, (QStringList{"first starts", "second throws", "third"}));
    // Opening the gate resumes the first task directly; no further turn is needed before the
    // check.
    gate.open(1);
    EXPECT_EQ(log.last(), QStringLiteral("first ends"));
}

TEST_F(ContainerTest, QueuedWorkDiesWithTheContainer)
{
    // Declared outside the scope, so it would still be valid if the task did run late.
    bool ran = false;
    {
        ProviderContainer scope;
        scope.queueTask([&]() -> QCoro::Task<> {
            ran = true;
            co_return;
        });
    }
    // Gives leftover work its chance to run; without this turn the check below would pass whether
    // or not the queue was dropped.
    turn();
    EXPECT_FALSE(ran);
}

} // namespace
} // namespace orvane::providers_test

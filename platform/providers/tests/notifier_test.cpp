/*
 * Checks the life of a notifier object next to the life of its entry. ListController keeps its
 * filter in a member, so the state after a rebuild shows whether the old object was kept or a new
 * one made. Its lifetime() hands out a weak pointer that tells when the object is gone. The last
 * tests hold a controller's task at a gate, then drop or keep the controller before opening it.
 * Journal and gates are static, so tests that use them clear them first.
 */
#include "platform/providers/tests/provider_test_support.h"

#include <gtest/gtest.h>

namespace orvane::providers_test {
namespace {

// A list whose filter lives on the controller object, as the invoice and party lists keep theirs.
class ListController : public Notifier<QString>
{
public:
    QString build(Ref& ref) override
    {
        journal().built(QStringLiteral("list"));
        ref.onDispose([] { journal().events << QStringLiteral("list disposed"); });
        return QStringLiteral("rows for '%1'").arg(m_filter);
    }
    void setFilter(const QString& filter)
    {
        // Stored before the state is set, so that a later build() on the same object gives the
        // same rows.
        m_filter = filter;
        setState(QStringLiteral("rows for '%1'").arg(m_filter));
    }
    // Weak, so a test can watch the object end without prolonging its life.
    std::weak_ptr<const void> lifetime() const { return guard(); }

    // Takes a filter from a slow source, as a list loads its rows.
    QCoro::Task<> loadFilter(QCoro::Task<int> source)
    {
        // The lines after this wait use the object, so the wait goes through guarded(), which must
        // not resume once the controller is dropped.
        const int filter = co_await guarded(std::move(source));
        journal().events << QStringLiteral("resumed");
        setFilter(QString::number(filter));
    }

private:
    QString m_filter;
};

inline const NotifierProvider<ListController> keptListProvider;
inline const NotifierProvider<ListController> freshListProvider{AutoDispose::no,
                                                                OnRebuild::freshObject};
inline const NotifierProvider<ListController> autoListProvider{AutoDispose::yes};

struct RebuildCase
{
    const char* name;
    const NotifierProvider<ListController>* entry;
    bool sameObject;
    QString stateAfterRebuild;
};

// Found by GoogleTest through the argument's namespace; without it a failing case would be printed
// as raw bytes.
void PrintTo(const RebuildCase& c, std::ostream* os)
{
    *os << c.name;
}

class NotifierRebuildTest : public ::testing::TestWithParam<RebuildCase>
{
protected:
    void SetUp() override { journal() = {}; }
};

TEST_P(NotifierRebuildTest, KeepsOrReplacesTheControllerObject)
{
    const RebuildCase& c = GetParam();
    ProviderContainer container;
    const Subscription subscription =
        container.listen(*c.entry, [](const auto&, const QString&) {});
    ListController& before = container.read(c.entry->notifier());
    before.setFilter(QStringLiteral("acme"));
    // Taken while the object surely exists: after a rebuild with a fresh object, `before` refers
    // to a destroyed controller, and its address is all that may be used.
    const std::weak_ptr<const void> beforeAlive = before.lifetime();

    container.invalidate(*c.entry);
    turn();

    ListController& after = container.read(c.entry->notifier());
    EXPECT_EQ(&after == &before, c.sameObject);
    EXPECT_EQ(beforeAlive.expired(), !c.sameObject);
    EXPECT_EQ(container.read(*c.entry), c.stateAfterRebuild);
    // One build from listen() and one from the invalidation; setFilter() sets the state without
    // building.
    EXPECT_EQ(journal().buildsOf("list"), 2);
    // One disposal, from the rebuild; the container is still alive, so its own clean-up has not
    // been logged yet.
    EXPECT_EQ(journal().events, QStringList{"list disposed"});
}

// A kept object rebuilds with "acme", a fresh one with its empty filter. The case names become
// part of the test names, so they may hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    OnRebuild, NotifierRebuildTest,
    ::testing::Values(RebuildCase{"keepObject", &keptListProvider, true, "rows for 'acme'"},
                      RebuildCase{"freshObject", &freshListProvider, false, "rows for ''"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NotifierTest, TheGuardExpiresWhenTheEntryIsDisposed)
{
    journal() = {};
    ProviderContainer container;
    // read() leaves no listener and the pointer is weak, so nothing holds the entry through the
    // next turn.
    const std::weak_ptr<const void> alive = container.read(autoListProvider.notifier()).lifetime();
    EXPECT_FALSE(alive.expired());

    turn();
    EXPECT_FALSE(container.exists(autoListProvider));
    EXPECT_TRUE(alive.expired());
}

TEST(NotifierTest, AWatcherOfTheObjectFollowsAFreshObject)
{
    static const Provider<ListController*> userProvider{
        [](Ref& ref) { return &ref.watch(freshListProvider.notifier()); }};
    ProviderContainer container;
    const Subscription subscription =
        container.listen(userProvider, [](const auto&, ListController*) {});

    // Changes the state but not the object, so the watcher's pointer must still match.
    container.read(freshListProvider.notifier()).setFilter(QStringLiteral("x"));
    turn();
    EXPECT_EQ(container.read(userProvider), &container.read(freshListProvider.notifier()));

    // Replaces the object; a watcher that did not rebuild would keep a pointer to the destroyed
    // one.
    container.invalidate(freshListProvider);
    turn();
    EXPECT_EQ(container.read(userProvider), &container.read(freshListProvider.notifier()));
}

TEST(NotifierTest, StateBeforeTheFirstBuildIsAnError)
{
    ListController unattached;
    EXPECT_THROW(unattached.state(), ProviderException);
    // Works without an entry: the state is stored in the object, so the read that threw above now
    // succeeds.
    unattached.setFilter(QStringLiteral("a")); // no entry to notify
    EXPECT_EQ(unattached.state(), QStringLiteral("rows for 'a'"));
}

// Overrides build() alone; increment() is inherited, which takes the state from 100 to 101 below.
class FakeCounter : public Counter
{
public:
    int build(Ref&) override { return 100; }
};

TEST(NotifierTest, AnOverrideMakesAnotherController)
{
    static const NotifierProvider<Counter> counterProvider;
    ProviderContainer container(
        {counterProvider.overrideWith([] { return std::make_shared<FakeCounter>(); })});

    EXPECT_EQ(container.read(counterProvider), 100);
    container.read(counterProvider.notifier()).increment();
    EXPECT_EQ(container.read(counterProvider), 101);
    EXPECT_NE(dynamic_cast<FakeCounter*>(&container.read(counterProvider.notifier())), nullptr);
}

// The entry drops its controller (rebuilt as a fresh object, or disposed) while a task of the
// controller waits: the task never comes back into it.
TEST(NotifierTest, ATaskOfADroppedControllerNeverResumes)
{
    for (const bool dispose : {false, true}) {
        SCOPED_TRACE(dispose ? "disposed" : "replaced by a fresh object");
        journal() = {};
        gates().clear();
        // On the heap, so that the disposing case can destroy the container halfway through the
        // test.
        auto container = std::make_unique<ProviderContainer>();
        const auto& entry = dispose ? keptListProvider : freshListProvider;
        std::weak_ptr<const void> controller;
        {
            // The block ends the reference's scope before the controller is dropped.
            ListController& list = container->read(entry.notifier());
            controller = list.lifetime();
            // Runs at once up to the closed gate and waits there; the returned task is not kept.
            list.loadFilter(waitOnNewGate());
        }
        if (dispose) {
            container.reset();
        } else {
            container->invalidate(entry);
            // Reading right after the invalidation forces the rebuild now, so the old controller
            // is gone before the gate opens.
            container->read(entry);
        }
        EXPECT_TRUE(controller.expired());
        gates().at(0).open(7);
        // Turns of the event loop give a wrongly queued resumption the chance to run and be
        // counted.
        turn();
        turn();
        EXPECT_EQ(journal().events.count(QStringLiteral("resumed")), 0);
        if (!dispose)
            EXPECT_EQ(container->read(entry), QStringLiteral("rows for ''"));
    }
}

TEST(NotifierTest, ATaskOfALiveControllerResumesOnALaterTurn)
{
    journal() = {};
    gates().clear();
    ProviderContainer container;
    ListController& list = container.read(keptListProvider.notifier());
    list.loadFilter(waitOnNewGate());
    gates().at(0).open(7);
    // Opening the gate must not run the controller's code inside open(); it continues during the
    // turn, where 7 becomes the filter '7'.
    EXPECT_EQ(journal().events.count(QStringLiteral("resumed")), 0);
    turn();
    EXPECT_EQ(container.read(keptListProvider), QStringLiteral("rows for '7'"));
}

} // namespace
} // namespace orvane::providers_test

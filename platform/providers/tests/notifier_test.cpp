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
        m_filter = filter;
        setState(QStringLiteral("rows for '%1'").arg(m_filter));
    }
    std::weak_ptr<const void> lifetime() const { return guard(); }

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
    const std::weak_ptr<const void> beforeAlive = before.lifetime();

    container.invalidate(*c.entry);
    turn();

    ListController& after = container.read(c.entry->notifier());
    EXPECT_EQ(&after == &before, c.sameObject);
    EXPECT_EQ(beforeAlive.expired(), !c.sameObject);
    EXPECT_EQ(container.read(*c.entry), c.stateAfterRebuild);
    EXPECT_EQ(journal().buildsOf("list"), 2);
    EXPECT_EQ(journal().events, QStringList{"list disposed"});
}

INSTANTIATE_TEST_SUITE_P(
    OnRebuild, NotifierRebuildTest,
    ::testing::Values(RebuildCase{"keepObject", &keptListProvider, true, "rows for 'acme'"},
                      RebuildCase{"freshObject", &freshListProvider, false, "rows for ''"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NotifierTest, TheGuardExpiresWhenTheEntryIsDisposed)
{
    journal() = {};
    ProviderContainer container;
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

    container.read(freshListProvider.notifier()).setFilter(QStringLiteral("x"));
    turn();
    EXPECT_EQ(container.read(userProvider), &container.read(freshListProvider.notifier()));

    container.invalidate(freshListProvider);
    turn();
    EXPECT_EQ(container.read(userProvider), &container.read(freshListProvider.notifier()));
}

TEST(NotifierTest, StateBeforeTheFirstBuildIsAnError)
{
    ListController unattached;
    EXPECT_THROW(unattached.state(), ProviderException);
    unattached.setFilter(QStringLiteral("a")); // no entry to notify
    EXPECT_EQ(unattached.state(), QStringLiteral("rows for 'a'"));
}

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

} // namespace
} // namespace orvane::providers_test

/*
 * Checks how a family turns keys into provider members. Equal keys must lead to the same member,
 * and a container gives that member its own entry on first read or listen. Builders note their
 * text in the shared journal, so build counts tell a cached read from a rebuild. Rebuilds and
 * automatic disposal are checked after turn(), once the event loop has run. The last test passes a
 * key to notifiers, a future and a stream.
 */
#include "platform/providers/tests/provider_test_support.h"

#include <QHashFunctions>

#include <gtest/gtest.h>

namespace orvane::providers_test {
namespace {

// A record key, as the party statement is keyed by party and period.
struct Statement
{
    qint64 partyId = 0;
    int days = 0;
    bool operator==(const Statement&) const = default;
};

// Covers both fields that operator== compares, so equal keys hash alike. A new field joins the
// defaulted operator== by itself but has to be added here by hand.
size_t qHash(const Statement& key, size_t seed = 0)
{
    return qHashMulti(seed, key.partyId, key.days);
}

// The text doubles as the journal name: key {1, 30} builds "1/30", so builds can be counted per
// key.
inline const Family<Statement, Provider<QString>> statementProvider{[](Ref&, const Statement& key) {
    const QString text = QStringLiteral("%1/%2").arg(key.partyId).arg(key.days);
    journal().built(text);
    return text;
}};

inline const Family<qint64, Provider<QString>> productNameProvider{
    [](Ref&, qint64 id) {
        const QString text = QStringLiteral("product %1").arg(id);
        journal().built(text);
        return text;
    },
    AutoDispose::yes};

class FamilyTest : public ::testing::Test
{
protected:
    // The journal is one static object for the whole process; without the reset, counts from an
    // earlier test would add up here.
    void SetUp() override { journal() = {}; }
    ProviderContainer container;
};

TEST_F(FamilyTest, MembersAreKeyedByValue)
{
    // Compares addresses: two keys made separately but equal in value must give one member object.
    EXPECT_EQ(&statementProvider({1, 30}), &statementProvider(Statement{1, 30}));
    EXPECT_NE(&statementProvider({1, 30}), &statementProvider({1, 90}));

    EXPECT_EQ(container.read(statementProvider({1, 30})), QStringLiteral("1/30"));
    EXPECT_EQ(container.read(statementProvider({1, 30})), QStringLiteral("1/30"));
    EXPECT_EQ(container.read(statementProvider({2, 30})), QStringLiteral("2/30"));
    // Two reads, one build: the second read took the stored value.
    EXPECT_EQ(journal().buildsOf("1/30"), 1);
    // The address comparison above named this member but never read it, and naming alone makes no
    // entry.
    EXPECT_FALSE(container.exists(statementProvider({1, 90})));
}

TEST_F(FamilyTest, InvalidatingTheFamilyReachesEveryExistingMemberAndOneMemberOnlyItself)
{
    // Expected counts include the first build made by listen(), so 2 means rebuilt once and 1
    // means left alone.
    struct Case
    {
        const char* name;
        std::function<void(ProviderContainer&)> invalidate;
        int buildsOfA;
        int buildsOfB;
    };
    const std::vector<Case> cases{
        {"family", [](ProviderContainer& c) { c.invalidate(statementProvider); }, 2, 2},
        {"member",
         [](ProviderContainer& c) {
             c.invalidate(statementProvider({7, 1}));
         },
         2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once per test, not per case, so each case clears the journal and takes its
        // own container.
        journal() = {};
        ProviderContainer scope;
        const Subscription a =
            scope.listen(statementProvider({7, 1}), [](const auto&, const auto&) {});
        const Subscription b =
            scope.listen(statementProvider({7, 2}), [](const auto&, const auto&) {});
        statementProvider({7, 3}); // a member that was never read in this container

        c.invalidate(scope);
        turn();

        EXPECT_EQ(journal().buildsOf("7/1"), c.buildsOfA);
        EXPECT_EQ(journal().buildsOf("7/2"), c.buildsOfB);
        EXPECT_FALSE(scope.exists(statementProvider({7, 3})));
    }
}

TEST_F(FamilyTest, AutoDisposeMembersGoOnTheirOwnAndAreNotRevivedByInvalidation)
{
    // The subscription holds member 1 in place, while member 2 is merely read and has no listener
    // when the turn runs.
    const Subscription kept =
        container.listen(productNameProvider(1), [](const auto&, const auto&) {});
    container.read(productNameProvider(2));
    turn();
    EXPECT_TRUE(container.exists(productNameProvider(1)));
    EXPECT_FALSE(container.exists(productNameProvider(2)));

    container.invalidate(productNameProvider);
    turn();
    // The first build plus the rebuild after the invalidation.
    EXPECT_EQ(journal().buildsOf("product 1"), 2);
    EXPECT_FALSE(container.exists(productNameProvider(2)));
}

// Default-constructed; takes its key from arg() at build time, whereas the next class gets it
// through its constructor.
class NamedByArg : public FamilyNotifier<QString, QString>
{
public:
    QString build(Ref&) override { return QStringLiteral("arg ") + arg(); }
};

class NamedByConstructor : public Notifier<QString>
{
public:
    explicit NamedByConstructor(qint64 id) : m_id(id) {}
    QString build(Ref&) override { return QStringLiteral("id %1").arg(m_id); }

private:
    qint64 m_id;
};

inline const Family<QString, NotifierProvider<NamedByArg>> namedByArgProvider;
inline const Family<qint64, NotifierProvider<NamedByConstructor>> namedByConstructorProvider{
    AutoDispose::yes, OnRebuild::freshObject};

inline const Family<qint64, FutureProvider<QString>> productProvider{
    [](Ref&, qint64 id) -> QCoro::Task<QString> { co_return QStringLiteral("future %1").arg(id); }};

// Keeps the sink of each built channel, so a test can send events from outside the builder.
inline std::map<QString, StreamSink<QString>>& channelSinks()
{
    static std::map<QString, StreamSink<QString>> instance;
    return instance;
}

inline const Family<QString, StreamProvider<QString>> channelProvider{
    [](Ref&, const QString& channel, StreamSink<QString> sink) {
        channelSinks().insert_or_assign(channel, sink);
    }};

TEST_F(FamilyTest, EveryKindOfMemberGetsItsKey)
{
    EXPECT_EQ(container.read(namedByArgProvider(QStringLiteral("x"))), QStringLiteral("arg x"));
    EXPECT_EQ(container.read(namedByConstructorProvider(9)), QStringLiteral("id 9"));
    // No turn() is needed: a QCoro task starts at once, and this one reaches co_return without
    // waiting.
    EXPECT_EQ(container.read(productProvider(42)).value(), QStringLiteral("future 42"));

    // This read runs the builder that stores the sink; without it, at() below would throw.
    container.read(channelProvider(QStringLiteral("news")));
    channelSinks().at(QStringLiteral("news")).add(QStringLiteral("hello"));
    EXPECT_EQ(container.read(channelProvider(QStringLiteral("news"))).value(),
              QStringLiteral("hello"));
    // The map is static and would otherwise hold the sink after the fixture's container is gone.
    channelSinks().clear();
}

} // namespace
} // namespace orvane::providers_test

/*
 * Checks the file-backed and the in-memory preference stores through their public interface,
 * running the tasks they return with syncAwait. One table of typed samples serves both the reopen
 * test and the shared contract: set() writes a sample through the setter of its type, and
 * expectStored() reads it back and makes sure the other getters throw. The file tests open a
 * second store on the same path, so what that one returns has come from disk and not from the
 * first store's memory. The contract suite runs the same bodies against both stores.
 */
#include "platform/storage/preferences_store.h"
#include "platform/testing/sync_await.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <variant>

namespace orvane {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::syncAwait;

using Value = std::variant<bool, qint64, QString>;

// The alternative held in value decides which setter and getter a case goes through.
struct TypedCase
{
    QString key;
    Value value;
};

// Keys must stay distinct, since the reopen test compares the number of stored keys with the size
// of this table, and the contract test relies on "flag.on" being a bool. The integer limits catch
// a trip through double, which would round 9223372036854775807 up to 9223372036854775808; the
// texts that look like a bool or an integer must come back as text.
const std::vector<TypedCase> kTypedCases = {
    {"flag.on", true},
    {"flag.off", false},
    {"int.max", std::numeric_limits<qint64>::max()},
    {"int.min", std::numeric_limits<qint64>::min()},
    {"int.ms", qint64(1734567890123)},
    {"int.zero", qint64(0)},
    {"text.persian", QStringLiteral("پیش‌نویس فاکتور ۱۲")},
    {"text.json", QStringLiteral(R"([{"id":1,"name":"کالا"}])")},
    {"text.empty", QString()},
    {"text.looks-bool", QStringLiteral("true")},
    {"text.looks-int", QStringLiteral("9223372036854775807")},
};

// Not a coroutine itself: the setter is called right here and its task handed back, so the caller
// has to await it to learn whether the save failed.
QCoro::Task<> set(PreferencesStore& store, const TypedCase& c)
{
    if (const auto* b = std::get_if<bool>(&c.value))
        return store.setBool(c.key, *b);
    if (const auto* i = std::get_if<qint64>(&c.value))
        return store.setInt(c.key, *i);
    // Text is what remains; a fourth alternative in Value would make std::get throw
    // std::bad_variant_access here.
    return store.setText(c.key, std::get<QString>(c.value));
}

// Reads the key with the getter of its type and checks the other two getters refuse it.
void expectStored(const PreferencesStore& store, const TypedCase& c)
{
    // Callers loop over the table, so a failure has to name the key it belongs to.
    SCOPED_TRACE(c.key.toStdString());
    if (const auto* b = std::get_if<bool>(&c.value)) {
        // Compares the optional itself with the plain value: an absent key fails the check and is
        // never dereferenced.
        EXPECT_EQ(store.getBool(c.key), *b);
        EXPECT_THROW(store.getInt(c.key), PreferencesTypeError);
        EXPECT_THROW(store.getText(c.key), PreferencesTypeError);
    } else if (const auto* i = std::get_if<qint64>(&c.value)) {
        EXPECT_EQ(store.getInt(c.key), *i);
        EXPECT_THROW(store.getBool(c.key), PreferencesTypeError);
        EXPECT_THROW(store.getText(c.key), PreferencesTypeError);
    } else {
        EXPECT_EQ(store.getText(c.key), std::get<QString>(c.value));
        EXPECT_THROW(store.getBool(c.key), PreferencesTypeError);
        EXPECT_THROW(store.getInt(c.key), PreferencesTypeError);
    }
}

class JsonFilePreferences : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // In a folder that does not exist yet, as the app's config folder on a first run.
    QString path() const { return dir.filePath(QStringLiteral("config/preferences.json")); }
    // A failed ASSERT leaves only this helper: the test is marked as failed, but its body goes on.
    // The file is closed, and so flushed, on return, before a store opens it.
    void writeRaw(const QByteArray& bytes)
    {
        // QFile::open does not create missing folders.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path()).absolutePath()));
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    QTemporaryDir dir;
};

TEST_F(JsonFilePreferences, TypesSurviveAReopen)
{
    {
        // The inner scope destroys the first store before the file is opened again.
        auto store = JsonFilePreferencesStore::open(path());
        for (const auto& c : kTypedCases)
            syncAwait(set(*store, c));
    }
    auto reopened = JsonFilePreferencesStore::open(path());
    for (const auto& c : kTypedCases)
        expectStored(*reopened, c);
    EXPECT_EQ(reopened->keys().size(), qsizetype(kTypedCases.size()));
}

TEST_F(JsonFilePreferences, ReadsTheFileFormat)
{
    // Fixed text instead of the store's own output, so a change made to writing and reading alike
    // still shows up here.
    writeRaw(R"({
        "a": {"t": "bool", "v": true},
        "b": {"t": "int", "v": 9223372036854775807},
        "c": {"t": "int", "v": -9223372036854775808},
        "d": {"t": "text", "v": "سلام"}
    })");
    auto store = JsonFilePreferencesStore::open(path());
    EXPECT_EQ(store->getBool("a"), true);
    EXPECT_EQ(store->getInt("b"), std::numeric_limits<qint64>::max());
    EXPECT_EQ(store->getInt("c"), std::numeric_limits<qint64>::min());
    EXPECT_EQ(store->getText("d"), QStringLiteral("سلام"));
}

TEST_F(JsonFilePreferences, RemovedKeysStayRemovedAfterAReopen)
{
    {
        auto store = JsonFilePreferencesStore::open(path());
        syncAwait(store->setText("keep", "x"));
        syncAwait(store->setText("drop", "y"));
        syncAwait(store->remove("drop"));
        // Removing a key that was never set must complete without throwing.
        syncAwait(store->remove("never-there"));
        EXPECT_EQ(store->getText("drop"), std::nullopt);
    }
    auto reopened = JsonFilePreferencesStore::open(path());
    EXPECT_THAT(reopened->keys(), ElementsAre("keep"));
}

TEST_F(JsonFilePreferences, UnwritablePathFailsTheTaskButMemoryKeepsTheValue)
{
    // A plain file stands where the folder would have to be, so saving fails whatever permissions
    // the tests run with.
    QFile blocker(dir.filePath("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString unwritable = dir.filePath("not-a-folder/preferences.json");

    auto store = JsonFilePreferencesStore::open(unwritable);
    // The task is held back so that the next line reads the new value before the failed save is
    // reported.
    auto task = store->setInt("version_check_dismissed_at", 1734567890123);
    EXPECT_EQ(store->getInt("version_check_dismissed_at"), 1734567890123);
    EXPECT_THROW(syncAwait(std::move(task)), PreferencesWriteError);
    EXPECT_THROW(syncAwait(store->remove("version_check_dismissed_at")), PreferencesWriteError);
    EXPECT_EQ(store->getInt("version_check_dismissed_at"), std::nullopt);
}

// Damaged files open empty, and the next write replaces them with a good one.
class CorruptPreferencesFile : public JsonFilePreferences,
                               public ::testing::WithParamInterface<const char*>
{
};

// The reopen proves that the write left a readable file holding only the new key.
TEST_P(CorruptPreferencesFile, OpensEmptyAndIsReplacedOnWrite)
{
    writeRaw(GetParam());
    auto store = JsonFilePreferencesStore::open(path());
    EXPECT_THAT(store->keys(), IsEmpty());

    syncAwait(store->setBool("fresh", true));
    auto reopened = JsonFilePreferencesStore::open(path());
    EXPECT_THAT(reopened->keys(), ElementsAre("fresh"));
    EXPECT_EQ(reopened->getBool("fresh"), true);
}

// "[1, 2]" and "42" are valid JSON but not objects. In the last document each entry fails in its
// own way: text as an int, a number as a bool, a fraction, one past the largest qint64, an unknown
// type, no object at all, and no type. A single one kept would make keys() non-empty.
INSTANTIATE_TEST_SUITE_P(
    Contents, CorruptPreferencesFile,
    ::testing::Values("", "not json", R"({"a": {"t": "bool", "v": tr)", "[1, 2]", "42",
                      // entries that do not hold what their type says are dropped one by one
                      R"({"a": {"t": "int", "v": "12"}, "b": {"t": "bool", "v": 1},
                          "c": {"t": "int", "v": 1.5}, "d": {"t": "int", "v": 9223372036854775808},
                          "e": {"t": "list", "v": []}, "f": "text", "g": {"v": true}})"));

// The behaviour both stores promise.
template<typename Store> class PreferencesContract : public ::testing::Test
{
protected:
    // The file store's constructor is private, so it has to come from open(); if constexpr keeps
    // make_unique from being instantiated for it.
    PreferencesContract()
    {
        if constexpr (std::is_same_v<Store, JsonFilePreferencesStore>)
            store = JsonFilePreferencesStore::open(dir.filePath("p.json"));
        else
            store = std::make_unique<Store>();
    }

    // Declared before the store, so the folder exists when the constructor body runs and is
    // removed only after the store is gone.
    QTemporaryDir dir;
    std::unique_ptr<PreferencesStore> store;
};

using StoreTypes = ::testing::Types<JsonFilePreferencesStore, MemoryPreferencesStore>;
TYPED_TEST_SUITE(PreferencesContract, StoreTypes);

TYPED_TEST(PreferencesContract, AbsentKeysReadAsNothing)
{
    // The fixture is a template base, so its members are found only through this->.
    EXPECT_EQ(this->store->getBool("missing"), std::nullopt);
    EXPECT_EQ(this->store->getInt("missing"), std::nullopt);
    EXPECT_EQ(this->store->getText("missing"), std::nullopt);
}

TYPED_TEST(PreferencesContract, TypeMismatchesThrowAndRewritingChangesTheType)
{
    // Everything is written before anything is checked, so a write that disturbs another key is
    // noticed.
    for (const auto& c : kTypedCases)
        syncAwait(set(*this->store, c));
    for (const auto& c : kTypedCases)
        expectStored(*this->store, c);

    // The key held true until now; the write replaces value and type together.
    syncAwait(this->store->setText("flag.on", "yes"));
    EXPECT_EQ(this->store->getText("flag.on"), "yes");
    EXPECT_THROW(this->store->getBool("flag.on"), PreferencesTypeError);
}

TYPED_TEST(PreferencesContract, KeysByPrefixAreSorted)
{
    // Inserted out of order. The prefix is plain text, not a path: "tour" also matches "tours.c",
    // while "tour." leaves out both "tour" and "tours.c".
    for (const char* key : {"tour.b", "tour", "tour.a", "tours.c", "other", "tour.a.x"})
        syncAwait(this->store->setBool(key, true));
    EXPECT_THAT(this->store->keys("tour."), ElementsAre("tour.a", "tour.a.x", "tour.b"));
    EXPECT_THAT(this->store->keys("tour"),
                ElementsAre("tour", "tour.a", "tour.a.x", "tour.b", "tours.c"));
    EXPECT_THAT(this->store->keys("zzz"), IsEmpty());
    EXPECT_EQ(this->store->keys().size(), 6);
}

TEST(MemoryPreferences, FailingWritesStillChangeMemory)
{
    MemoryPreferencesStore store;
    store.setFailWrites(true);
    EXPECT_THROW(syncAwait(store.setText("k", "v")), PreferencesWriteError);
    EXPECT_EQ(store.getText("k"), "v");
    store.setFailWrites(false);
    // The same store accepts writes again once the switch is off.
    EXPECT_NO_THROW(syncAwait(store.remove("k")));
    EXPECT_EQ(store.getText("k"), std::nullopt);
}

} // namespace
} // namespace orvane

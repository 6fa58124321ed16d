/*
 * Exercises the last-choice store over preferences held in memory and over a JSON file. The
 * fixture's provider container has its shared preferences overridden with a memory store that the
 * tests also hold, so they can write through the choice store and inspect the raw keys beneath, or
 * plant raw values and read them back through it. The last test leaves the container out and opens
 * the same file twice. Writes are tasks, so each is waited for before the next step.
 */
#include "preferences/preferences_providers.h"

#include "foundation/foundation_providers.h"
#include "platform/storage/preferences_store.h"
#include "platform/testing/sync_await.h"
#include "preferences/last_choice_store.h"
#include "preferences/shared_preferences_last_choice_store.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace orvane {
namespace {

using testing::syncAwait;

class LastChoiceStoreTest : public ::testing::Test
{
protected:
    // Must stay above the container: members are initialised in declaration order, and the
    // override below reads this pointer.
    std::shared_ptr<MemoryPreferencesStore> preferences =
        std::make_shared<MemoryPreferencesStore>();
    ProviderContainer container{{sharedPreferencesProvider.overrideWithValue(
        std::shared_ptr<PreferencesStore>(preferences))}};

    LastChoiceStore& store() { return *container.read(lastChoiceStoreProvider); }
};

TEST_F(LastChoiceStoreTest, NothingBeforeTheFirstWrite)
{
    EXPECT_EQ(store().read(QStringLiteral("product_type")), std::nullopt);
}

TEST_F(LastChoiceStoreTest, KeepsTheChoiceUnderItsPrefixedKey)
{
    syncAwait(store().write(QStringLiteral("product_type"), QStringLiteral("service")));
    EXPECT_EQ(store().read(QStringLiteral("product_type")), QStringLiteral("service"));
    EXPECT_EQ(preferences->getText(QStringLiteral("last_choice.product_type")),
              QStringLiteral("service"));
    // Comparing the whole key list also catches a second copy left under the bare key.
    EXPECT_EQ(preferences->keys(), QStringList{QStringLiteral("last_choice.product_type")});
}

TEST_F(LastChoiceStoreTest, ASecondWriteReplacesTheFirst)
{
    syncAwait(store().write(QStringLiteral("product_category_id"), QStringLiteral("12")));
    syncAwait(store().write(QStringLiteral("product_category_id"), QStringLiteral("31")));
    EXPECT_EQ(store().read(QStringLiteral("product_category_id")), QStringLiteral("31"));
}

TEST_F(LastChoiceStoreTest, OtherKeysAndOtherTypesAreNoChoice)
{
    // The bare purpose key is not ours, and a non-text value under ours cannot be a choice.
    syncAwait(preferences->setText(QStringLiteral("account_root_type"), QStringLiteral("asset")));
    syncAwait(preferences->setInt(QStringLiteral("last_choice.product_category_id"), 12));
    EXPECT_EQ(store().read(QStringLiteral("account_root_type")), std::nullopt);
    EXPECT_EQ(store().read(QStringLiteral("product_category_id")), std::nullopt);
}

TEST_F(LastChoiceStoreTest, AFailedWriteReachesTheCaller)
{
    // The error has to come out of awaiting the write, so a caller that waits can tell that
    // nothing was kept.
    preferences->setFailWrites(true);
    EXPECT_THROW(syncAwait(store().write(QStringLiteral("product_type"), QStringLiteral("goods"))),
                 PreferencesWriteError);
}

TEST(LastChoiceStoreOnFile, SurvivesARestart)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("preferences.json"));
    {
        // The inner scope destroys the first store before the path is opened again, as a restart
        // would.
        SharedPreferencesLastChoiceStore store(JsonFilePreferencesStore::open(path));
        syncAwait(store.write(QStringLiteral("account_root_type"), QStringLiteral("liability")));
    }
    const SharedPreferencesLastChoiceStore reopened(JsonFilePreferencesStore::open(path));
    EXPECT_EQ(reopened.read(QStringLiteral("account_root_type")), QStringLiteral("liability"));
}

} // namespace
} // namespace orvane

/*
 * Checks the in-memory and the keyring-backed secret store through their coroutine operations,
 * which syncAwait drives to their end. The in-memory tests inject failures with failNext(); the
 * keyring tests write through one object and read through another, and skip without a session bus.
 * The two checks that need a process nothing has touched yet run as death tests: a helper returns
 * an empty string for success or else a message, and the child process turns that into its exit
 * code.
 */
#include "platform/storage/secure_storage.h"
#include "platform/testing/sync_await.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::syncAwait;
using Operation = MemorySecureStorage::Operation;

TEST(MemorySecureStorage, StoresReplacesAndRemoves)
{
    MemorySecureStorage storage;
    EXPECT_EQ(syncAwait(storage.read("auth_session")), std::nullopt);
    syncAwait(storage.write("auth_session", "one"));
    syncAwait(storage.write("auth_session", "two"));
    EXPECT_EQ(syncAwait(storage.read("auth_session")), "two");
    syncAwait(storage.remove("auth_session"));
    syncAwait(storage.remove("auth_session")); // absent: not an error
    EXPECT_EQ(syncAwait(storage.read("auth_session")), std::nullopt);
}

// A failure set up for one operation hits only the next call of that operation, changes
// nothing, and leaves the other operations working.
class MemorySecureStorageFailure : public ::testing::TestWithParam<Operation>
{
protected:
    // Turns the parameter into a call, so one test body covers the three operations. What a read
    // returns is dropped, since the test only asks whether the await throws.
    QCoro::Task<> run(Operation operation)
    {
        if (operation == Operation::Read)
            co_await storage.read("k");
        else if (operation == Operation::Write)
            co_await storage.write("k", "new");
        else
            co_await storage.remove("k");
    }

    MemorySecureStorage storage;
};

TEST_P(MemorySecureStorageFailure, FailsOnceAndChangesNothing)
{
    // The old value is the witness: a failed write must not leave "new", and a failed remove must
    // not leave the key absent.
    syncAwait(storage.write("k", "old"));
    storage.failNext(GetParam());
    // For Read this check would itself use up the failure just set, and the EXPECT_THROW below
    // would meet a read that succeeds.
    if (GetParam() != Operation::Read) {
        EXPECT_EQ(syncAwait(storage.read("k")), "old") << "other operations are unaffected";
    }
    EXPECT_THROW(syncAwait(run(GetParam())), SecureStorageError);
    // Looked up with peek(), so the check does not lean on the operation under test.
    EXPECT_EQ(storage.peek("k"), "old");
    EXPECT_NO_THROW(syncAwait(run(GetParam())));
}

// The try operations tell a failure in their result and do the same as the others otherwise.
TEST(MemorySecureStorage, TryOperationsTellFailuresInTheirResult)
{
    MemorySecureStorage storage;
    syncAwait(storage.write("k", "old"));

    const SecureRead read = syncAwait(storage.tryRead("k"));
    EXPECT_EQ(read.value, "old");
    EXPECT_EQ(read.error, std::nullopt);
    const SecureRead absent = syncAwait(storage.tryRead("absent"));
    EXPECT_EQ(absent.value, std::nullopt);
    EXPECT_EQ(absent.error, std::nullopt);

    // A refused read and an absent key both come back without a value; only the error tells them
    // apart.
    storage.failNext(Operation::Read);
    const SecureRead refused = syncAwait(storage.tryRead("k"));
    EXPECT_EQ(refused.value, std::nullopt);
    EXPECT_EQ(refused.error, "secure storage: read failed (test)");

    storage.failNext(Operation::Remove);
    EXPECT_EQ(syncAwait(storage.tryRemove("k")), "secure storage: remove failed (test)");
    EXPECT_EQ(storage.peek("k"), "old");
    // Here nullopt means that no error occurred, not that nothing was there to remove.
    EXPECT_EQ(syncAwait(storage.tryRemove("k")), std::nullopt);
    EXPECT_EQ(storage.peek("k"), std::nullopt);
    EXPECT_EQ(syncAwait(storage.tryRemove("k")), std::nullopt) << "removing an absent key";
}

INSTANTIATE_TEST_SUITE_P(Operations, MemorySecureStorageFailure,
                         ::testing::Values(Operation::Read, Operation::Write, Operation::Remove));

// Against the real Secret Service of the session (scripts/with-test-keyring provides one).
class KeychainStorage : public ::testing::TestWithParam<QString>
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "no D-Bus session bus, so no Secret Service: run under "
                            "scripts/with-test-keyring";
    }
    void TearDown() override
    {
        // gtest calls TearDown() after a skip as well, when there is no bus to reach. Otherwise
        // this clears the entry even if an ASSERT ended the test early; a key the test already
        // removed is no error.
        if (!IsSkipped())
            syncAwait(KeychainSecureStorage(service).remove(key));
    }

    // A service of its own per test, so runs and tests never see each other's entries.
    const QString service =
        QStringLiteral("orvane-tests-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString key = QStringLiteral("auth_session");
};

TEST_P(KeychainStorage, WritesReadsAndRemovesThroughTheKeyring)
{
    const QString value = GetParam();
    KeychainSecureStorage writer(service);
    EXPECT_EQ(syncAwait(writer.read(key)), std::nullopt);

    syncAwait(writer.write(key, value));
    // An ASSERT, because the memory fallback also keeps values across objects of one service: the
    // checks below could pass without any keyring.
    ASSERT_FALSE(KeychainSecureStorage::usesMemoryFallback()) << "the keyring must be the real one";
    // A second object of the same service must find the value, so it cannot come from state held
    // in the writer.
    KeychainSecureStorage reader(service);
    EXPECT_EQ(syncAwait(reader.read(key)), value);
    EXPECT_EQ(syncAwait(KeychainSecureStorage(service + "-other").read(key)), std::nullopt);

    // The reader has already read the old value and must now see the new one, so a copy kept in
    // the reader would show up here.
    syncAwait(writer.write(key, value + "2"));
    EXPECT_EQ(syncAwait(reader.read(key)), value + "2");

    syncAwait(reader.remove(key));
    EXPECT_EQ(syncAwait(writer.read(key)), std::nullopt);
    EXPECT_NO_THROW(syncAwait(writer.remove(key))) << "removing an absent key";

    // The same through the operations that return their failures.
    syncAwait(writer.write(key, value));
    const SecureRead read = syncAwait(reader.tryRead(key));
    EXPECT_EQ(read.value, value);
    EXPECT_EQ(read.error, std::nullopt);
    EXPECT_EQ(syncAwait(reader.tryRemove(key)), std::nullopt);
    const SecureRead absent = syncAwait(writer.tryRead(key));
    EXPECT_EQ(absent.value, std::nullopt);
    EXPECT_EQ(absent.error, std::nullopt);
    EXPECT_EQ(syncAwait(writer.tryRemove(key)), std::nullopt) << "removing an absent key";
}

// Indexed by the position of the value in the list below, so both must keep the same order and
// length: "17" is at index 3 and becomes "Decimal". The values cannot name the tests themselves,
// as gtest allows only letters, digits and underscores there.
const char* const kValueNames[] = {"Token", "Persian", "JsonWithPersian", "Decimal"};

INSTANTIATE_TEST_SUITE_P(
    Values, KeychainStorage,
    ::testing::Values(QStringLiteral("eyJhbGciOiJIUzI1NiJ9.e30.c2lnbmF0dXJl"),
                      QStringLiteral("رمز عبور موقت: ۱۲۳۴"),
                      QStringLiteral(R"({"accessToken":"a.b.c","refreshToken":"r-1",)"
                                     R"("user":{"fullName":"مریم احمدی","id":9007199254740993}})"),
                      QStringLiteral("17")),
    [](const auto& info) { return std::string(kValueNames[info.index]); });

// Runs once, outside the value list, so GetParam() has nothing to return here and must not be
// called.
TEST_F(KeychainStorage, CallsOutlivingTheirStorageFinish)
{
    auto storage = std::make_unique<KeychainSecureStorage>(service);
    auto write = storage->write(key, "late");
    storage.reset();
    syncAwait(std::move(write));

    // A new object must read "late", which shows that the write was carried out and not dropped
    // with its storage. The read then goes through the same early destruction.
    storage = std::make_unique<KeychainSecureStorage>(service);
    auto read = storage->read(key);
    storage.reset();
    EXPECT_EQ(syncAwait(std::move(read)), "late");
}

// The first accesses of a process start while prepare()'s thread may still be loading the
// keyring's library and connecting to the bus: they must reach the keyring all the same. A fresh
// process, so that nothing has touched the keyring before.
QString checkAccessesWhilePreparing()
{
    const QString service =
        QStringLiteral("orvane-tests-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    KeychainSecureStorage::prepare();
    KeychainSecureStorage storage(service);
    // The service name is new, so a value is as wrong as an error. With a value and no error, the
    // message ends in "a value".
    const SecureRead before = syncAwait(storage.tryRead("k"));
    if (before.error || before.value)
        return "the first read did not find an empty keyring: " + before.error.value_or("a value");
    syncAwait(storage.write("k", "secret"));
    KeychainSecureStorage::prepare(); // a second call starts nothing
    // Without this check the memory fallback could answer the read below and hide that the keyring
    // was missed.
    if (KeychainSecureStorage::usesMemoryFallback())
        return "the keyring was taken for missing";
    const std::optional<QString> read = syncAwait(KeychainSecureStorage(service).read("k"));
    // Removed before the result is judged, so a wrong value read back does not leave the entry in
    // the keyring.
    syncAwait(storage.remove("k"));
    return read == "secret" ? QString() : "the value written was not read back";
}

TEST(KeychainPrepared, AccessesMadeWhilePreparingReachTheKeyring)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no D-Bus session bus: run under scripts/with-test-keyring";
    // This style starts the test binary anew for the child; a plain fork would inherit whatever
    // earlier tests had loaded.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The message goes to stderr, which gtest shows when the exit code is not 0; the empty pattern
    // accepts any output. _Exit() skips static destructors and exit handlers, so nothing at
    // shutdown can change the code.
    EXPECT_EXIT(
        {
            const QString failure = checkAccessesWhilePreparing();
            std::fputs(qPrintable(failure), stderr);
            std::_Exit(failure.isEmpty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// What QtKeychain picks is fixed for the whole process, so this runs in a fresh one: a KDE 4
// session whose wallet daemon is missing, where QtKeychain finds no backend at all.
QString checkMemoryFallback()
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8()); // where a plaintext fallback would write
    // Set before the first storage call, because the backend is picked once and a later change
    // would have no effect.
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    qputenv("KDE_SESSION_VERSION", "4");
    const QString service = QStringLiteral("orvane-tests-no-keyring");

    KeychainSecureStorage first(service);
    syncAwait(first.write("k", "secret"));
    if (!KeychainSecureStorage::usesMemoryFallback())
        return "no fallback although there is no keyring";
    // Hidden makes a dot file count as a leak, and NoDotAndDotDot keeps "." and ".." from making
    // every directory look filled.
    if (!QDir(config.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        return "the secret was written to a file";
    // Read through another object: the fallback must belong to the process and be keyed by
    // service, not live in `first`.
    if (syncAwait(KeychainSecureStorage(service).read("k")) != "secret")
        return "the value is not kept for the run";
    if (syncAwait(first.read("absent")) != std::nullopt)
        return "an absent key read as present";
    if (syncAwait(KeychainSecureStorage(service + "-other").read("k")) != std::nullopt)
        return "services are not kept apart";
    syncAwait(first.remove("k"));
    if (syncAwait(first.read("k")) != std::nullopt)
        return "remove did not remove";
    syncAwait(first.write("k", "again"));
    if (const SecureRead read = syncAwait(first.tryRead("k")); read.value != "again" || read.error)
        return "tryRead does not read the value kept for the run";
    // tryRemove() yields a text only on failure, and the value is set only if the entry is still
    // there, so either one means the removal did not work.
    if (syncAwait(first.tryRemove("k")) || syncAwait(first.tryRead("k")).value)
        return "tryRemove did not remove";
    return {};
}

TEST(KeychainWithoutKeyring, KeepsSecretsInMemoryForTheRunAndNeverInAFile)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no D-Bus session bus: run under scripts/with-test-keyring";
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process, not a fork of this one
    EXPECT_EXIT(
        {
            const QString failure = checkMemoryFallback();
            std::fputs(qPrintable(failure), stderr);
            std::_Exit(failure.isEmpty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace orvane

/*
 * Tests the session's JSON form and the storage that puts the session and the active business id
 * into a secure store. An in-memory store takes the keyring's place: tests write text into it
 * behind the storage's back, make its next operation fail, and count its reads. The read count
 * tells whether an answer came from the session kept in memory or from the store. The throwing
 * calls and their try variants are held to the same outcomes, the latter carrying the failure in
 * the result.
 */
#include "auth/secure_token_storage.h"
#include "platform/testing/sync_await.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::syncAwait;

AuthSession sampleSession()
{
    // The 89 milliseconds make the written fraction need a leading zero: ".089".
    return AuthSession{QStringLiteral("access-1"), QStringLiteral("refresh-1"),
                       QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7, 89))};
}

TEST(AuthSessionJson, WritesTheStoredShapeInOrder)
{
    // Compared as text, since comparing parsed JSON would not notice a changed key order.
    EXPECT_EQ(
        sampleSession().toJson().dump(),
        R"({"accessToken":"access-1","refreshToken":"refresh-1","expiresAt":"2025-03-04T05:06:07.089"})");
}

TEST(AuthSessionJson, ReadsWhatItWroteAndLongerFractions)
{
    EXPECT_EQ(AuthSession::fromJson(sampleSession().toJson()), sampleSession());
    // Six fraction digits are read but only milliseconds are kept: .089123 becomes 89.
    const auto micro = AuthSession::fromJson(Json::parse(
        R"({"accessToken":"a","refreshToken":"r","expiresAt":"2025-03-04T05:06:07.089123"})"));
    EXPECT_EQ(micro.expiresAt.date(), QDate(2025, 3, 4));
    EXPECT_EQ(micro.expiresAt.time().msec(), 89);
}

TEST(AuthSessionJson, AnExpiryBeyondTheYearsATextHoldsIsWrittenSoItReadsBack)
{
    // The offsets push each moment past the years 1 to 9999: the first is 10000-01-01T13:59:59.999
    // in UTC, the second falls in the year before year 1. Writing is expected to stop at the last
    // or first moment that still fits.
    const struct
    {
        const char* expiry;
        QDateTime written; // local
    } cases[] = {
        {"9999-12-31T23:59:59.999-14:00", QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999))},
        {"0001-01-01T00:00:00.000+14:00", QDateTime(QDate(1, 1, 1), QTime(0, 0))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expiry);
        Json stored = sampleSession().toJson();
        stored["expiresAt"] = c.expiry;
        const AuthSession session = AuthSession::fromJson(stored);
        // The second parse is the point: the text written for an out-of-range expiry must itself
        // be readable, or the tokens would be lost with it.
        const AuthSession back = AuthSession::fromJson(session.toJson());
        EXPECT_EQ(back.accessToken, session.accessToken);
        EXPECT_EQ(back.refreshToken, session.refreshToken);
        EXPECT_EQ(back.expiresAt, c.written);
    }
}

TEST(AuthSessionJson, RejectsEveryOtherShape)
{
    // In turn: no expiry, an expiry that is not a date, a token that is not a string, the token
    // endpoint's own key names, and an array in place of an object.
    for (const char* text : {
             R"({"accessToken":"a","refreshToken":"r"})",
             R"({"accessToken":"a","refreshToken":"r","expiresAt":"yesterday"})",
             R"({"accessToken":1,"refreshToken":"r","expiresAt":"2025-03-04T05:06:07.000"})",
             R"({"access_token":"a","refresh_token":"r","expires_in":3600})",
             R"(["a","r","2025-03-04T05:06:07.000"])",
         }) {
        EXPECT_THROW(AuthSession::fromJson(Json::parse(text)), StoredSessionError) << text;
    }
}

class SecureTokenStorageTest : public ::testing::Test
{
protected:
    // Declared before storage because members are initialized in this order and storage is built
    // from it. The test keeps its own pointer to look into the store.
    std::shared_ptr<MemorySecureStorage> secure = std::make_shared<MemorySecureStorage>();
    SecureTokenStorage storage{secure};
};

TEST_F(SecureTokenStorageTest, KeepsTheSessionAndTheActiveBusiness)
{
    EXPECT_EQ(syncAwait(storage.readSession()), std::nullopt);
    EXPECT_EQ(syncAwait(storage.readActiveTenantId()), std::nullopt);

    syncAwait(storage.saveSession(sampleSession()));
    // This is 2^53 + 1, which a double cannot hold: passing through one would turn it into
    // 9007199254740992. The text looked up below shows the digits are stored whole.
    syncAwait(storage.saveActiveTenantId(9007199254740993LL));
    EXPECT_EQ(syncAwait(storage.readSession()), sampleSession());
    EXPECT_EQ(syncAwait(storage.readActiveTenantId()), 9007199254740993LL);
    EXPECT_EQ(secure->peek(kActiveTenantIdKey), QStringLiteral("9007199254740993"));

    syncAwait(storage.clear());
    EXPECT_EQ(secure->size(), 0);
}

TEST_F(SecureTokenStorageTest, UnreadableValuesFailInsteadOfReadingAsAbsent)
{
    syncAwait(secure->write(kAuthSessionKey, QStringLiteral("{not json")));
    EXPECT_THROW(syncAwait(storage.readSession()), StoredSessionError);

    // Starts with digits on purpose: a parser that stopped at the first bad character would accept
    // it as 12.
    syncAwait(secure->write(kActiveTenantIdKey, QStringLiteral("12a")));
    EXPECT_THROW(syncAwait(storage.readActiveTenantId()), StoredSessionError);

    // The stored text is still broken here, so the error type shows that the store's own refusal
    // is told apart from unreadable content.
    secure->failNext(MemorySecureStorage::Operation::Read);
    EXPECT_THROW(syncAwait(storage.readSession()), SecureStorageError);
}

TEST_F(SecureTokenStorageTest, TheKeptSessionReadsTheKeyringOnlyWhileItIsUnknown)
{
    const AuthSession second{QStringLiteral("access-2"), QStringLiteral("refresh-2"),
                             sampleSession().expiresAt};
    // Written straight to the store, so the storage has not seen a session yet and must read to
    // learn it.
    syncAwait(
        secure->write(kAuthSessionKey, QString::fromStdString(sampleSession().toJson().dump())));
    const auto reads = [&] { return secure->reads(); };

    // A refused read leaves it unknown; the next one settles it and later ones are free.
    secure->failNext(MemorySecureStorage::Operation::Read);
    EXPECT_THROW(syncAwait(storage.keptSession()), SecureStorageError);
    EXPECT_EQ(syncAwait(storage.keptSession()), sampleSession());
    EXPECT_EQ(syncAwait(storage.keptSession()), sampleSession());
    // The refused read counts as one and the successful one as the second; the third call was
    // answered from memory.
    EXPECT_EQ(reads(), 2);

    // Saving and clearing write through and are kept without reading.
    syncAwait(storage.saveSession(second));
    EXPECT_EQ(syncAwait(storage.keptSession()), second);
    syncAwait(storage.clear());
    EXPECT_EQ(syncAwait(storage.keptSession()), std::nullopt);
    EXPECT_EQ(reads(), 2);

    // A failed save leaves the keyring to say what it holds.
    syncAwait(storage.saveSession(sampleSession()));
    // The failed write leaves the first session in the store. Had the storage kept either session
    // without asking, the count below would stay at 2.
    secure->failNext(MemorySecureStorage::Operation::Write);
    EXPECT_THROW(syncAwait(storage.saveSession(second)), SecureStorageError);
    EXPECT_EQ(syncAwait(storage.keptSession()), sampleSession());
    EXPECT_EQ(reads(), 3);

    // The start's restore reads the keyring itself, and what it finds is kept.
    syncAwait(secure->write(kAuthSessionKey, QString::fromStdString(second.toJson().dump())));
    // The kept session is still the first one here, so getting the second proves that
    // readSession() goes to the store even when a session is kept.
    EXPECT_EQ(syncAwait(storage.readSession()), second);
    EXPECT_EQ(syncAwait(storage.keptSession()), second);
    EXPECT_EQ(reads(), 4);
}

// What every request's token comes from, with a refused read in the result: it follows the
// kept session as keptSession() does, and a failure leaves the next request to read again.
TEST_F(SecureTokenStorageTest, TheKeptSessionAsAValueTellsARefusedRead)
{
    syncAwait(
        secure->write(kAuthSessionKey, QString::fromStdString(sampleSession().toJson().dump())));

    secure->failNext(MemorySecureStorage::Operation::Read);
    StoredSessionRead read = syncAwait(storage.tryKeptSession());
    EXPECT_EQ(read.session, std::nullopt);
    // An assertion rather than an expectation, because rethrowing a null exception pointer is
    // undefined.
    ASSERT_TRUE(read.failure);
    EXPECT_THROW(std::rethrow_exception(read.failure), SecureStorageError);
    EXPECT_EQ(secure->reads(), 1);

    read = syncAwait(storage.tryKeptSession());
    EXPECT_EQ(read.session, sampleSession());
    EXPECT_FALSE(read.failure);
    read = syncAwait(storage.tryKeptSession());
    EXPECT_EQ(read.session, sampleSession());
    EXPECT_EQ(secure->reads(), 2);

    syncAwait(storage.clear());
    // After a clear, the absence itself is known: no session, no failure and no further read.
    read = syncAwait(storage.tryKeptSession());
    EXPECT_EQ(read.session, std::nullopt);
    EXPECT_FALSE(read.failure);
    EXPECT_EQ(secure->reads(), 2);

    // A stored text that is not a session is a failure too, and is not kept.
    syncAwait(secure->write(kAuthSessionKey, QStringLiteral("{not json")));
    // The kept state was a known absence, yet this reads the store. Its failure makes the state
    // unknown again, so the next call reads too instead of reporting no session.
    EXPECT_THROW(syncAwait(storage.readSession()), StoredSessionError);
    read = syncAwait(storage.tryKeptSession());
    ASSERT_TRUE(read.failure);
    EXPECT_THROW(std::rethrow_exception(read.failure), StoredSessionError);
    // Asked twice, since a failure remembered as an absent session would show only on the second
    // call.
    EXPECT_TRUE(syncAwait(storage.tryKeptSession()).failure);
}

// The restore's read and clear: the same outcomes as readSession() and clear(), with the
// failures in the result, and the kept session follows them alike.
TEST_F(SecureTokenStorageTest, TheRestoresReadAndClearTellFailuresInTheirResult)
{
    // Only the type of the second argument matters, so callers pass an exception with an empty
    // message. The failure must not be null, which is why each use follows an ASSERT_TRUE.
    const auto failureIs = [](const StoredSessionRead& read, auto expected) {
        try {
            std::rethrow_exception(read.failure);
        } catch (const decltype(expected)&) {
            return true;
        } catch (...) {
        }
        return false;
    };

    // An empty store is neither a session nor a failure.
    StoredSessionRead read = syncAwait(storage.tryReadSession());
    EXPECT_EQ(read.session, std::nullopt);
    EXPECT_FALSE(read.failure);

    syncAwait(storage.saveSession(sampleSession()));
    read = syncAwait(storage.tryReadSession());
    EXPECT_EQ(read.session, sampleSession());
    EXPECT_FALSE(read.failure);

    syncAwait(secure->write(kAuthSessionKey, QStringLiteral("{not json")));
    read = syncAwait(storage.tryReadSession());
    EXPECT_EQ(read.session, std::nullopt);
    ASSERT_TRUE(read.failure);
    EXPECT_TRUE(failureIs(read, StoredSessionError("")));

    // A refused read leaves the kept session unknown: the next request reads the keyring.
    syncAwait(
        secure->write(kAuthSessionKey, QString::fromStdString(sampleSession().toJson().dump())));
    secure->failNext(MemorySecureStorage::Operation::Read);
    read = syncAwait(storage.tryReadSession());
    ASSERT_TRUE(read.failure);
    EXPECT_TRUE(failureIs(read, SecureStorageError("")));
    // Counted from here, so the checks below do not depend on how many reads came earlier in the
    // test.
    const int readsBefore = secure->reads();
    EXPECT_EQ(syncAwait(storage.keptSession()), sampleSession());
    EXPECT_EQ(secure->reads(), readsBefore + 1);

    // A refused clear says so and leaves the keyring to say what it holds.
    syncAwait(secure->write(kActiveTenantIdKey, QStringLiteral("4")));
    secure->failNext(MemorySecureStorage::Operation::Remove);
    EXPECT_FALSE(syncAwait(storage.tryClear()));
    // Both the session and the business id are still there: a refused removal leaves neither half
    // cleared.
    EXPECT_EQ(secure->size(), 2);
    EXPECT_EQ(syncAwait(storage.keptSession()), sampleSession());
    // The session was known before the refused clear, so this second extra read shows that the
    // failure made it unknown.
    EXPECT_EQ(secure->reads(), readsBefore + 2);

    // A clear removes both and is kept without reading.
    EXPECT_TRUE(syncAwait(storage.tryClear()));
    EXPECT_EQ(secure->size(), 0);
    EXPECT_EQ(syncAwait(storage.keptSession()), std::nullopt);
    EXPECT_EQ(secure->reads(), readsBefore + 2);
}

} // namespace
} // namespace orvane

// The store of card payments charged and not yet recorded: every entry stands for money already
// taken from a card, so whatever text the preferences hold, reading gives what reads and a change
// never loses an entry that could be read.

#include "platform/http/json.h"
#include "platform/storage/preferences_store.h"
#include "platform/testing/sync_await.h"
#include "pos_terminal/pending_pos_payment.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::syncAwait;

// A complete entry with two attempts counted. The tables below build broken entries by replacing
// parts of this exact text, so a changed spelling here would make a replacement miss and leave the
// entry good.
const char* const kGood =
    R"({"res_num":"good","treasury_account_id":3,"invoice_id":41,"party_id":null,)"
    R"("amount":1250000,"created_at":"2024-05-01T09:05:00.000","attempts":2,"unresolved":false})";
// Reads although attempts and unresolved are null. A change to another entry must keep this one's
// text as it is, so those nulls must survive too.
const char* const kOther =
    R"({"res_num":"other","treasury_account_id":3,"invoice_id":42,"party_id":9,)"
    R"("amount":5000,"created_at":"2024-05-01T10:00:00.000","attempts":null,"unresolved":null})";

class PendingPosPaymentStoreTest : public ::testing::Test
{
protected:
    // Writes past the store, so that any text can be planted under its key.
    void storeText(const QString& text)
    {
        syncAwait(preferences->setText(PendingPosPaymentStore::kKey, text));
    }
    QStringList references() const
    {
        QStringList names;
        for (const PendingPosPayment& payment : store.all())
            names << payment.resNum;
        return names;
    }
    // The raw text under the key, or nullopt once the key is removed.
    std::optional<QString> text() const
    {
        return preferences->getText(PendingPosPaymentStore::kKey);
    }

    std::shared_ptr<MemoryPreferencesStore> preferences =
        std::make_shared<MemoryPreferencesStore>();
    // Declared after preferences, which must exist when the store is built from it.
    PendingPosPaymentStore store{preferences};
};

TEST_F(PendingPosPaymentStoreTest, WritesEveryKeyInItsOrder)
{
    PendingPosPayment payment;
    payment.resNum = QStringLiteral("r-1");
    payment.treasuryAccountId = 3;
    payment.invoiceId = 41;
    payment.amount = 1'250'000;
    payment.createdAt = QDateTime(QDate(2024, 5, 1), QTime(9, 5));
    // withAttempt() and asUnresolved() return changed copies, so payment itself stays at 0
    // attempts. write() keeps both entries although they share a reference.
    syncAwait(store.write({payment, payment.withAttempt().asUnresolved()}));
    // The exact text fixes the order of the keys, the null for a missing party and the date
    // without an offset.
    EXPECT_EQ(text(),
              QStringLiteral(
                  R"([{"res_num":"r-1","treasury_account_id":3,"invoice_id":41,"party_id":null,)"
                  R"("amount":1250000,"created_at":"2024-05-01T09:05:00.000","attempts":0,)"
                  R"("unresolved":false},)"
                  R"({"res_num":"r-1","treasury_account_id":3,"invoice_id":41,"party_id":null,)"
                  R"("amount":1250000,"created_at":"2024-05-01T09:05:00.000","attempts":1,)"
                  R"("unresolved":true}])"));
    ASSERT_EQ(store.all().size(), 2u);
    EXPECT_EQ(store.all()[0], payment);

    syncAwait(store.write({}));
    EXPECT_EQ(text(), std::nullopt) << "an empty list removes the key";
}

// Any text gives the entries that read, in order; a change keeps what does not read.
TEST_F(PendingPosPaymentStoreTest, ReadsWhatItCanAndKeepsTheRest)
{
    const QString good = QString::fromLatin1(kGood);
    const QString other = QString::fromLatin1(kOther);
    struct Case
    {
        const char* name;
        QString stored;
        QStringList read;
        // Texts that must still be in the store after "good" was counted and "new" added.
        QStringList keptAfterChange;
        // False when the text as a whole cannot be read as a list: then nothing reads, and a
        // change must leave the text untouched.
        bool writable;
    };
    // A wrong value inside valid JSON costs its own entry alone: the quoted amount loses one entry
    // and the list stays writable. The bare Persian digits are not a JSON number, so the whole
    // text is unreadable. The deep nest is well-formed, yet its 3000 levels are treated as
    // unreadable too.
    const Case cases[] = {
        {"two good entries", u'[' + good + u',' + other + u']', {"good", "other"}, {other}, true},
        {"nothing", QString(), {}, {}, true},
        {"an empty array", QStringLiteral("[]"), {}, {}, true},
        {"an entry without its amount",
         u'[' + good + QStringLiteral(R"(,{"res_num":"half","invoice_id":1}])"),
         {"good"},
         {QStringLiteral(R"({"res_num":"half","invoice_id":1})")},
         true},
        {"an entry of the wrong type",
         QStringLiteral("[7,") + other + QStringLiteral(R"(,"text",null])"),
         {"other"},
         {QStringLiteral("[7,"), other, QStringLiteral(R"("text",null)")},
         true},
        {"an amount as text",
         u'[' + QString(good).replace(QStringLiteral("1250000"), QStringLiteral("\"1250000\"")) +
             u',' + other + u']',
         {"other"},
         {QStringLiteral(R"("amount":"1250000")"), other},
         true},
        {"a date that is no date",
         u'[' + other + u',' +
             QString(good).replace(QStringLiteral("2024-05-01T09:05:00.000"),
                                   QStringLiteral("yesterday")) +
             u']',
         {"other"},
         {QStringLiteral("yesterday")},
         true},
        {"negative attempts",
         u'[' +
             QString(good).replace(QStringLiteral("\"attempts\":2"),
                                   QStringLiteral("\"attempts\":-1")) +
             u']',
         {},
         {QStringLiteral("\"attempts\":-1")},
         true},
        {"not JSON", QStringLiteral("[{oops"), {}, {QStringLiteral("[{oops")}, false},
        {"an object, not a list", good, {}, {good}, false},
        {"a cut-off list", u'[' + good + u',' + other, {}, {good}, false},
        {"a deep nest", QString(3000, u'[') + QString(3000, u']'), {}, {}, false},
        {"Persian digits for the amount",
         u'[' + QString(good).replace(QStringLiteral("1250000"), QStringLiteral("۱۲۵")) + u']',
         {},
         {QStringLiteral("۱۲۵")},
         false},
    };
    for (const Case& c : cases) {
        // A null string stands for a key that is absent, unlike an empty array.
        if (c.stored.isNull())
            syncAwait(preferences->remove(PendingPosPaymentStore::kKey));
        else
            storeText(c.stored);
        EXPECT_EQ(references(), c.read) << c.name;

        PendingPosPayment fresh;
        fresh.resNum = QStringLiteral("new");
        fresh.treasuryAccountId = 1;
        fresh.invoiceId = 2;
        fresh.amount = 3;
        fresh.createdAt = QDateTime(QDate(2024, 6, 1), QTime(8, 0));
        // Taken before the changes, because upsert() alters the store during the loop. For an
        // unreadable text it is empty, and the one change tried is the adding of fresh.
        const std::vector<PendingPosPayment> before = store.all();
        for (const PendingPosPayment& payment : before)
            if (payment.resNum == QStringLiteral("good"))
                syncAwait(store.upsert(payment.withAttempt()));
        // On an unreadable store this must return without an exception and without a write.
        syncAwait(store.upsert(fresh));
        const QString after = text().value_or(QString());
        for (const QString& kept : c.keptAfterChange)
            EXPECT_TRUE(after.contains(kept)) << c.name << ": lost " << kept.toStdString();
        if (!c.writable) {
            EXPECT_EQ(text(), c.stored.isNull() ? std::nullopt : std::optional(c.stored))
                << c.name << ": an unreadable store is never overwritten";
            continue;
        }
        QStringList expected = c.read;
        // A changed entry moves to the end and a new one follows it: good, other becomes other,
        // good, new.
        if (expected.removeAll(QStringLiteral("good")) > 0)
            expected << QStringLiteral("good");
        expected << QStringLiteral("new");
        EXPECT_EQ(references(), expected) << c.name;
        // Two attempts stored in kGood and the one counted above.
        for (const PendingPosPayment& payment : store.all())
            if (payment.resNum == QStringLiteral("good"))
                EXPECT_EQ(payment.attempts, 3) << c.name;

        syncAwait(store.remove(QStringLiteral("new")));
        // Removal goes by the entries that read. In the case of the amount as text, the broken
        // entry also has the reference good, and it must stay in the store.
        syncAwait(store.remove(QStringLiteral("good")));
        QStringList left = c.read;
        left.removeAll(QStringLiteral("good"));
        EXPECT_EQ(references(), left) << c.name;
        for (const QString& kept : c.keptAfterChange)
            if (!kept.contains(QStringLiteral("\"res_num\":\"good\"")))
                EXPECT_TRUE(text().value_or(QString()).contains(kept))
                    << c.name << ": removing lost " << kept.toStdString();
    }
}

// Counting an attempt or marking a purchase lost writes the entry anew: whatever read before must
// still read, even at the edges a tampered or very old store can hold.
TEST_F(PendingPosPaymentStoreTest, AnEntryWrittenAnewStillReads)
{
    const QString good = QString::fromLatin1(kGood);
    // With their offsets, the two dates fall outside the years 1 to 9999 in UTC: the first is
    // 13:59:59 on the first day of year 10000, the second 10:00 on the day before year 1.
    // 2147483647 is the largest 32-bit int, so counting one more must leave the number as it is
    // instead of overflowing.
    const struct
    {
        const char* name;
        QString stored;
        int attemptsAfter;
    } cases[] = {
        {"created late on the last day at -14:00",
         QString(good).replace(QStringLiteral("2024-05-01T09:05:00.000"),
                               QStringLiteral("9999-12-31T23:59:59.000-14:00")),
         3},
        {"created early on the first day at +14:00",
         QString(good).replace(QStringLiteral("2024-05-01T09:05:00.000"),
                               QStringLiteral("0001-01-01T00:00:00.000+14:00")),
         3},
        {"already counted the most times",
         QString(good).replace(QStringLiteral("\"attempts\":2"),
                               QStringLiteral("\"attempts\":2147483647")),
         2147483647},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storeText(u'[' + c.stored + u']');
        const std::vector<PendingPosPayment> before = store.all();
        // Stops here if the entry does not read, since front() on an empty vector is undefined.
        ASSERT_EQ(before.size(), 1u);
        syncAwait(store.upsert(before.front().withAttempt()));
        ASSERT_EQ(references(), QStringList{QStringLiteral("good")});
        EXPECT_EQ(store.all().front().attempts, c.attemptsAfter);
        // The second rewrite starts from the entry as the first one stored it, so an error in the
        // written date would show here.
        syncAwait(store.upsert(store.all().front().asUnresolved()));
        ASSERT_EQ(references(), QStringList{QStringLiteral("good")});
        EXPECT_TRUE(store.all().front().unresolved);
    }
}

} // namespace
} // namespace orvane

// Recording card payments charged on the terminal, over a scripted server and a scripted
// terminal: what is sent, what stays stored, what the terminal is told and what the user reads.

#include "platform/http/json.h"
#include "platform/storage/preferences_store.h"
#include "pos_terminal/pending_pos_payment.h"
#include "pos_terminal/pos_payment_service.h"
#include "support/fake_smart_pos_channel.h"
#include "support/scripted_general_api.h"
#include "treasury/treasury_providers.h"

#include "platform/ui/detached.h"

#include <QRegularExpression>

#include <functional>

namespace orvane {
namespace {

using testing::FakeSmartPosChannel;
using testing::syncAwait;
using testing::TestRequest;
using testing::TestResponse;

// Drives a PosPaymentService with a fake terminal, a scripted server and an in-memory preferences
// store. A test stores pending entries, scripts what the terminal answers for a reference, then
// recovers, records or discards. It judges the result by the returned outcome, the receipts
// posted, the entries left in the store and the references acknowledged to the terminal. The
// fixture's clock dates the entries and also paces the client's retries, so a test that meets
// retried failures has to move it.
const std::string kReceipts = "POST /api/treasury-accounts/3/transactions";

// A 599 answer becomes what a time-out gives: a failure without any answer.
class NoAnswerOn599 final : public Interceptor
{
public:
    QCoro::Task<ErrorOutcome> onError(HttpFailure failure) override
    {
        // The response is checked before its status because a failure may already come without
        // one. Such failures, and those with another status, pass on unchanged.
        if (failure.response() && failure.response()->status == 599)
            co_return HttpFailure(failure.request(), std::nullopt, HttpFailureKind::receiveTimeout,
                                  QStringLiteral("time-out"));
        co_return failure;
    }
};

// The members at the end are built in the order they are declared, so the service comes last,
// after the terminal and the store it takes. The clock it points to belongs to the base class and
// therefore outlives it.
class PosPaymentServiceTest : public testing::ScriptedGeneralApi
{
protected:
    // The default answers: a receipt for account 3 is booked with 201 and anything else gets 404.
    // Tests that need a failing receipt lay one over this with fail(kReceipts, ...).
    TestResponse route(const TestRequest& request) override
    {
        if (request.method == "POST" && request.path == "/api/treasury-accounts/3/transactions")
            return TestResponse(201, "{}");
        return TestResponse(404, R"({"message":"not here"})");
    }

    // Without a date the entry is 30 seconds old, well under the three minutes after which an
    // unknown purchase is put aside. While the clock stands still, two calls with the same
    // reference give equal entries, which lets a test store one and pass in another.
    PendingPosPayment entry(const char* resNum, QDateTime createdAt = {})
    {
        PendingPosPayment payment;
        payment.resNum = QString::fromLatin1(resNum);
        payment.treasuryAccountId = 3;
        payment.invoiceId = 41;
        payment.partyId = 9;
        payment.amount = 1'250'000;
        // A default QDateTime is invalid, which is how a missing argument is told from a given
        // one.
        payment.createdAt = createdAt.isValid() ? createdAt : clock.now().addSecs(-30);
        return payment;
    }
    // Replaces the whole stored list, so each case of a loop starts from exactly these entries.
    void storeEntries(std::vector<PendingPosPayment> entries)
    {
        syncAwait(pending->write(std::move(entries)));
    }
    // Keeps the stored order, which matters to the tests: an entry that is written again moves to
    // the end.
    QStringList storedReferences() const
    {
        QStringList names;
        for (const PendingPosPayment& payment : pending->all())
            names << payment.resNum;
        return names;
    }
    // Counts from the start of the test, not from the last call, so receipts of earlier rounds are
    // included.
    std::vector<TestRequest> receiptsSent() const
    {
        std::vector<TestRequest> sent;
        for (const TestRequest& request : server.requests())
            if (request.method == "POST" && request.path == "/api/treasury-accounts/3/transactions")
                sent.push_back(request);
        return sent;
    }
    // The message in the answer is what the user's text later shows in parentheses.
    void refuseReceipts() { fail(kReceipts, TestResponse(422, R"({"message":"حساب بسته است"})")); }
    // Awaits the task while the clock moves on, so the client's own retries run their course.
    template<typename T> T throughRetries(QCoro::Task<T> task)
    {
        // Shared with the detached coroutine, which may still be suspended and write its result
        // later if the wait below gives up and this frame is gone.
        auto result = std::make_shared<std::optional<T>>();
        // The task and the result are passed as parameters, not captured: a coroutine keeps its
        // parameters in its own frame, while captures would die with the temporary lambda at the
        // end of this statement.
        runDetached(
            [](QCoro::Task<T> inner, std::shared_ptr<std::optional<T>> out) -> QCoro::Task<> {
                out->emplace(co_await std::move(inner));
            }(std::move(task), result));
        // Each poll moves the clock one second, so a retry delay of several seconds passes after
        // as many polls. If the task never finishes, the expectation fails and value() below
        // throws on the empty optional.
        EXPECT_TRUE(testing::driveUntil([&] {
            clock.advance(std::chrono::seconds(1));
            return result->has_value();
        }));
        return result->value();
    }

    // Held by the fixture as well as by the store, so tests can compare the raw stored text and
    // make writes fail.
    std::shared_ptr<MemoryPreferencesStore> preferences =
        std::make_shared<MemoryPreferencesStore>();
    std::shared_ptr<PendingPosPaymentStore> pending =
        std::make_shared<PendingPosPaymentStore>(preferences);
    std::shared_ptr<FakeSmartPosChannel> terminal = std::make_shared<FakeSmartPosChannel>();
    PosPaymentService service{terminal, pending, container->read(treasuryAccountRepositoryProvider),
                              &clock};
};

TEST_F(PosPaymentServiceTest, AChargedPaymentBecomesAReceiptOnItsInvoice)
{
    // The second entry is there to show that recovering one reference leaves the others alone.
    storeEntries({entry("r-1"), entry("r-2")});
    terminal->answers[QStringLiteral("r-1")] =
        FakeSmartPosChannel::charged(QStringLiteral("778812"));
    const std::optional<PosPaymentOutcome> outcome = syncAwait(service.recoverOne(entry("r-1")));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, (PosPaymentOutcome{PosPaymentStatus::recorded, std::nullopt}));

    const std::vector<TestRequest> sent = receiptsSent();
    ASSERT_EQ(sent.size(), 1u);
    const Json body = testing::bodyOf(sent[0]);
    // Party, invoice and amount come from the entry, the reference number from the terminal's
    // answer. The date is the entry's creation time, 30 seconds before the clock, and not the
    // moment of sending.
    EXPECT_EQ(body.dump(),
              Json::parse(R"({"type":"receipt","reason":"party_settlement","party_id":9,)"
                          R"("invoice_id":41,"amount":1250000,"date":"2025-01-01T11:59:30.000",)"
                          R"("pos":{"res_num":"r-1","ref_num":"778812",)"
                          R"("masked_pan":"603799******1234","terminal_id":"T-88"}})")
                  .dump());
    // Once the receipt is booked the entry leaves the store and the terminal is told. The
    // untouched r-2 is neither removed nor acknowledged.
    EXPECT_EQ(storedReferences(), QStringList{QStringLiteral("r-2")});
    EXPECT_EQ(terminal->acknowledged, QStringList{QStringLiteral("r-1")});
    const QString key = QString::fromStdString(sent[0].header("Idempotency-Key"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{16}$")).match(key).hasMatch())
        << key.toStdString();
    // A later start, with a service of its own, sends the same key for the same purchase, and
    // another purchase has another.
    storeEntries({entry("r-1"), entry("r-2")});
    terminal->answers[QStringLiteral("r-2")] = FakeSmartPosChannel::charged(QStringLiteral("1"));
    // A new service over the same store has no memory of the first request, so an equal key must
    // come from the purchase itself.
    PosPaymentService later{terminal, pending, container->read(treasuryAccountRepositoryProvider),
                            &clock};
    syncAwait(later.recoverPending());
    const std::vector<TestRequest> again = receiptsSent();
    // One receipt from the first round and two from this one. Entries are recovered in stored
    // order, so index 1 is r-1 again and index 2 is r-2.
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(QString::fromStdString(again[1].header("Idempotency-Key")), key);
    EXPECT_EQ(again[1].body, sent[0].body) << "the same key never carries another body";
    EXPECT_NE(QString::fromStdString(again[2].header("Idempotency-Key")), key);
}

TEST_F(PosPaymentServiceTest, ARefusedReceiptIsCountedAndTheFifthRefusalLeavesItToTheUser)
{
    refuseReceipts();
    struct Case
    {
        int attemptsBefore;
        // Without a reference number the message keeps its wording and leaves the number's place
        // blank, as the second case shows.
        std::optional<QString> refNum;
        int attemptsStored; // 0: dropped
        QString message;
    };
    // The limit is five refusals: a count of 0 becomes 1 and 3 becomes 4, both kept with the
    // promise of another try. A count of 4 would become 5, so the entry is dropped and the user is
    // asked to book the receipt by hand.
    const Case cases[] = {
        {0, QStringLiteral("778812"), 1,
         QStringLiteral(
             "مبلغ از کارت کسر شد اما ثبت آن روی فاکتور انجام نشد (حساب بسته است). "
             "شماره‌ی پیگیری: 778812. دفعه‌ی بعد که برنامه باز شود خودکار ثبت "
             "می‌شود.")},
        {3, std::nullopt, 4,
         QStringLiteral(
             "مبلغ از کارت کسر شد اما ثبت آن روی فاکتور انجام نشد (حساب بسته است). "
             "شماره‌ی پیگیری: . دفعه‌ی بعد که برنامه باز شود خودکار ثبت "
             "می‌شود.")},
        {4, QStringLiteral("778812"), 0,
         QStringLiteral("مبلغ از کارت کسر شد اما روی فاکتور ثبت نشد (حساب بسته است). "
                        "شماره‌ی "
                        "پیگیری 778812 را نگه دارید و دریافت را دستی ثبت کنید.")},
    };
    for (const Case& c : cases) {
        PendingPosPayment stored = entry("r-1");
        stored.attempts = c.attemptsBefore;
        storeEntries({stored, entry("r-2")});
        terminal->acknowledged.clear();
        SepPurchaseResult charged = FakeSmartPosChannel::charged(c.refNum.value_or(QString()));
        // The helper takes a plain string, so the optional is set again here. Otherwise the case
        // without a number would carry an empty one.
        charged.refNum = c.refNum;
        // Calls record directly with a charged result, so the terminal is not asked first.
        const PosPaymentOutcome outcome = syncAwait(service.record(stored, charged));
        EXPECT_EQ(outcome.status, PosPaymentStatus::chargedNotRecorded) << c.attemptsBefore;
        EXPECT_EQ(outcome.message, c.message) << c.attemptsBefore;
        const std::vector<PendingPosPayment> left = pending->all();
        EXPECT_EQ(outcome.dropped, c.attemptsStored == 0) << c.attemptsBefore;
        if (c.attemptsStored == 0) {
            EXPECT_EQ(storedReferences(), QStringList{QStringLiteral("r-2")});
            // A dropped entry is acknowledged although no receipt exists, because from here on the
            // user takes care of it.
            EXPECT_EQ(terminal->acknowledged, QStringList{QStringLiteral("r-1")});
        } else {
            // Storing the new count removes the old entry and appends the changed one, so r-1 now
            // stands behind r-2.
            EXPECT_EQ(storedReferences(),
                      (QStringList{QStringLiteral("r-2"), QStringLiteral("r-1")}))
                << c.attemptsBefore;
            EXPECT_EQ(left.back().attempts, c.attemptsStored) << c.attemptsBefore;
            // While the entry waits for another try, the terminal must not be told that the
            // purchase is settled.
            EXPECT_TRUE(terminal->acknowledged.isEmpty()) << c.attemptsBefore;
        }
    }
}

// A receipt the server never answered may have been booked: only a refusal is counted, so a
// run of offline starts never drops a charged payment.
TEST_F(PosPaymentServiceTest, OnlyARefusalCountsAnAttempt)
{
    general().addInterceptor(std::make_shared<NoAnswerOn599>());
    struct Case
    {
        const char* name;
        TestResponse answer;
        int attemptsAfter;
    };
    // Each case starts at one attempt. The 422 and 404 answers are refusals and raise it to 2.
    // After 409, 500, 503 or no answer the receipt may still be booked or accepted later, so the
    // count stays at 1.
    const Case cases[] = {
        {"refused", TestResponse(422, R"({"message":"حساب بسته است"})"), 2},
        {"invoice gone", TestResponse(404, R"({"message":"فاکتور پیدا نشد"})"), 2},
        {"still in progress", TestResponse(409, R"({"message":"در حال انجام"})"), 1},
        {"server error", TestResponse(500, R"({"message":"خطای سرور"})"), 1},
        {"unavailable", TestResponse(503, "{}"), 1},
        {"no answer", TestResponse(599, "{}"), 1},
    };
    for (const Case& c : cases) {
        fail(kReceipts, c.answer);
        PendingPosPayment stored = entry("r-1");
        stored.attempts = 1;
        storeEntries({stored});
        terminal->acknowledged.clear();
        // Some of these failures are retried after a delay on the test clock, so a plain wait
        // would not get through them.
        const PosPaymentOutcome outcome = throughRetries(
            service.record(stored, FakeSmartPosChannel::charged(QStringLiteral("77"))));
        EXPECT_EQ(outcome.status, PosPaymentStatus::chargedNotRecorded) << c.name;
        EXPECT_FALSE(outcome.dropped) << c.name;
        EXPECT_TRUE(outcome.message && outcome.message->contains(QStringLiteral("77"))) << c.name;
        const std::vector<PendingPosPayment> left = pending->all();
        ASSERT_EQ(left.size(), 1u) << c.name;
        EXPECT_EQ(left[0].attempts, c.attemptsAfter) << c.name;
        EXPECT_TRUE(terminal->acknowledged.isEmpty()) << c.name;
    }

    // Five offline starts in a row keep the entry, still at its one counted refusal.
    fail(kReceipts, TestResponse(599, "{}"));
    PendingPosPayment stored = entry("r-1");
    // Four is the most sensitive start: a single wrongly counted failure would make it five and
    // drop the entry.
    stored.attempts = 4;
    storeEntries({stored});
    terminal->answers[QStringLiteral("r-1")] = FakeSmartPosChannel::charged(QStringLiteral("77"));
    for (int start = 0; start < 5; ++start)
        throughRetries(service.recoverPending());
    ASSERT_EQ(pending->all().size(), 1u);
    EXPECT_EQ(pending->all()[0].attempts, 4);
}

TEST_F(PosPaymentServiceTest, APurchaseTheTerminalDoesNotKnowIsPutAsideOnlyOnceItIsOld)
{
    struct Case
    {
        const char* name;
        qint64 ageMs;
        bool alreadyUnresolved;
        bool unresolvedAfter;
    };
    // The limit itself still counts as young: 180,000 ms leaves the entry open and 180,001 ms puts
    // it aside. An unknown purchase may still be under way on the terminal until then.
    const Case cases[] = {
        {"young", 30'000, false, false},
        {"exactly three minutes", 180'000, false, false},
        {"just older", 180'001, false, true},
        {"long ago", 86'400'000, false, true},
        {"already put aside", 86'400'000, true, true},
    };
    for (const Case& c : cases) {
        PendingPosPayment stored = entry("r-1", clock.now().addMSecs(-c.ageMs));
        stored.unresolved = c.alreadyUnresolved;
        storeEntries({stored, entry("r-2")});
        const QString before = *preferences->getText(PendingPosPaymentStore::kKey);
        // No answer is scripted for r-1, so the terminal does not know the purchase. That gives no
        // outcome at all, whether or not the entry is put aside.
        EXPECT_EQ(syncAwait(service.recoverOne(stored)), std::nullopt) << c.name;
        const std::vector<PendingPosPayment> left = pending->all();
        ASSERT_EQ(left.size(), 2u) << c.name;
        // Searched by reference, since putting the entry aside writes it again and may change its
        // place.
        const auto it = std::find_if(left.begin(), left.end(), [](const auto& p) {
            return p.resNum == QStringLiteral("r-1");
        });
        ASSERT_NE(it, left.end()) << c.name;
        EXPECT_EQ(it->unresolved, c.unresolvedAfter) << c.name;
        // When the flag does not change, the stored text must be identical. Even writing the same
        // entry again would show, because r-1 would move behind r-2.
        if (c.unresolvedAfter == c.alreadyUnresolved)
            EXPECT_EQ(*preferences->getText(PendingPosPaymentStore::kKey), before)
                << c.name << ": nothing written";
    }
    // Holds over all cases: an unknown purchase is neither booked nor acknowledged, not even when
    // it is put aside.
    EXPECT_TRUE(receiptsSent().empty());
    EXPECT_TRUE(terminal->acknowledged.isEmpty());
}

TEST_F(PosPaymentServiceTest, ATerminalThatCannotSayLeavesTheEntryAndPassesItsMessageOn)
{
    storeEntries({entry("r-1")});
    // A scripted answer with only a message, unlike a reference without an answer, which the fake
    // treats as unknown.
    SepPurchaseResult silent;
    silent.message = QStringLiteral("پاسخی از کارت‌خوان دریافت نشد.");
    terminal->answers[QStringLiteral("r-1")] = silent;
    const QString before = *preferences->getText(PendingPosPaymentStore::kKey);
    EXPECT_EQ(syncAwait(service.recoverOne(entry("r-1"))),
              (PosPaymentOutcome{PosPaymentStatus::chargedNotRecorded, silent.message}));
    // Equal text means that no attempt was counted and the entry was not put aside, so a later
    // start can ask again.
    EXPECT_EQ(*preferences->getText(PendingPosPaymentStore::kKey), before);
    EXPECT_TRUE(receiptsSent().empty());
}

TEST_F(PosPaymentServiceTest, RecoveringGoesThroughEveryEntryInOrder)
{
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        QStringList asked;
        std::vector<PosPaymentStatus> outcomes;
        QStringList left;
    };
    // The entry "gone" has no scripted answer and is only 30 seconds old. It is asked about, stays
    // as it was and adds no outcome, which is why three questions give two outcomes.
    const auto chargedBoth = [&] {
        storeEntries({entry("a"), entry("gone"), entry("b")});
        terminal->answers[QStringLiteral("a")] = FakeSmartPosChannel::charged(QStringLiteral("1"));
        terminal->answers[QStringLiteral("b")] = FakeSmartPosChannel::charged(QStringLiteral("2"));
    };
    const Case cases[] = {
        {"two charged, one unknown",
         chargedBoth,
         {"a", "gone", "b"},
         {PosPaymentStatus::recorded, PosPaymentStatus::recorded},
         {"gone"}},
        {"one refused",
         [&] {
             chargedBoth();
             // Each refused entry moves to the end in turn: a, gone, b becomes gone, b, a and then
             // gone, a, b. Every reference is still asked about once, although the stored list
             // changes during the round.
             refuseReceipts();
         },
         {"a", "gone", "b"},
         {PosPaymentStatus::chargedNotRecorded, PosPaymentStatus::chargedNotRecorded},
         {"gone", "a", "b"}},
        {"a store that is not JSON",
         [&] { syncAwait(preferences->setText(PendingPosPaymentStore::kKey, "[{oops")); },
         {},
         {},
         {}},
        // The first entry's removal fails: the round ends there, the outcome with it.
        {"a store that cannot save",
         [&] {
             // The entries must be stored before writes are made to fail, since storing them is
             // itself a write.
             chargedBoth();
             preferences->setFailWrites(true);
         },
         {"a"},
         {},
         {"gone", "b"}},
    };
    for (const Case& c : cases) {
        // The cases share one fixture, so answers, questions, failing writes and the server's
        // refusal are all reset before the next arrangement.
        terminal->answers.clear();
        terminal->asked.clear();
        preferences->setFailWrites(false);
        succeed(kReceipts);
        c.arrange();
        std::vector<PosPaymentStatus> statuses;
        for (const PosPaymentOutcome& outcome : syncAwait(service.recoverPending()))
            statuses.push_back(outcome.status);
        EXPECT_EQ(terminal->asked, c.asked) << c.name;
        EXPECT_EQ(statuses, c.outcomes) << c.name;
        preferences->setFailWrites(false);
        // A store that cannot save still holds the change for this run.
        EXPECT_EQ(storedReferences(), c.left) << c.name;
    }
}

TEST_F(PosPaymentServiceTest, DiscardingForgetsTheEntryAndTellsTheTerminal)
{
    storeEntries({entry("r-1"), entry("r-2")});
    // Discarding takes the same last steps as a recorded payment, removal and acknowledgement, but
    // sends no receipt.
    syncAwait(service.discard(QStringLiteral("r-1")));
    EXPECT_EQ(storedReferences(), QStringList{QStringLiteral("r-2")});
    EXPECT_EQ(terminal->acknowledged, QStringList{QStringLiteral("r-1")});
    EXPECT_TRUE(receiptsSent().empty());
}

} // namespace
} // namespace orvane

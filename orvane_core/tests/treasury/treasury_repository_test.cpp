/*
 * Runs the cheque, treasury account and card terminal repositories against a test server and
 * checks both directions of the traffic. A test queues an answer, awaits a repository call, then
 * looks at the request the server kept or at the value or exception that came back. The answer has
 * to be queued before the call that uses it. Requests are checked twice: as the server decoded
 * them, and as raw paths caught on the client by an interceptor. The remaining tests cover how
 * good answers are decoded, how successes of the wrong shape are told apart from refusals, and
 * which text a failure carries.
 */
#include "api/json_read.h"
#include "platform/http/interceptor.h"
#include "pos_remote/pos_remote_providers.h"
#include "pos_remote/pos_remote_repository.h"
#include "support/general_client_fixture.h"
#include "treasury/cheque_repository.h"
#include "treasury/treasury_account_repository.h"
#include "treasury/treasury_exception.h"
#include "treasury/treasury_providers.h"

#include <functional>

namespace orvane {
namespace {

using testing::status;
using testing::syncAwait;
using testing::TestResponse;

// Expected whenever a failed answer has no message that can be used: none at all, one that is not
// text, or a body that is not JSON.
const QString kGenericText = QStringLiteral(
    "خطای غیرمنتظره‌ای رخ داد. لطفاً دوباره تلاش کنید.");
// Expected when no answer arrives. It tells the user that what they typed stays in place, so it
// must not be mixed up with the generic text above.
const QString kConnectionText = QStringLiteral(
    "اتصال به سرور برقرار نشد. اینترنت را بررسی کنید و دوباره تلاش کنید؛ اطلاعاتی که "
    "وارد کرده‌اید سر جایش می‌ماند.");

// Answer body for the cheque operations. The request tests only need it to decode; the paging test
// also reads its id, 12, back.
constexpr const char* kChequeJson =
    R"({"id":12,"direction":"receivable","cheque_number":"7","bank_name":"ملت",)"
    R"("due_date":"2025-04-01","status":"in_hand","amount":500})";
constexpr const char* kAccountJson =
    R"({"id":3,"type":"bank","name":"ملت","account_id":1102,"is_active":true})";
constexpr const char* kRequestJson = R"({"id":"pr/1","status":"pending","invoice_id":4})";

// The payload is pasted in as it stands, so it must already be valid JSON: kRequestJson becomes
// {"data":{"id":"pr/1",...}}.
std::string dataOf(const char* payload)
{
    return std::string(R"({"data":)") + payload + "}";
}

// The page holds the same single cheque whatever the numbers are, so only `meta` varies:
// chequePage(1, 3) is one cheque with current_page 1 and last_page 3.
std::string chequePage(int current, int last)
{
    return std::string(R"({"data":[)") + kChequeJson + R"(],"meta":{"current_page":)" +
           std::to_string(current) + R"(,"last_page":)" + std::to_string(last) + "}}";
}

// The path each request leaves with, before the server decodes it.
class PathRecorder final : public Interceptor
{
public:
    // Notes the path and hands the request on unchanged, so recording has no effect on what the
    // server sees.
    QCoro::Task<HttpRequest> onRequest(HttpRequest request) override
    {
        paths.push_back(request.path);
        co_return request;
    }

    // Grows by one entry for each request that passes through, in sending order, so back() belongs
    // to the latest call.
    std::vector<QString> paths;
};

// Ties the raw path recorder to the general client and gives short access to the three
// repositories, which the tests reach through the fixture's container.
class TreasuryRepositoryTest : public testing::GeneralClientFixture
{
protected:
    // `recorder` is declared further down but has a default initializer, so it already exists when
    // this body runs.
    TreasuryRepositoryTest() { general().addInterceptor(recorder); }

    // Shared with the client, so the tests read the very object that the interceptor chain fills.
    std::shared_ptr<PathRecorder> recorder = std::make_shared<PathRecorder>();

    // Looks the repository up again on each call. The reference does not own it, so it must not be
    // kept beyond the life of the container.
    ChequeRepository& cheques() { return *container->read(chequeRepositoryProvider); }
    TreasuryAccountRepository& accounts()
    {
        return *container->read(treasuryAccountRepositoryProvider);
    }
    PosRemoteRepository& pos() { return *container->read(posRemoteRepositoryProvider); }

    // A cheque with no photo, sayad id or allocations, which the tests add as they need. The
    // amount of 3000 matches the two allocations used below, 1000 and 2000.
    NewCheque newCheque() const
    {
        NewCheque cheque;
        cheque.accountId = 1103;
        cheque.amount = 3000;
        cheque.bankName = QStringLiteral("ملت");
        cheque.chequeNumber = QStringLiteral("778");
        cheque.direction = ChequeDirection::receivable;
        cheque.dueDate = QDate(2025, 4, 1);
        cheque.idempotencyKey = QStringLiteral("key-1");
        cheque.partyId = 5;
        return cheque;
    }
};

// Turns a task with any result into one without, so that calls of different result types fit the
// same std::function. The task is taken by value and so lives in the coroutine's own frame while
// it is awaited. Exceptions still pass through, which the malformed answer test depends on.
const auto drop = [](auto task) -> QCoro::Task<> { co_await std::move(task); };

// One row of the request table: the call to make, the answer to give it, and what the server must
// have received.
struct RequestCase
{
    const char* name;
    // A function and not a ready task, because the call may only start once the loop has queued
    // the answer for it.
    std::function<QCoro::Task<>()> call;
    std::string answer;
    const char* method;
    // Compared with the path after decoding, so an id with a slash or a space appears here in
    // plain form. The encoded form has its own test below.
    const char* path;
    // Compared without decoding, so percent escapes and the order of parameters count. An empty
    // string means no query.
    const char* rawQuery;
    const char* body;          // nullptr: no body
    const char* key = nullptr; // the caller's Idempotency-Key, when it gives one
};

// Goes through the operations of all three repositories one by one. Bodies are compared as text,
// so the order of keys, and whether an unset value is left out or sent as null, are part of what
// is checked.
TEST_F(TreasuryRepositoryTest, EachOperationSendsItsRequest)
{
    ChequeListRequest filtered;
    // Even the unknown direction is sent, as the text "unknown"; it is not treated as a missing
    // filter.
    filtered.direction = ChequeDirection::unknown;
    filtered.status = ChequeStatus::inHand;
    filtered.partyId = 5;
    filtered.dueBefore = QDateTime(QDate(2025, 4, 4), QTime(0, 0));
    // Only the day reaches the query: 13:00 on 1 March goes out as 2025-03-01.
    filtered.dueAfter = QDateTime(QDate(2025, 3, 1), QTime(13, 0));
    // The outer spaces and the plus must survive. The query carries %20ab%2Bc%20, since a bare
    // plus is commonly read as a space.
    filtered.q = QStringLiteral(" ab+c ");
    filtered.page = 3;
    ChequeListRequest emptySearch;
    // Sets `q` to an empty string, which must give the same query as no search at all: page=1
    // alone.
    emptySearch.q = QString();

    NewCheque withSayad = newCheque();
    withSayad.sayadId = QStringLiteral("1234567890123456");
    // The amount comes first in an allocation, while the JSON puts the invoice first: {1000, 40}
    // is sent as {"invoice_id":40,"amount":1000}.
    withSayad.allocations = {{1000, 40}, {2000, 41}};
    withSayad.direction = ChequeDirection::payable;

    const TreasuryAccountDraft bank{.type = TreasuryAccountType::bank,
                                    .name = QStringLiteral("ملت"),
                                    .accountId = 1102,
                                    .bankName = QStringLiteral("ملت"),
                                    .accountNumber = QStringLiteral("123"),
                                    .iban = QStringLiteral("IR1"),
                                    .openingBalance = 500};
    // The fields left unset here must be absent from the body, which holds just the type and the
    // name.
    const TreasuryAccountDraft cash{.type = TreasuryAccountType::cash,
                                    .name = QStringLiteral("صندوق")};

    TreasuryTransactionDraft settlement;
    settlement.treasuryAccountId = 3;
    settlement.type = TreasuryTransactionType::receipt;
    settlement.reason = TreasuryTransactionReason::partySettlement;
    settlement.amount = 1500;
    // The last argument is milliseconds. 40 must be padded to three digits, giving 09:15:02.040
    // and not 09:15:02.40.
    settlement.date = QDateTime(QDate(2025, 3, 5), QTime(9, 15, 2, 40));
    settlement.partyId = 5;
    settlement.invoiceId = 40;
    settlement.idempotencyKey = QStringLiteral("tx-key");
    // Starts from the settlement and swaps the party and invoice for a ledger account. Clearing
    // the two optionals must take party_id and invoice_id out of the body entirely.
    TreasuryTransactionDraft card = settlement;
    card.reason = TreasuryTransactionReason::other;
    card.type = TreasuryTransactionType::payment;
    card.partyId.reset();
    card.invoiceId.reset();
    card.accountId = 6101;
    card.description = QStringLiteral("کارمزد");
    // The two empty members leave no keys behind, so the `pos` object has only res_num and
    // ref_num.
    card.pos = PosCardPayment{QStringLiteral("r"), QStringLiteral("f"), std::nullopt, std::nullopt};
    // With no key from the caller the POST is still expected to carry an Idempotency-Key header,
    // whose value the loop does not check.
    card.idempotencyKey.reset();

    // The lambdas capture the drafts above by reference, so the table is only usable inside this
    // test body.
    const std::vector<RequestCase> cases{
        {"list with nothing", [&] { return drop(cheques().listCheques()); }, chequePage(1, 1),
         "GET", "/api/cheques", "page=1", nullptr},
        {"list with every filter", [&] { return drop(cheques().listCheques(filtered)); },
         chequePage(1, 1), "GET", "/api/cheques",
         "direction=unknown&status=in_hand&party_id=5&due_before=2025-04-04&due_after=2025-03-01"
         "&q=%20ab%2Bc%20&page=3",
         nullptr},
        {"an empty search sends no q", [&] { return drop(cheques().listCheques(emptySearch)); },
         chequePage(1, 1), "GET", "/api/cheques", "page=1", nullptr},
        {"read", [&] { return drop(cheques().getCheque(12)); }, dataOf(kChequeJson), "GET",
         "/api/cheques/12", "", nullptr},
        {"register without photo or allocations",
         [&] { return drop(cheques().createCheque(newCheque())); }, dataOf(kChequeJson), "POST",
         "/api/cheques", "",
         R"({"direction":"receivable","party_id":5,"cheque_number":"778","bank_name":"ملت",)"
         R"("due_date":"2025-04-01","amount":3000,"account_id":1103})",
         "key-1"},
        {"register with allocations", [&] { return drop(cheques().createCheque(withSayad)); },
         dataOf(kChequeJson), "POST", "/api/cheques", "",
         R"({"direction":"payable","party_id":5,"cheque_number":"778","bank_name":"ملت",)"
         R"("sayad_id":"1234567890123456","due_date":"2025-04-01","amount":3000,)"
         R"("account_id":1103,"invoice_allocations":[{"invoice_id":40,"amount":1000},)"
         R"({"invoice_id":41,"amount":2000}]})",
         "key-1"},
        {"update without a sayad id",
         [&] {
             // The empty sayad id is sent as an explicit null here, unlike at registration, where
             // an unset one is left out. The bank name comes first in the braces but second in the
             // JSON.
             return drop(cheques().updateCheque(12, {QStringLiteral("ملی"), QStringLiteral("9"),
                                                     QDate(2025, 5, 2), std::nullopt}));
         },
         dataOf(kChequeJson), "PATCH", "/api/cheques/12", "",
         R"({"cheque_number":"9","bank_name":"ملی","sayad_id":null,"due_date":"2025-05-02"})"},
        {"attach to an invoice", [&] { return drop(cheques().attachToInvoice(12, 700, 40)); },
         dataOf(kChequeJson), "POST", "/api/cheques/12/invoices", "",
         R"({"invoice_id":40,"amount":700})"},
        {"attach to an invoice with the sheet's key",
         [&] { return drop(cheques().attachToInvoice(12, 700, 40, QStringLiteral("attach-key"))); },
         dataOf(kChequeJson), "POST", "/api/cheques/12/invoices", "",
         R"({"invoice_id":40,"amount":700})", "attach-key"},
        {"deposit", [&] { return drop(cheques().depositCheque(12)); }, dataOf(kChequeJson), "POST",
         "/api/cheques/12/deposit", "", nullptr},
        {"clear", [&] { return drop(cheques().clearCheque(12, QDate(2025, 4, 2), 3)); },
         dataOf(kChequeJson), "POST", "/api/cheques/12/clear", "",
         R"({"treasury_account_id":3,"date":"2025-04-02"})"},
        {"bounce", [&] { return drop(cheques().bounceCheque(12, QDate(2025, 4, 2))); },
         dataOf(kChequeJson), "POST", "/api/cheques/12/bounce", "", R"({"date":"2025-04-02"})"},
        {"transfer", [&] { return drop(cheques().transferCheque(12, 2101, QDate(2025, 4, 2))); },
         dataOf(kChequeJson), "POST", "/api/cheques/12/transfer", "",
         R"({"account_id":2101,"date":"2025-04-02"})"},
        {"cancel", [&] { return drop(cheques().cancelCheque(-12)); }, dataOf(kChequeJson), "POST",
         "/api/cheques/-12/cancel", "", nullptr},
        {"accounts", [&] { return drop(accounts().listTreasuryAccounts()); }, R"({"data":[]})",
         "GET", "/api/treasury-accounts", "", nullptr},
        {"summary", [&] { return drop(accounts().getBalanceSummary()); },
         R"({"data":{"total":1,"cash_total":1,"bank_total":0}})", "GET",
         "/api/treasury-accounts/balance-summary", "", nullptr},
        {"create a bank account", [&] { return drop(accounts().createTreasuryAccount(bank)); },
         dataOf(kAccountJson), "POST", "/api/treasury-accounts", "",
         R"({"type":"bank","name":"ملت","account_id":1102,"bank_name":"ملت",)"
         R"("account_number":"123","iban":"IR1","opening_balance":500})"},
        {"create a cash box", [&] { return drop(accounts().createTreasuryAccount(cash)); },
         dataOf(kAccountJson), "POST", "/api/treasury-accounts", "",
         R"({"type":"cash","name":"صندوق"})"},
        {"update an account",
         [&] {
             // Unset members leave no key in this update, whereas the cheque update sends null.
             // `false` is a real value and must be sent.
             return drop(
                 accounts().updateTreasuryAccount(3, {QStringLiteral("اصلی"), false, std::nullopt,
                                                      QStringLiteral("9"), std::nullopt}));
         },
         dataOf(kAccountJson), "PATCH", "/api/treasury-accounts/3", "",
         R"({"name":"اصلی","is_active":false,"account_number":"9"})"},
        {"settle with a party", [&] { return accounts().recordTransaction(settlement); }, "",
         "POST", "/api/treasury-accounts/3/transactions", "",
         R"({"type":"receipt","reason":"party_settlement","party_id":5,"invoice_id":40,)"
         R"("amount":1500,"date":"2025-03-05T09:15:02.040"})",
         "tx-key"},
        {"a card payment booked elsewhere", [&] { return accounts().recordTransaction(card); }, "",
         "POST", "/api/treasury-accounts/3/transactions", "",
         R"({"type":"payment","reason":"other","account_id":6101,"amount":1500,)"
         R"("date":"2025-03-05T09:15:02.040","description":"کارمزد",)"
         R"("pos":{"res_num":"r","ref_num":"f"}})"},
        {"transfer between accounts",
         [&] {
             // The source account, 3, goes into the path and the target, 1, into the body. The
             // date keeps its time of day, unlike the plain dates of the cheque steps.
             return accounts().transfer({3, 1, 900, QDateTime(QDate(2025, 3, 5), QTime(18, 0)),
                                         std::nullopt, QStringLiteral("t-key")});
         },
         "", "POST", "/api/treasury-accounts/3/transfers", "",
         R"({"target_treasury_account_id":1,"amount":900,"date":"2025-03-05T18:00:00.000"})",
         "t-key"},
        {"erase a transaction", [&] { return accounts().eraseTransaction(77); }, "", "POST",
         "/api/treasury-transactions/77/erase", "", nullptr},
        {"terminals", [&] { return drop(pos().listTerminals()); }, R"({"data":[]})", "GET",
         "/api/pos-terminals", "", nullptr},
        {"pair", [&] { return drop(pos().pair(QStringLiteral("پیشخوان"), 3)); },
         R"({"data":{"id":"t1"},"device_secret":"s"})", "POST", "/api/pos-terminals", "",
         R"({"name":"پیشخوان","treasury_account_id":3})"},
        {"unpair an id with a slash", [&] { return pos().unpair(QStringLiteral("t/1 x")); }, "",
         "DELETE", "/api/pos-terminals/t/1 x", "", nullptr},
        {"create a request",
         [&] { return drop(pos().createRequest(4, std::nullopt, false, QStringLiteral("pk"))); },
         dataOf(kRequestJson), "POST", "/api/pos-payment-requests", "", R"({"invoice_id":4})",
         "pk"},
        {"create a claimed request on a terminal",
         [&] {
             // `claim` appears in the body only when it is true; the case before passes false and
             // expects no such key.
             return drop(pos().createRequest(4, QStringLiteral("t1"), true, QStringLiteral("pk")));
         },
         dataOf(kRequestJson), "POST", "/api/pos-payment-requests", "",
         R"({"invoice_id":4,"terminal_id":"t1","claim":true})", "pk"},
        {"read a request", [&] { return drop(pos().getRequest(QStringLiteral("pr/1"))); },
         dataOf(kRequestJson), "GET", "/api/pos-payment-requests/pr/1", "", nullptr},
        {"cancel a request", [&] { return drop(pos().cancel(QStringLiteral("pr?1"))); },
         dataOf(kRequestJson), "POST", "/api/pos-payment-requests/pr?1/cancel", "", nullptr},
        {"unresolved", [&] { return drop(pos().listUnresolved()); }, R"({"data":[]})", "GET",
         "/api/pos-payment-requests/unresolved", "", nullptr},
        {"dismiss",
         [&] { return pos().dismiss(QStringLiteral("pr1"), QStringLiteral("not_charged")); }, "",
         "POST", "/api/pos-payment-requests/pr1/dismiss", "", R"({"resolution":"not_charged"})"},
        {"channel signature",
         [&] {
             // The signature's answer has `auth` at the top level, without the `data` wrapper that
             // most of the other answers use.
             return drop(pos().realtimeAuth(QStringLiteral("1.2"), QStringLiteral("private-x")));
         },
         R"({"auth":"k:sig"})", "POST", "/api/pos-payment-requests/realtime-auth", "",
         R"({"socket_id":"1.2","channel_name":"private-x"})"},
    };

    for (const RequestCase& c : cases) {
        server.enqueue(status(200, c.answer));
        syncAwait(c.call());
        // Kept in a local because `sent` below is a reference into it.
        const auto requests = server.requests();
        // Stops the test here, since back() on an empty list is undefined.
        ASSERT_FALSE(requests.empty()) << c.name;
        const testing::TestRequest& sent = requests.back();
        EXPECT_EQ(sent.method, c.method) << c.name;
        EXPECT_EQ(sent.path, c.path) << c.name;
        EXPECT_EQ(sent.rawQuery, c.rawQuery) << c.name;
        // A null expectation means an empty body. It is swapped for "" first, as a null char
        // pointer cannot be compared with a string.
        EXPECT_EQ(sent.body, c.body ? c.body : "") << c.name;
        // A key given by the caller must arrive unchanged. Without one, the header must be present
        // on every method but GET: "deposit" (POST) and "unpair" (DELETE) carry it, "terminals"
        // does not.
        if (c.key)
            EXPECT_EQ(sent.header("Idempotency-Key"), c.key) << c.name;
        else
            EXPECT_EQ(sent.hasHeader("Idempotency-Key"), std::string(c.method) != "GET") << c.name;
    }
}

// Uses the recorder, because once decoded an id with a slash looks the same as two path segments.
// The slash, space, question mark, hash and ampersand must all be escaped: unescaped, "pr?1#2"
// would end the path at the question mark. The dots of "../pr" may stay, since the escaped slash
// keeps it a single segment.
TEST_F(TreasuryRepositoryTest, IdsGoIntoPathsAsOneEncodedSegment)
{
    const struct
    {
        const char* name;
        std::function<QCoro::Task<>()> call;
        std::string answer;
        // The path as it leaves the client, still encoded.
        const char* path;
    } cases[] = {
        {"unpair", [&] { return pos().unpair(QStringLiteral("t/1 x")); }, "",
         "/api/pos-terminals/t%2F1%20x"},
        {"read", [&] { return drop(pos().getRequest(QStringLiteral("../pr"))); },
         dataOf(kRequestJson), "/api/pos-payment-requests/..%2Fpr"},
        {"cancel", [&] { return drop(pos().cancel(QStringLiteral("pr?1#2"))); },
         dataOf(kRequestJson), "/api/pos-payment-requests/pr%3F1%232/cancel"},
        {"dismiss", [&] { return pos().dismiss(QStringLiteral("a&b"), QStringLiteral("x")); }, "",
         "/api/pos-payment-requests/a%26b/dismiss"},
        {"a cheque", [&] { return drop(cheques().getCheque(-4)); }, dataOf(kChequeJson),
         "/api/cheques/-4"},
    };
    for (const auto& c : cases) {
        server.enqueue(status(200, c.answer));
        syncAwait(c.call());
        // Guards the back() on the next line, which needs at least one recorded path.
        ASSERT_FALSE(recorder->paths.empty());
        EXPECT_EQ(recorder->paths.back(), QString::fromLatin1(c.path)) << c.name;
    }
}

// With a photo the cheque travels as a multipart form instead of JSON. The plain fields keep the
// order they have in the JSON body, then come the allocations, and the photo is last.
TEST_F(TreasuryRepositoryTest, AChequeWithAPhotoIsAFormWithItsAllocationsBeforeThePhoto)
{
    struct Case
    {
        const char* name;
        std::vector<ChequeAllocation> allocations;
        std::vector<std::pair<std::string, std::string>> fields;
    };
    const std::vector<std::pair<std::string, std::string>> common{
        {"direction", "receivable"}, {"party_id", "5"},          {"cheque_number", "778"},
        {"bank_name", "ملت"},        {"due_date", "2025-04-01"}, {"amount", "3000"},
        {"account_id", "1103"}};
    // Each allocation is flattened into two fields with a bracketed index that starts at 0, the
    // invoice before the amount. {2000, 41}, the second one, becomes [1][invoice_id]=41 and
    // [1][amount]=2000.
    auto withAllocations = common;
    withAllocations.insert(withAllocations.end(), {{"invoice_allocations[0][invoice_id]", "40"},
                                                   {"invoice_allocations[0][amount]", "1000"},
                                                   {"invoice_allocations[1][invoice_id]", "41"},
                                                   {"invoice_allocations[1][amount]", "2000"}});
    const std::vector<Case> cases{{"no allocations", {}, common},
                                  {"two allocations", {{1000, 40}, {2000, 41}}, withAllocations}};
    for (const Case& c : cases) {
        NewCheque cheque = newCheque();
        cheque.allocations = c.allocations;
        // Six bytes: ff, d8 and the four letters. The hex escape ends at "j" because that is not a
        // hex digit. The first two bytes are not valid UTF-8, so any pass through text would
        // damage them.
        cheque.photo = ChequePhoto{QStringLiteral("front.jpg"), QByteArray("\xff\xd8jpeg", 6)};
        server.enqueue(status(200, dataOf(kChequeJson)));
        syncAwait(cheques().createCheque(cheque));
        const testing::TestRequest sent = server.requests().back();
        EXPECT_EQ(sent.header("Idempotency-Key"), "key-1") << c.name;
        // One part more than the fields, for the photo: 8 parts without allocations, 12 with two.
        // It is an assertion because the loop indexes `parts` by the number of fields.
        ASSERT_EQ(sent.parts.size(), c.fields.size() + 1) << c.name;
        for (std::size_t i = 0; i < c.fields.size(); ++i) {
            EXPECT_EQ(sent.parts[i].name, c.fields[i].first) << c.name;
            EXPECT_EQ(sent.parts[i].content, c.fields[i].second) << c.name;
        }
        EXPECT_EQ(sent.parts.back().name, "photo") << c.name;
        EXPECT_EQ(sent.parts.back().fileName, "front.jpg") << c.name;
        EXPECT_EQ(sent.parts.back().content, std::string("\xff\xd8jpeg", 6)) << c.name;
    }
}

// Feeds sample answers in and checks the decoded values, above all the defaults and fallbacks used
// when a field is absent, empty or unfamiliar.
TEST_F(TreasuryRepositoryTest, AnswersAreReadIntoTheirValues)
{
    const struct
    {
        int current, last;
        // True only while the current page is below the last one. Page 4 of 3, past the end, must
        // also say there is no more.
        bool hasMore;
    } pages[] = {{1, 3, true}, {3, 3, false}, {4, 3, false}};
    for (const auto& p : pages) {
        server.enqueue(status(200, chequePage(p.current, p.last)));
        const ChequePage page = syncAwait(cheques().listCheques());
        ASSERT_EQ(page.data.size(), 1u);
        EXPECT_EQ(page.data[0].id, 12);
        EXPECT_EQ(page.hasMore, p.hasMore);
    }

    // The second account has a type the program does not know. It must decode as unknown and stay
    // in the list, not make the whole answer fail.
    server.enqueue(status(200, std::string(R"({"data":[)") + kAccountJson + R"(,)" +
                                   R"({"id":1,"type":"vault","name":"x","account_id":1,)"
                                   R"("is_active":false}]})"));
    const auto list = syncAwait(accounts().listTreasuryAccounts());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].id, 3);
    EXPECT_EQ(list[1].type, TreasuryAccountType::unknown);

    // Negative balances are kept as they are. The expected value lists total, cash and bank in
    // that order: 10 and -15 make -5.
    server.enqueue(status(200, R"({"data":{"total":-5,"cash_total":10,"bank_total":-15}})"));
    EXPECT_EQ(syncAwait(accounts().getBalanceSummary()), (TreasuryBalanceSummary{-5, 10, -15}));

    // Realtime settings with an empty host count as none, the same as when the block is absent.
    // Only a host that is filled in gives a value.
    server.enqueue(status(200, R"({"data":[{"id":"a","online":true},{"id":"b"}],)"
                               R"("realtime":{"key":"k","host":""}})"));
    const PosTerminalList terminals = syncAwait(pos().listTerminals());
    EXPECT_EQ(terminals.terminals.size(), 2u);
    EXPECT_EQ(terminals.realtime, std::nullopt);
    server.enqueue(status(200, R"({"data":[]})"));
    EXPECT_EQ(syncAwait(pos().listTerminals()).realtime, std::nullopt);
    server.enqueue(status(200, R"({"data":[],"realtime":{"key":"k","host":"rt.example"}})"));
    EXPECT_EQ(syncAwait(pos().listTerminals()).realtime->host, QStringLiteral("rt.example"));

    // This answer names no polling interval, so the default of 15 seconds applies; the next one
    // sends 40, which replaces it. The secret is read from beside `data`, not from inside it.
    server.enqueue(status(200, R"({"data":{"id":"t1","name":"پیشخوان"},"device_secret":"s"})"));
    const PosPairing pairing = syncAwait(pos().pair(QStringLiteral("پیشخوان"), 3));
    EXPECT_EQ(pairing.safetyPollSeconds, 15);
    EXPECT_EQ(pairing.deviceSecret, QStringLiteral("s"));
    server.enqueue(
        status(200, R"({"data":{"id":"t1"},"device_secret":"s","safety_poll_seconds":40})"));
    EXPECT_EQ(syncAwait(pos().pair(QStringLiteral("x"), 3)).safetyPollSeconds, 40);

    // Both places hold an `auth`; the one at the top level must win.
    server.enqueue(status(200, R"({"auth":"k:sig","data":{"auth":"other"}})"));
    EXPECT_EQ(syncAwait(pos().realtimeAuth(QStringLiteral("1"), QStringLiteral("c"))),
              QStringLiteral("k:sig"));

    // Writes whose answers are not read accept any success body.
    for (const TestResponse& answer :
         {status(204, ""), TestResponse(200, "<html>ok</html>", "text/html")}) {
        // Queued again before the second call, as each call uses up one answer.
        server.enqueue(answer);
        EXPECT_NO_THROW(syncAwait(accounts().eraseTransaction(1)));
        server.enqueue(answer);
        EXPECT_NO_THROW(syncAwait(pos().dismiss(QStringLiteral("a"), QStringLiteral("b"))));
    }
}

// A 2xx answer that cannot be decoded must throw MalformedAnswer, not TreasuryException or
// PosRemoteException. Numbers are not converted from text: a total of "1" is refused.
TEST_F(TreasuryRepositoryTest, ASuccessOfTheWrongShapeIsMalformedNotTheAreaError)
{
    const struct
    {
        const char* name;
        std::string answer;
        std::function<QCoro::Task<>()> call;
    } cases[] = {
        {"a 2xx without data", R"({"meta":{}})", [&] { return drop(cheques().getCheque(1)); }},
        {"data null", R"({"data":null})", [&] { return drop(cheques().depositCheque(1)); }},
        {"a list without last_page", R"({"data":[],"meta":{"current_page":1}})",
         [&] { return drop(cheques().listCheques()); }},
        {"a list without meta", R"({"data":[]})", [&] { return drop(cheques().listCheques()); }},
        {"a list that is an object", R"({"data":{},"meta":{"current_page":1,"last_page":1}})",
         [&] { return drop(cheques().listCheques()); }},
        {"accounts as an object", R"({"data":{}})",
         [&] { return drop(accounts().listTreasuryAccounts()); }},
        {"a summary with text", R"({"data":{"total":"1","cash_total":1,"bank_total":0}})",
         [&] { return drop(accounts().getBalanceSummary()); }},
        {"a body that is a list", R"([1,2])", [&] { return drop(accounts().getBalanceSummary()); }},
        {"pairing without a secret", R"({"data":{"id":"t"}})",
         [&] { return drop(pos().pair(QStringLiteral("x"), 1)); }},
        {"an auth that is a number", R"({"auth":5})",
         [&] { return drop(pos().realtimeAuth(QStringLiteral("1"), QStringLiteral("c"))); }},
        {"unresolved as an object", R"({"data":{}})", [&] { return drop(pos().listUnresolved()); }},
    };
    for (const auto& c : cases) {
        server.enqueue(status(200, c.answer));
        // The exception reaches this check through `drop`, which awaits the task and lets its
        // failure out.
        EXPECT_THROW(syncAwait(c.call()), MalformedAnswer) << c.name;
    }
}

// The clients choose differently. The cheque repository shows the top level message, while the
// other two prefer the first usable field error and fall back to that message, then to the generic
// text.
TEST_F(TreasuryRepositoryTest, FailuresCarryEachClientsMessage)
{
    // "bad" is not a list and "empty" has no items, so both are passed over. "name" then wins over
    // "iban" because it stands first in the body; reading the keys in alphabetical order would
    // give the iban text instead.
    const std::string fields =
        R"({"message":"کلی","errors":{"bad":"x","empty":[],"name":["نام تکراری است"],)"
        R"("iban":["شبا نادرست است"]}})";
    const struct
    {
        const char* name;
        TestResponse answer;
        // The text each repository must give for the same answer.
        QString cheque, account, pos;
    } cases[] = {
        {"field errors and a message", status(422, fields), QStringLiteral("کلی"),
         QStringLiteral("نام تکراری است"), QStringLiteral("نام تکراری است")},
        {"field errors of no use", status(422, R"({"message":"کلی","errors":{"a":[],"b":"x"}})"),
         QStringLiteral("کلی"), QStringLiteral("کلی"), QStringLiteral("کلی")},
        {"a first item that is not text",
         status(422, R"({"message":"کلی","errors":{"a":[5],"b":["دوم"]}})"), QStringLiteral("کلی"),
         QStringLiteral("دوم"), QStringLiteral("دوم")},
        {"no message", status(500, R"({"error":"boom"})"), kGenericText, kGenericText,
         kGenericText},
        {"not JSON", TestResponse(502, "<html>bad gateway</html>", "text/html"), kGenericText,
         kGenericText, kGenericText},
        {"a message that is not text", status(400, R"({"message":7})"), kGenericText, kGenericText,
         kGenericText},
    };
    // Waits for the task and returns the message of either exception type. Anything else thrown is
    // not caught and fails the test.
    const auto messageOf = [&](auto task) -> QString {
        try {
            syncAwait(std::move(task));
        } catch (const TreasuryException& error) {
            return error.message();
        } catch (const PosRemoteException& error) {
            return error.message();
        }
        // Stands in for a message when the call succeeds, so a missing failure shows up as a plain
        // mismatch.
        return QStringLiteral("no error");
    };
    // The answer is queued once for each of the three calls, and each call is written inside the
    // check so that it starts after its own enqueue.
    for (const auto& c : cases) {
        server.enqueue(c.answer);
        EXPECT_EQ(messageOf(cheques().depositCheque(1)), c.cheque) << c.name;
        server.enqueue(c.answer);
        EXPECT_EQ(messageOf(accounts().updateTreasuryAccount(1, {})), c.account) << c.name;
        server.enqueue(c.answer);
        EXPECT_EQ(messageOf(pos().getRequest(QStringLiteral("a"))), c.pos) << c.name;
    }
}

TEST_F(TreasuryRepositoryTest, NoAnswerGivesTheConnectionText)
{
    // The container is looked up when the helper runs the lambda, so the call uses whichever
    // container the fixture holds at that moment.
    EXPECT_EQ(messageWhenNobodyAnswers<TreasuryException>(
                  [&] { return container->read(chequeRepositoryProvider)->getCheque(1); }),
              kConnectionText);
    EXPECT_EQ(messageWhenNobodyAnswers<PosRemoteException>(
                  [&] { return container->read(posRemoteRepositoryProvider)->listUnresolved(); }),
              kConnectionText);
}

} // namespace
} // namespace orvane

#include "api/json_read.h"
#include "parties/models/party_statement.h"
#include "pos_remote/pos_remote_models.h"
#include "treasury/cheque_repository.h"
#include "treasury/models/cheque.h"
#include "treasury/models/treasury_account.h"
#include "treasury/models/treasury_values.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <functional>

namespace orvane {
namespace {

Json fullCheque()
{
    return Json::parse(R"({"id":12,"direction":"receivable","cheque_number":"778899",
        "bank_name":"ملت","sayad_id":"1234567890123456","due_date":"2025-04-01","status":"in_hand",
        "amount":5000000,"party_id":5,"party":{"id":5,"type":"customer","name":"آفتاب",
        "is_active":true},"photo_url":"https://files.example/c/12.jpg",
        "invoice_applications":[{"payment_id":3,"invoice_id":40,"invoice_number":"1001",
        "amount":2000000},{"payment_id":4,"invoice_id":41,"amount":1000000}],
        "unapplied_amount":2000000})");
}

Json minimalCheque()
{
    return Json::parse(R"({"id":1,"direction":"payable","cheque_number":"1","bank_name":"ملی",
        "due_date":"2025-04-01T10:30:00","status":"cleared","amount":10})");
}

TEST(ChequeModelTest, ReadsEveryField)
{
    const Cheque cheque = Cheque::fromJson(fullCheque());
    EXPECT_EQ(cheque.id, 12);
    EXPECT_EQ(cheque.direction, ChequeDirection::receivable);
    EXPECT_EQ(cheque.chequeNumber, QStringLiteral("778899"));
    EXPECT_EQ(cheque.bankName, QStringLiteral("ملت"));
    EXPECT_EQ(cheque.sayadId, QStringLiteral("1234567890123456"));
    EXPECT_EQ(cheque.dueDate, QDateTime(QDate(2025, 4, 1), QTime(0, 0)));
    EXPECT_EQ(cheque.status, ChequeStatus::inHand);
    EXPECT_EQ(cheque.amount, 5000000);
    EXPECT_EQ(cheque.partyId, 5);
    ASSERT_TRUE(cheque.party);
    EXPECT_EQ(cheque.party->name, QStringLiteral("آفتاب"));
    EXPECT_EQ(cheque.photoUrl, QStringLiteral("https://files.example/c/12.jpg"));
    const std::vector<ChequeInvoiceApplication> applications{
        {3, 40, QStringLiteral("1001"), 2000000}, {4, 41, std::nullopt, 1000000}};
    EXPECT_EQ(cheque.invoiceApplications, applications);
    EXPECT_EQ(cheque.unappliedAmount, 2000000);
}

TEST(ChequeModelTest, OptionalsAcceptAbsenceAndNull)
{
    const Cheque bare = Cheque::fromJson(minimalCheque());
    EXPECT_EQ(bare.sayadId, std::nullopt);
    EXPECT_EQ(bare.partyId, std::nullopt);
    EXPECT_EQ(bare.party, std::nullopt);
    EXPECT_EQ(bare.photoUrl, std::nullopt);
    EXPECT_TRUE(bare.invoiceApplications.empty());
    EXPECT_EQ(bare.unappliedAmount, std::nullopt);
    EXPECT_EQ(bare.dueDate, QDateTime(QDate(2025, 4, 1), QTime(10, 30)));

    Json nulls = minimalCheque();
    for (const char* key :
         {"sayad_id", "party_id", "party", "photo_url", "invoice_applications", "unapplied_amount"})
        nulls[key] = nullptr;
    EXPECT_EQ(Cheque::fromJson(nulls), bare);

    // The party id and the nested party come independently.
    Json onlyParty = minimalCheque();
    onlyParty["party"] = fullCheque()["party"];
    const Cheque withParty = Cheque::fromJson(onlyParty);
    EXPECT_TRUE(withParty.party);
    EXPECT_EQ(withParty.partyId, std::nullopt);
}

TEST(ChequeModelTest, AZoneDesignatorIsThatInstant)
{
    Json json = minimalCheque();
    json["due_date"] = "2025-04-01T10:30:00Z";
    const QDateTime due = Cheque::fromJson(json).dueDate;
    EXPECT_EQ(due.toMSecsSinceEpoch(),
              QDateTime(QDate(2025, 4, 1), QTime(10, 30), Qt::UTC).toMSecsSinceEpoch());
}

TEST(ChequeModelTest, OnlyExactWireValuesNameAMember)
{
    const struct
    {
        const char* wire;
        ChequeStatus status;
    } statuses[] = {
        {"in_hand", ChequeStatus::inHand},          {"deposited", ChequeStatus::deposited},
        {"cleared", ChequeStatus::cleared},         {"bounced", ChequeStatus::bounced},
        {"transferred", ChequeStatus::transferred}, {"cancelled", ChequeStatus::cancelled},
        {"unknown", ChequeStatus::unknown},         {"IN_HAND", ChequeStatus::unknown},
        {"in-hand", ChequeStatus::unknown},         {"inHand", ChequeStatus::unknown},
        {" in_hand", ChequeStatus::unknown},        {"", ChequeStatus::unknown},
    };
    for (const auto& c : statuses) {
        EXPECT_EQ(fromWire<ChequeStatus>(QString::fromUtf8(c.wire)), c.status) << c.wire;
        Json json = minimalCheque();
        json["status"] = c.wire;
        EXPECT_EQ(Cheque::fromJson(json).status, c.status) << c.wire;
    }
    for (ChequeStatus status :
         {ChequeStatus::inHand, ChequeStatus::deposited, ChequeStatus::cleared,
          ChequeStatus::bounced, ChequeStatus::transferred, ChequeStatus::cancelled})
        EXPECT_EQ(fromWire<ChequeStatus>(toWire(status)), status);

    const struct
    {
        const char* wire;
        ChequeDirection direction;
    } directions[] = {{"receivable", ChequeDirection::receivable},
                      {"payable", ChequeDirection::payable},
                      {"Payable", ChequeDirection::unknown},
                      {"incoming", ChequeDirection::unknown}};
    for (const auto& c : directions)
        EXPECT_EQ(fromWire<ChequeDirection>(QString::fromUtf8(c.wire)), c.direction) << c.wire;
    EXPECT_EQ(toWire(ChequeDirection::unknown), QStringLiteral("unknown"));

    EXPECT_EQ(debugName(ChequeStatus::inHand), QStringLiteral("ChequeStatus.inHand"));
    EXPECT_EQ(debugName(ChequeStatus::transferred), QStringLiteral("ChequeStatus.transferred"));
    EXPECT_EQ(debugName(ChequeDirection::payable), QStringLiteral("ChequeDirection.payable"));
}

TEST(ChequeModelTest, EqualityLooksIntoEveryApplication)
{
    const Cheque a = Cheque::fromJson(fullCheque());
    Json changed = fullCheque();
    changed["invoice_applications"][1]["amount"] = 999999;
    EXPECT_NE(Cheque::fromJson(changed), a);
    EXPECT_EQ(Cheque::fromJson(fullCheque()), a);
    Json otherParty = fullCheque();
    otherParty["party"]["name"] = "البرز";
    EXPECT_NE(Cheque::fromJson(otherParty), a);
}

// Every malformed answer gives the area's exception, never a crash and never a made-up value.
struct BadInput
{
    const char* name;
    std::function<void()> parse;
};

Json with(Json json, const char* key, Json value)
{
    json[key] = std::move(value);
    return json;
}

Json without(Json json, const char* key)
{
    json.erase(key);
    return json;
}

TEST(TreasuryBadInputTest, EachMalformedAnswerFailsAsMalformed)
{
    const Json cheque = fullCheque();
    const Json application = cheque["invoice_applications"][0];
    const Json account =
        Json::parse(R"({"id":7,"type":"bank","name":"ملت","account_id":70,"is_active":true})");
    const Json summary = Json::parse(R"({"total":10,"cash_total":4,"bank_total":6})");
    const Json request = Json::parse(R"({"id":"pr-1","status":"paid","invoice_id":3})");
    const Json terminal = Json::parse(R"({"id":"t-1","name":"صندوق ۱","online":true})");

    const Json chequePage =
        Json{{"data", Json::array({cheque})}, {"meta", {{"current_page", 1}, {"last_page", 1}}}};
    const Json statement = Json{{"data", {{"rows", Json::array()}}},
                                {"meta", {{"current_page", 1}, {"last_page", 1}}}};
    const auto chequeOf = [](Json json) { return [json] { Cheque::fromJson(json); }; };
    const auto chequePageOf = [](Json json) { return [json] { ChequePage::fromAnswer(json); }; };
    const auto statementOf = [](Json json) {
        return [json] { PartyStatementPage::fromAnswer(json); };
    };
    const auto applicationOf = [](Json json) {
        return [json] { ChequeInvoiceApplication::fromJson(json); };
    };
    const auto accountOf = [](Json json) { return [json] { TreasuryAccount::fromJson(json); }; };
    const auto summaryOf = [](Json json) {
        return [json] { TreasuryBalanceSummary::fromJson(json); };
    };
    const auto requestOf = [](Json json) { return [json] { PosPaymentRequest::fromJson(json); }; };
    const auto terminalOf = [](Json json) { return [json] { PosTerminal::fromJson(json); }; };

    const std::vector<BadInput> cases{
        {"cheque: not an object", chequeOf(Json::array())},
        {"cheque: amount as digits text", chequeOf(with(cheque, "amount", "5000000"))},
        {"cheque: amount with a fraction", chequeOf(with(cheque, "amount", 12.5))},
        {"cheque: id as text", chequeOf(with(cheque, "id", "12"))},
        {"cheque: id missing", chequeOf(without(cheque, "id"))},
        {"cheque: direction missing", chequeOf(without(cheque, "direction"))},
        {"cheque: direction null", chequeOf(with(cheque, "direction", nullptr))},
        {"cheque: status as a number", chequeOf(with(cheque, "status", 1))},
        {"cheque: number missing", chequeOf(without(cheque, "cheque_number"))},
        {"cheque: number as a number", chequeOf(with(cheque, "cheque_number", 778899))},
        {"cheque: bank missing", chequeOf(without(cheque, "bank_name"))},
        {"cheque: due date missing", chequeOf(without(cheque, "due_date"))},
        {"cheque: due date unreadable", chequeOf(with(cheque, "due_date", "1404/01/12"))},
        {"cheque: due date as a number", chequeOf(with(cheque, "due_date", 20250401))},
        {"cheque: party id as text", chequeOf(with(cheque, "party_id", "5"))},
        {"cheque: sayad id as a number", chequeOf(with(cheque, "sayad_id", 1234))},
        {"cheque: applications as an object",
         chequeOf(with(cheque, "invoice_applications", Json::object()))},
        {"cheque: an application that is not an object",
         chequeOf(with(cheque, "invoice_applications", Json::array({1})))},
        {"cheque: unapplied amount as text", chequeOf(with(cheque, "unapplied_amount", "0"))},
        {"cheque: party without a name", chequeOf(with(cheque, "party", Json{{"id", 5}}))},
        {"application: payment id missing", applicationOf(without(application, "payment_id"))},
        {"application: invoice id as text", applicationOf(with(application, "invoice_id", "40"))},
        {"application: amount missing", applicationOf(without(application, "amount"))},
        {"application: number as a number", applicationOf(with(application, "invoice_number", 1))},
        {"account: account id missing", accountOf(without(account, "account_id"))},
        {"account: active missing", accountOf(without(account, "is_active"))},
        {"account: active as 1", accountOf(with(account, "is_active", 1))},
        {"account: name as a number", accountOf(with(account, "name", 7))},
        {"summary: total as text", summaryOf(with(summary, "total", "10"))},
        {"summary: cash total missing", summaryOf(without(summary, "cash_total"))},
        {"summary: bank total null", summaryOf(with(summary, "bank_total", nullptr))},
        {"summary: a list", summaryOf(Json::array({10, 4, 6}))},
        {"request: id missing", requestOf(without(request, "id"))},
        {"request: id as a number", requestOf(with(request, "id", 1))},
        {"request: amount as text", requestOf(with(request, "amount", "100"))},
        {"request: can cancel as text", requestOf(with(request, "can_cancel", "true"))},
        {"request: charged as a number", requestOf(with(request, "charged", 1))},
        {"request: terminal id as a number", requestOf(with(request, "terminal_id", 9))},
        {"request: status as a number", requestOf(with(request, "status", 3))},
        {"terminal: id missing", terminalOf(without(terminal, "id"))},
        {"terminal: online as text", terminalOf(with(terminal, "online", "yes"))},
        {"terminal: account id as text", terminalOf(with(terminal, "treasury_account_id", "3"))},
        {"cheque page: a 2xx without data", chequePageOf(without(chequePage, "data"))},
        {"cheque page: data null", chequePageOf(with(chequePage, "data", nullptr))},
        {"cheque page: data an object", chequePageOf(with(chequePage, "data", Json::object()))},
        {"cheque page: no meta", chequePageOf(without(chequePage, "meta"))},
        {"cheque page: no last page",
         chequePageOf(with(chequePage, "meta", Json{{"current_page", 1}}))},
        {"cheque page: current page as text",
         chequePageOf(with(chequePage, "meta", Json{{"current_page", "1"}, {"last_page", 1}}))},
        {"cheque page: a bad cheque", chequePageOf(with(chequePage, "data", Json::array({1})))},
        {"cheque page: not an object", chequePageOf(Json::array())},
        {"statement: a 2xx without data", statementOf(without(statement, "data"))},
        {"statement: no rows", statementOf(with(statement, "data", Json::object()))},
        {"statement: rows an object",
         statementOf(with(statement, "data", Json{{"rows", Json::object()}}))},
        {"statement: no meta", statementOf(without(statement, "meta"))},
        {"statement: a row without a date",
         statementOf(with(statement, "data", Json{{"rows", Json::array({Json{{"debit", 1}}})}}))},
        {"statement: a date that does not read",
         statementOf(
             with(statement, "data", Json{{"rows", Json::array({Json{{"date", "1403/01/01"}}})}}))},
        {"statement: a row that is a number",
         statementOf(with(statement, "data", Json{{"rows", Json::array({5})}}))},
    };
    for (const BadInput& c : cases)
        EXPECT_THROW(c.parse(), MalformedAnswer) << c.name;
}

TEST(TreasuryBadInputTest, TheSameShapesWithGoodValuesRead)
{
    // The rows above fail for the value they change, not for the fixture.
    EXPECT_NO_THROW(Cheque::fromJson(fullCheque()));
    const ChequePage page = ChequePage::fromAnswer(Json{
        {"data", Json::array({fullCheque()})}, {"meta", {{"current_page", 1}, {"last_page", 2}}}});
    EXPECT_TRUE(page.hasMore);
    EXPECT_EQ(page.data.at(0), Cheque::fromJson(fullCheque()));
    const PartyStatementPage statement = PartyStatementPage::fromAnswer(
        Json{{"data", {{"rows", Json::array({Json{{"date", "2025-01-01"}}})}}},
             {"meta", {{"current_page", 2}, {"last_page", 2}}}});
    EXPECT_EQ(statement.rows.size(), 1u);
    EXPECT_FALSE(statement.hasMore);
    EXPECT_EQ(TreasuryBalanceSummary::fromJson(
                  Json::parse(R"({"total":-10,"cash_total":-4,"bank_total":-6})")),
              (TreasuryBalanceSummary{-10, -4, -6}));
}

TEST(PosPaymentRequestTest, MissingValuesFallBack)
{
    const PosPaymentRequest bare = PosPaymentRequest::fromJson(Json::parse(R"({"id":"pr-9"})"));
    EXPECT_EQ(bare, (PosPaymentRequest{QStringLiteral("pr-9"), PosRequestStatus::pending, 0, 0,
                                       false, std::nullopt, std::nullopt, false}));
    const PosPaymentRequest full = PosPaymentRequest::fromJson(Json::parse(
        R"({"id":"pr-1","status":"in_progress","invoice_id":3,"amount":900,"can_cancel":true,
            "ref_num":"R1","failure_message":"کارت رد شد","verify_queued":true,
            "terminal_id":"t","charged":false,"resolution":null})"));
    EXPECT_EQ(full.status, PosRequestStatus::inProgress);
    EXPECT_EQ(full.amount, 900);
    EXPECT_TRUE(full.canCancel);
    EXPECT_TRUE(full.verifyQueued);
    EXPECT_EQ(full.failureMessage, QStringLiteral("کارت رد شد"));

    for (const char* wire : {"PAID", "settled", "", "in progress"})
        EXPECT_EQ(fromWire<PosRequestStatus>(QString::fromUtf8(wire)), PosRequestStatus::pending)
            << wire;
    for (PosRequestStatus status :
         {PosRequestStatus::delivered, PosRequestStatus::inProgress, PosRequestStatus::paid,
          PosRequestStatus::failed, PosRequestStatus::cancelled, PosRequestStatus::expired,
          PosRequestStatus::unresolved, PosRequestStatus::dismissed})
        EXPECT_EQ(fromWire<PosRequestStatus>(toWire(status)), status);

    const PosTerminal terminal = PosTerminal::fromJson(Json::parse(R"({"id":"t-2"})"));
    EXPECT_EQ(terminal, (PosTerminal{QStringLiteral("t-2"), QString(), false}));
    const PosTerminalList list{{{QStringLiteral("a"), {}, true},
                                {QStringLiteral("b"), {}, false},
                                {QStringLiteral("c"), {}, true}},
                               std::nullopt};
    ASSERT_EQ(list.online().size(), 2u);
    EXPECT_EQ(list.online()[1].id, QStringLiteral("c"));
}

TEST(TreasuryValuesTest, WireValuesAndTheCardPayment)
{
    EXPECT_EQ(toWire(TreasuryTransactionType::receipt), QStringLiteral("receipt"));
    EXPECT_EQ(toWire(TreasuryTransactionType::payment), QStringLiteral("payment"));
    const struct
    {
        TreasuryTransactionReason reason;
        const char* wire;
    } reasons[] = {{TreasuryTransactionReason::owner, "owner"},
                   {TreasuryTransactionReason::misc, "misc"},
                   {TreasuryTransactionReason::other, "other"},
                   {TreasuryTransactionReason::partySettlement, "party_settlement"}};
    for (const auto& c : reasons)
        EXPECT_EQ(toWire(c.reason), QString::fromLatin1(c.wire));

    EXPECT_EQ(
        (PosCardPayment{QStringLiteral("r1"), QStringLiteral("f1"), std::nullopt, std::nullopt})
            .toJson()
            .dump(),
        R"({"res_num":"r1","ref_num":"f1"})");
    EXPECT_EQ((PosCardPayment{QStringLiteral("r1"), QStringLiteral("f1"),
                              QStringLiteral("6037****1234"), QStringLiteral("T9")})
                  .toJson()
                  .dump(),
              R"({"res_num":"r1","ref_num":"f1","masked_pan":"6037****1234","terminal_id":"T9"})");
}

} // namespace
} // namespace orvane

/*
 * Checks the settlement row, which is either a treasury payment or a cheque, from entry to the
 * request body. Rows come from the treasury and cheque factories and are then asked whether they
 * are complete, turned into JSON, copied with changes, or compared and hashed. The row's kind
 * decides which fields count in these steps: an account belongs to treasury rows, while number,
 * bank, due date and Sayad id belong to cheques.
 */
#include "invoicing/models/settlement_payment.h"
#include "platform/http/json.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace orvane {
namespace {

// Month and day have one digit each, so the JSON cases also show that they are padded to two:
// 2025-03-09.
const QDate kDue(2025, 3, 9);

// Both kinds need an amount above zero: 1 passes, 0 and -5 do not. A cheque also needs a due date
// and a number and bank name that are more than blanks. The treasury account and the Sayad id may
// be missing.
TEST(SettlementPayment, CompletenessByKindOfRow)
{
    const struct
    {
        const char* name;
        SettlementPayment row;
        bool complete;
    } cases[] = {
        {"treasury with account", SettlementPayment::treasury(500, 3), true},
        {"treasury of 1 without account", SettlementPayment::treasury(1), true},
        {"treasury of 0", SettlementPayment::treasury(0, 3), false},
        {"negative treasury", SettlementPayment::treasury(-5, 3), false},
        {"cheque with everything", SettlementPayment::cheque(500, "123", "ملت", kDue), true},
        {"cheque of 0", SettlementPayment::cheque(0, "123", "ملت", kDue), false},
        {"cheque number of blanks", SettlementPayment::cheque(500, "  ", "ملت", kDue), false},
        {"cheque without bank", SettlementPayment::cheque(500, "123", "", kDue), false},
        {"cheque bank of blanks", SettlementPayment::cheque(500, "123", " \t", kDue), false},
        {"cheque without due date", SettlementPayment::cheque(500, "123", "ملت"), false},
        {"cheque without Sayad id", SettlementPayment::cheque(500, "1", "ملت", kDue, ""), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.row.isComplete(), c.complete) << c.name;
}

// Texts are trimmed on the way out but stay strings, so " 0012 " is sent as "0012" with its zeros.
// An optional field with nothing in it, such as a missing account or a Sayad id of blanks, has its
// key left out rather than sent as null. The amount of 9,000,000,000 needs more than 32 bits.
TEST(SettlementPayment, RowsAsSentInTheIssueRequest)
{
    const struct
    {
        const char* name;
        SettlementPayment row;
        const char* json;
    } cases[] = {
        {"treasury with account", SettlementPayment::treasury(1500, 7),
         R"({"type":"treasury","amount":1500,"treasury_account_id":7})"},
        {"treasury without account", SettlementPayment::treasury(1500),
         R"({"type":"treasury","amount":1500})"},
        {"cheque trimmed, with Sayad id",
         SettlementPayment::cheque(9000000000, " 0012 ", " ملت ", kDue, " 1234567890123456 "),
         R"({"type":"cheque","amount":9000000000,"cheque_number":"0012","bank_name":"ملت",)"
         R"("due_date":"2025-03-09","sayad_id":"1234567890123456"})"},
        {"cheque with Sayad id of blanks",
         SettlementPayment::cheque(10, "5", "تجارت", QDate(2024, 12, 31), "   "),
         R"({"type":"cheque","amount":10,"cheque_number":"5","bank_name":"تجارت",)"
         R"("due_date":"2024-12-31"})"},
        // The year is written as it is, not padded.
        {"cheque due in a short year", SettlementPayment::cheque(10, "5", "ملی", QDate(987, 1, 2)),
         R"({"type":"cheque","amount":10,"cheque_number":"5","bank_name":"ملی",)"
         R"("due_date":"987-01-02"})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.row.toJson(), Json::parse(c.json)) << c.name;
    // Key order is part of the body.
    EXPECT_EQ(SettlementPayment::cheque(1, "a", "b", kDue, "c").toJson().dump(),
              R"({"type":"cheque","amount":1,"cheque_number":"a","bank_name":"b",)"
              R"("due_date":"2025-03-09","sayad_id":"c"})");
}

TEST(SettlementPayment, AChequeWithoutDueDateIsNeverSent)
{
    // The same lack of a date makes isComplete() false, so a caller can ask that first and not run
    // into the exception.
    EXPECT_THROW(SettlementPayment::cheque(10, "5", "ملی").toJson(), std::logic_error);
}

// Changes in the order of the row's fields; a blank optional leaves that field alone.
SettlementPayment::Changes settlementChanges(std::optional<qint64> amount,
                                             std::optional<qint64> account,
                                             std::optional<QString> number = std::nullopt,
                                             std::optional<QString> bank = std::nullopt,
                                             std::optional<QDate> due = std::nullopt,
                                             std::optional<QString> sayad = std::nullopt)
{
    // An empty QString passed in still fills its optional, which is how a caller blanks a text;
    // std::nullopt would keep the old one.
    SettlementPayment::Changes changes;
    changes.amount = amount;
    changes.treasuryAccountId = account;
    changes.chequeNumber = number;
    changes.bankName = bank;
    changes.dueDate = due;
    changes.sayadId = sayad;
    return changes;
}

// copyWith goes by the kind of the row it is called on and drops changes meant for the other kind.
// Offering account 6 to the cheque gives back an equal cheque, and offering cheque details to the
// treasury row leaves it at amount 100 and account 4.
TEST(SettlementPayment, CopiesKeepTheirKind)
{
    const SettlementPayment treasury = SettlementPayment::treasury(100, 4);
    const SettlementPayment cheque = SettlementPayment::cheque(200, "9", "ملت", kDue, "77");
    const struct
    {
        const char* name;
        SettlementPayment result;
        SettlementPayment expected;
    } cases[] = {
        {"treasury takes amount and account", treasury.copyWith(settlementChanges(5, 6)),
         SettlementPayment::treasury(5, 6)},
        {"treasury drops cheque details",
         treasury.copyWith(settlementChanges(std::nullopt, std::nullopt, QStringLiteral("1"),
                                             QStringLiteral("ملی"), kDue, QStringLiteral("2"))),
         treasury},
        {"nothing given keeps everything", cheque.copyWith({}), cheque},
        {"cheque takes its own fields",
         cheque.copyWith(settlementChanges(300, std::nullopt, QStringLiteral("10"),
                                           QStringLiteral("سپه"), QDate(2026, 1, 1),
                                           QStringLiteral("88"))),
         SettlementPayment::cheque(300, "10", "سپه", QDate(2026, 1, 1), "88")},
        {"cheque never takes an account", cheque.copyWith(settlementChanges(std::nullopt, 6)),
         cheque},
        {"an empty text is a value, not nothing",
         cheque.copyWith(settlementChanges(std::nullopt, std::nullopt, QString())),
         SettlementPayment::cheque(200, "", "ملت", kDue, "77")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.result, c.expected) << c.name;
        // Equality covers the type as well; checking it separately makes a change of kind show by
        // name in the failure.
        EXPECT_EQ(c.result.type, c.expected.type) << c.name;
    }
    // A treasury row built by hand with stray cheque texts comes back clean.
    SettlementPayment stray = treasury;
    // The fields can be set directly, past the factories, so a treasury row can come to hold
    // cheque details. Even a copy with no changes must drop them.
    stray.chequeNumber = QStringLiteral("x");
    stray.dueDate = kDue;
    EXPECT_EQ(stray.copyWith({}), treasury);
}

// Equal rows must have equal hashes. Nothing is asked of the hashes of differing rows, since those
// may collide.
TEST(SettlementPayment, EqualityAndHashCoverEveryField)
{
    const SettlementPayment base = SettlementPayment::cheque(200, "9", "ملت", kDue, "77");
    EXPECT_EQ(base, SettlementPayment::cheque(200, "9", "ملت", kDue, "77"));
    EXPECT_EQ(qHash(base), qHash(SettlementPayment::cheque(200, "9", "ملت", kDue, "77")));
    SettlementPayment other = base;
    // Only the type changes here and the cheque's texts stay, so a comparison that skipped the
    // type would call the two rows equal.
    other.type = SettlementPaymentType::treasury;
    // Each entry departs from base in a single field, so a field left out of the comparison fails
    // on its own row. The account is covered by the treasury pair after the loop.
    const SettlementPayment changed[] = {
        SettlementPayment::cheque(201, "9", "ملت", kDue, "77"),
        SettlementPayment::cheque(200, "8", "ملت", kDue, "77"),
        SettlementPayment::cheque(200, "9", "ملی", kDue, "77"),
        SettlementPayment::cheque(200, "9", "ملت", kDue.addDays(1), "77"),
        SettlementPayment::cheque(200, "9", "ملت", std::nullopt, "77"),
        SettlementPayment::cheque(200, "9", "ملت", kDue, ""),
        other,
    };
    for (const SettlementPayment& row : changed)
        EXPECT_NE(row, base) << ::testing::PrintToString(row);
    EXPECT_NE(SettlementPayment::treasury(1, 2), SettlementPayment::treasury(1));
}

} // namespace
} // namespace orvane

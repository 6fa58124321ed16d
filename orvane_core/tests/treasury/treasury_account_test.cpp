/*
 * Checks how TreasuryAccount::fromJson reads one account and what it refuses. A valid bank account
 * is the base, and a test parses it as it stands or changes one key first. Type text that matches
 * no known value is tolerated and becomes TreasuryAccountType::unknown, while a required value
 * that is missing, null or of the wrong JSON type throws MalformedAnswer. Optional bank details
 * may be absent and then read as std::nullopt.
 */
#include "api/json_read.h"
#include "treasury/models/treasury_account.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

Json bankAccount()
{
    return Json::parse(R"({"id":7,"type":"bank","name":"ملت","bank_name":"بانک ملت",
                           "account_number":"123","iban":"IR12","account_id":70,"is_active":true})");
}

TEST(TreasuryAccountTest, ReadsEveryFieldAndOptionalsAcceptAbsenceAndNull)
{
    const TreasuryAccount full = TreasuryAccount::fromJson(bankAccount());
    EXPECT_EQ(full.id, 7);
    EXPECT_EQ(full.type, TreasuryAccountType::bank);
    EXPECT_EQ(full.bankName, QStringLiteral("بانک ملت"));
    EXPECT_EQ(full.accountNumber, QStringLiteral("123"));
    EXPECT_EQ(full.iban, QStringLiteral("IR12"));
    EXPECT_EQ(full.accountId, 70);
    EXPECT_TRUE(full.isActive);

    // bank_name is present but null, while account_number and iban are left out, so both ways of
    // having no value are covered.
    Json cash = Json::parse(R"({"id":1,"type":"cash","name":"صندوق","bank_name":null,
                                "account_id":2,"is_active":false})");
    const TreasuryAccount read = TreasuryAccount::fromJson(cash);
    EXPECT_EQ(read.type, TreasuryAccountType::cash);
    EXPECT_EQ(read.bankName, std::nullopt);
    EXPECT_EQ(read.accountNumber, std::nullopt);
    EXPECT_EQ(read.iban, std::nullopt);
}

TEST(TreasuryAccountTest, OnlyExactWireValuesNameAType)
{
    // Matching is case-sensitive and exact, so "Bank" and "CASH" end as unknown, and so does the
    // empty string. None of them throws, since each is still a string.
    for (const char* wire : {"safe", "Bank", "CASH", "", "unknown"}) {
        Json json = bankAccount();
        json["type"] = wire;
        EXPECT_EQ(TreasuryAccount::fromJson(json).type, TreasuryAccountType::unknown) << wire;
        EXPECT_EQ(fromWire<TreasuryAccountType>(QString::fromUtf8(wire)),
                  TreasuryAccountType::unknown);
    }
    EXPECT_EQ(toWire(TreasuryAccountType::cash), QStringLiteral("cash"));
    EXPECT_EQ(toWire(TreasuryAccountType::bank), QStringLiteral("bank"));
}

TEST(TreasuryAccountTest, AnythingButTheGivenTypesFailsTheParse)
{
    struct Case
    {
        const char* key;
        Json value; // null = the key removed
    };
    // iban is the only optional key in this table: it may be missing, yet the number 12 in its
    // place still fails the parse.
    const std::vector<Case> cases{
        {"account_id", nullptr},
        {"is_active", nullptr},
        {"id", nullptr},
        {"name", nullptr},
        {"type", nullptr},
        {"id", "7"},
        {"id", 7.5},
        {"account_id", true},
        {"is_active", 1},
        {"name", 5},
        {"type", 1},
        {"iban", 12},
    };
    for (const Case& c : cases) {
        Json json = bankAccount();
        // A null row value means removal, so a key that is present with null cannot be written as
        // a row and is checked after the loop.
        if (c.value.is_null())
            json.erase(c.key);
        else
            json[c.key] = c.value;
        EXPECT_THROW(TreasuryAccount::fromJson(json), MalformedAnswer)
            << c.key << " = " << c.value.dump();
    }
    // A null required value counts as missing.
    Json json = bankAccount();
    json["is_active"] = nullptr;
    EXPECT_THROW(TreasuryAccount::fromJson(json), MalformedAnswer);
}

} // namespace
} // namespace orvane

/*
 * Checks how a party is read from JSON, how equality and qHash treat its fields, and how a balance
 * turns into a label with a status and an unsigned amount. The JSON tests start from one of two
 * bases: a document with a value under each key they use, or a party that has just the four
 * required keys. Most then change one key or field and compare the whole party, so a side effect
 * on another field fails as well. The label tests need no JSON: they go from an amount in rial to
 * a label, then through a money formatter to the text.
 */
#include "api/json_read.h"
#include "parties/models/party.h"
#include "parties/models/party_balance_label.h"
#include "support/value_hash_checks.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <sstream>

namespace orvane {
namespace {

// Paired fields hold different amounts, 300 and 1500 in the breakdown, 700 and 900 overdue, so a
// reader that swaps two keys fails in ReadsEveryField.
Json fullPartyJson()
{
    return Json::parse(R"({
        "id": 41, "type": "customer", "name": "فروشگاه آفتاب",
        "national_id": "0012345678", "economic_code": "411111111111", "postal_code": "1234567890",
        "person_kind": "legal", "phone": "09120000000", "address": "تهران",
        "is_active": true, "credit_limit": 50000000, "outstanding_balance": -1200,
        "balance_breakdown": {"receivable": 300, "payable": 1500},
        "overdue_total": 700, "overdue_payable_total": 900
    })");
}

// Has to stay equal to the base document inside PartialAndOddValuesReadAsThePartySays: id 7, the
// same name, type both, not active. If one side changes alone, the cases there fail whatever their
// extra keys say.
Party minimalParty(PartyType type = PartyType::both)
{
    Party party;
    party.id = 7;
    party.type = type;
    party.name = QStringLiteral("کاوه");
    party.isActive = false;
    return party;
}

TEST(PartyJson, ReadsEveryField)
{
    const Party party = Party::fromJson(fullPartyJson());
    Party expected;
    expected.id = 41;
    expected.type = PartyType::customer;
    expected.name = QStringLiteral("فروشگاه آفتاب");
    expected.nationalId = QStringLiteral("0012345678");
    expected.economicCode = QStringLiteral("411111111111");
    expected.postalCode = QStringLiteral("1234567890");
    expected.personKind = QStringLiteral("legal");
    expected.phone = QStringLiteral("09120000000");
    expected.address = QStringLiteral("تهران");
    expected.isActive = true;
    expected.creditLimit = 50000000;
    expected.outstandingBalance = -1200;
    expected.balanceBreakdown = PartyBalanceBreakdown{300, 1500};
    expected.overdueTotal = 700;
    expected.overduePayableTotal = 900;
    EXPECT_EQ(party, expected);
}

TEST(PartyJson, PartialAndOddValuesReadAsThePartySays)
{
    // The extra keys are laid over the required ones at the top level, so "{}" leaves the minimal
    // document as it is.
    const auto partyWith = [](const char* extra) {
        Json json = Json::parse(R"({"id": 7, "type": "both", "name": "کاوه", "is_active": false})");
        json.update(Json::parse(extra));
        return Party::fromJson(json);
    };
    const Party minimal = minimalParty();

    struct Case
    {
        const char* name;
        const char* extra;
        Party expected;
    };
    // A vector and not an array, because the later cases are added one by one, each after its
    // expected party has been built from the minimal one.
    std::vector<Case> cases{
        {"only the required keys", "{}", minimal},
        {"nulls stay empty", R"({"national_id": null, "credit_limit": null,
                                 "outstanding_balance": null, "balance_breakdown": null,
                                 "overdue_total": null, "phone": null})",
         minimal},
        {"a breakdown that is a list is ignored", R"({"balance_breakdown": [100, 200]})", minimal},
        {"a breakdown that is a text is ignored", R"({"balance_breakdown": "100"})", minimal},
    };
    // The negative amount tells cutting from rounding down: -99.99 has to give -99, where a floor
    // would give -100.
    Party fraction = minimal;
    fraction.creditLimit = 2500;
    fraction.outstandingBalance = -99;
    cases.push_back({"fractions are cut towards zero",
                     R"({"credit_limit": 2500.9, "outstanding_balance": -99.99})", fraction});
    // The limit is optional and 0 is a real value in it, so a reader that treats 0 as empty would
    // lose a party that may have no credit.
    Party zero = minimal;
    zero.creditLimit = 0;
    cases.push_back({"zero is a limit, not its absence", R"({"credit_limit": 0})", zero});
    // The side that is not sent counts as 0 once the breakdown is an object.
    Party halfBreakdown = minimal;
    halfBreakdown.balanceBreakdown = PartyBalanceBreakdown{100, 0};
    cases.push_back({"a breakdown with one side", R"({"balance_breakdown": {"receivable": 100}})",
                     halfBreakdown});
    // The object alone decides that there is a breakdown; a null side and a missing side both
    // become 0. A null breakdown, as in the second case, leaves the field empty.
    Party emptyBreakdown = minimal;
    emptyBreakdown.balanceBreakdown = PartyBalanceBreakdown{0, 0};
    cases.push_back({"an empty breakdown object is still a breakdown",
                     R"({"balance_breakdown": {"receivable": null}})", emptyBreakdown});
    // 1e30 is far above the largest qint64, about 9.2e18. The reader has to compare before it
    // converts, since converting a double that does not fit is undefined in C++.
    Party huge = minimal;
    huge.overdueTotal = std::numeric_limits<qint64>::max();
    huge.overduePayableTotal = std::numeric_limits<qint64>::min();
    cases.push_back({"amounts beyond 64 bits stop at the limits",
                     R"({"overdue_total": 1e30, "overdue_payable_total": -1e30})", huge});
    // This is 2^53 + 1, the first whole number a double cannot hold. Read through a double it
    // would come out as 9007199254740992, so integers need a path of their own.
    Party exact = minimal;
    exact.creditLimit = 9007199254740993;
    cases.push_back({"large integers stay exact", R"({"credit_limit": 9007199254740993})", exact});
    // Unlike the type, which falls back to unknown, the person kind is plain text and an
    // unexpected word survives.
    Party unknownKind = minimal;
    unknownKind.personKind = QStringLiteral("martian");
    cases.push_back(
        {"person kind is kept unchanged", R"({"person_kind": "martian"})", unknownKind});

    for (const Case& c : cases)
        EXPECT_EQ(partyWith(c.extra), c.expected) << c.name;
}

TEST(PartyJson, TypesMatchTheirWireValueExactly)
{
    // Matching is by exact text, with no trimming and no folding of case: "Customer" and " both"
    // read as unknown. An unfamiliar text is no error, so a new kind on the server does not stop
    // the party from being read.
    const struct
    {
        const char* wire;
        PartyType type;
    } cases[] = {
        {"customer", PartyType::customer}, {"supplier", PartyType::supplier},
        {"both", PartyType::both},         {"unknown", PartyType::unknown},
        {"vendor", PartyType::unknown},    {"Customer", PartyType::unknown},
        {" both", PartyType::unknown},     {"", PartyType::unknown},
    };
    for (const auto& c : cases) {
        Json json = fullPartyJson();
        json["type"] = c.wire;
        EXPECT_EQ(Party::fromJson(json).type, c.type) << c.wire;
    }
    // The round trip includes unknown, which has a wire text of its own.
    for (PartyType type :
         {PartyType::customer, PartyType::supplier, PartyType::both, PartyType::unknown})
        EXPECT_EQ(fromWire<PartyType>(toWire(type)), type);

    // The stream form carries the name of the enum and so differs from the wire text, which is
    // just "both".
    std::ostringstream text;
    text << PartyType::both << ' ' << PartyBalanceStatus::settled;
    EXPECT_EQ(text.str(), "PartyType.both PartyBalanceStatus.settled");
}

TEST(PartyJson, MissingRequiredKeysAndWrongTypesFail)
{
    struct Case
    {
        const char* key;
        Json value; // discarded: the key is removed
        bool remove;
    };
    // The first four rows remove a required key, the others put a wrong value in place of a good
    // one. An id of 41.0 fails although it is whole, while amounts accept fractions. A type of 1
    // fails although an unfamiliar text would pass. Optional keys may be null, but a value of
    // another kind in them is refused: a phone must be text and a limit must be a number.
    const std::vector<Case> cases{
        {"id", nullptr, true},
        {"type", nullptr, true},
        {"name", nullptr, true},
        {"is_active", nullptr, true},
        {"id", nullptr, false},
        {"is_active", nullptr, false},
        {"id", "41", false},
        {"id", 41.0, false},
        {"type", 1, false},
        {"name", 5, false},
        {"is_active", 1, false},
        {"is_active", "true", false},
        {"phone", 9120000000, false},
        {"national_id", Json::array(), false},
        {"credit_limit", "2500", false},
        {"outstanding_balance", true, false},
        {"balance_breakdown", Json::parse(R"({"receivable": "100"})"), false},
    };
    for (const Case& c : cases) {
        Json json = fullPartyJson();
        if (c.remove)
            json.erase(c.key);
        else
            json[c.key] = c.value;
        EXPECT_THROW(Party::fromJson(json), MalformedAnswer)
            << c.key << (c.remove ? " removed" : " = " + c.value.dump());
    }
    // A root that is no object has to fail in the same way, before a key is looked up.
    for (const char* notAnObject : {"[]", "null", "\"party\"", "7"})
        EXPECT_THROW(Party::fromJson(Json::parse(notAnObject)), MalformedAnswer) << notAnObject;
}

TEST(PartyJson, EveryFieldTakesPartInEqualityAndHash)
{
    const Party base = Party::fromJson(fullPartyJson());
    // Each entry changes one field of the full party. Turning the balance from -1200 to 1200
    // catches a hash that drops the sign. The list is kept by hand, so a field added to Party is
    // covered only once it has an entry here.
    const hash_checks::FieldChanges<Party> changes{
        {"id", [](Party& p) { p.id = 42; }},
        {"type", [](Party& p) { p.type = PartyType::supplier; }},
        {"name", [](Party& p) { p.name += u'x'; }},
        {"national id", [](Party& p) { p.nationalId.reset(); }},
        {"economic code", [](Party& p) { p.economicCode = QString(); }},
        {"postal code", [](Party& p) { p.postalCode.reset(); }},
        {"person kind", [](Party& p) { p.personKind = QStringLiteral("individual"); }},
        {"phone", [](Party& p) { p.phone.reset(); }},
        {"address", [](Party& p) { p.address.reset(); }},
        {"active", [](Party& p) { p.isActive = false; }},
        {"credit limit", [](Party& p) { p.creditLimit.reset(); }},
        {"balance", [](Party& p) { p.outstandingBalance = 1200; }},
        {"breakdown receivable", [](Party& p) { p.balanceBreakdown->receivable = 301; }},
        {"breakdown payable", [](Party& p) { p.balanceBreakdown->payable = 1; }},
        {"no breakdown", [](Party& p) { p.balanceBreakdown.reset(); }},
        {"overdue", [](Party& p) { p.overdueTotal = 701; }},
        {"overdue payable", [](Party& p) { p.overduePayableTotal.reset(); }},
    };
    // The two sides are built separately, so the check cannot pass merely because both are the
    // same object.
    hash_checks::expectEqualAndHashAlike(base, Party::fromJson(fullPartyJson()));
    hash_checks::expectEqualAndHashAlike(minimalParty(), minimalParty());
    hash_checks::expectEachChangeTellsApart(base, changes);
}

TEST(PartyJson, AValueInTheNeighbouringFieldHashesApart)
{
    // Takes a pointer to a member, so one helper can put the same value into either of two fields
    // of an otherwise minimal party.
    const auto with = [](auto field, auto value) {
        Party party = minimalParty();
        party.*field = value;
        return party;
    };
    const QString code = QStringLiteral("0012345678");
    const struct
    {
        const char* name;
        Party one;
        Party other;
    } cases[] = {
        {"national id or economic code", with(&Party::nationalId, code),
         with(&Party::economicCode, code)},
        {"phone or address", with(&Party::phone, code), with(&Party::address, code)},
        {"credit limit or balance", with(&Party::creditLimit, qint64(5)),
         with(&Party::outstandingBalance, qint64(5))},
        {"overdue or overdue payable", with(&Party::overdueTotal, qint64(9)),
         with(&Party::overduePayableTotal, qint64(9))},
    };
    // Both parties of a pair hold the same values, only in different places. A hash that merely
    // added or XORed the hashes of the fields would give the same result for both.
    for (const auto& c : cases) {
        EXPECT_NE(c.one, c.other) << c.name;
        // Unequal values may share a hash in general; this holds for the fixed values here and is
        // no rule for others.
        EXPECT_NE(qHash(c.one), qHash(c.other)) << c.name;
    }
}

TEST(PartyBalanceLabelTest, ReadsTheSignOfTheBalance)
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    // Expected texts are in toman, ten rial each. 12345675 rial are 1234567.5 toman and show as
    // 1,234,568, so a half rounds up. One rial shows as 0 toman, yet the status stays debtor,
    // because it comes from the balance and not from the rounded text.
    const struct
    {
        const char* name;
        std::optional<qint64> balance;
        std::optional<PartyBalanceLabel> label;
        QString text; // in toman
    } cases[] = {
        {"no balance", std::nullopt, std::nullopt, {}},
        {"settled", 0, PartyBalanceLabel{PartyBalanceStatus::settled, 0}, QStringLiteral("تسویه")},
        {"debtor", 12345675, PartyBalanceLabel{PartyBalanceStatus::debtor, 12345675},
         QStringLiteral("بدهکار 1,234,568 تومان")},
        {"creditor", -300, PartyBalanceLabel{PartyBalanceStatus::creditor, 300},
         QStringLiteral("بستانکار 30 تومان")},
        {"one rial owed", 1, PartyBalanceLabel{PartyBalanceStatus::debtor, 1},
         QStringLiteral("بدهکار 0 تومان")},
        {"largest debt", kMax, PartyBalanceLabel{PartyBalanceStatus::debtor, kMax}, {}},
        {"largest credit", -kMax, PartyBalanceLabel{PartyBalanceStatus::creditor, kMax}, {}},
        {"most negative balance",
         std::numeric_limits<qint64>::min(),
         PartyBalanceLabel{PartyBalanceStatus::creditor, kMax},
         {}},
    };
    // The smallest qint64 has no positive counterpart, so negating it would overflow. Its label
    // stops at kMax, one less than the true size, and equals the label of -kMax.
    for (const auto& c : cases) {
        const auto label = PartyBalanceLabel::from(c.balance);
        EXPECT_EQ(label, c.label) << c.name;
        // An empty text marks the cases that check the label alone, and without a label there is
        // nothing to format.
        if (label && !c.text.isEmpty()) {
            EXPECT_EQ(label->textFor(kTomanFormatter), c.text) << c.name;
        }
    }
}

TEST(PartyBalanceLabelTest, TheAmountPartFollowsTheDisplayUnit)
{
    // In rial the amount is shown as stored: 1500 gives 1,500, where toman would divide by ten.
    const MoneyFormatter rial{CurrencyUnit::rial};
    const auto debtor = PartyBalanceLabel::from(1500);
    // The label is an optional and is dereferenced next, so the test has to stop here if it is
    // empty.
    ASSERT_TRUE(debtor);
    EXPECT_EQ(debtor->formattedAmountFor(rial), QStringLiteral("1,500 ریال"));
    EXPECT_EQ(debtor->textFor(rial), QStringLiteral("بدهکار 1,500 ریال"));

    // A settled balance has no amount part, so the text is the bare status word with neither a
    // zero nor a unit after it.
    const auto settled = PartyBalanceLabel::from(0);
    ASSERT_TRUE(settled);
    EXPECT_EQ(settled->formattedAmountFor(rial), QString());
    EXPECT_EQ(settled->textFor(rial), QStringLiteral("تسویه"));

    EXPECT_EQ(partyBalanceStatusLabel(PartyBalanceStatus::creditor), QStringLiteral("بستانکار"));
}

} // namespace
} // namespace orvane

/*
 * Checks how a ledger account is described and found by way of its ancestors. A chart is first
 * turned into an index by id; the path, the detail line and the search then use that index to
 * climb from an account to its parents. The charts include broken ones, since the climb has to end
 * even where a parent is missing or the parents form a ring.
 */
#include "accounting/ledger_account_display.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// A null parent marks a top account. The parent id is not checked against anything, so a test can
// point it at an absent account or into a loop.
Account ledger(qint64 id, std::optional<qint64> parent, const char* code, const char* name,
               AccountType type = AccountType::asset)
{
    Account account;
    account.id = id;
    account.parentId = parent;
    account.code = QString::fromUtf8(code);
    account.name = QString::fromUtf8(name);
    account.type = type;
    return account;
}

TEST(LedgerAccountDisplayTest, PathsWalkUpUntilTheTopAGapOrALoop)
{
    // Accounts 1 to 4 form a plain chain and account 5 names a parent, 99, that is not in the
    // chart. The parents of 6, 7 and 8 run in a ring, and 10 and 11 are each other's parent.
    const std::vector<Account> chart = {
        ledger(1, {}, "1", "دارایی‌ها"),
        ledger(2, 1, "11", "جاری"),
        ledger(3, 2, "1101", "صندوق"),
        ledger(4, 3, "110101", "صندوق فروشگاه"),
        ledger(5, 99, "9", "یتیم"),
        ledger(6, 8, "61", "الف"),
        ledger(7, 6, "62", "ب"),
        ledger(8, 7, "63", "ج"),
        ledger(10, 11, "A", "یکم"),
        ledger(11, 10, "B", "دوم"),
    };
    const LedgerAccountIndex index = ledgerAccountIndex(chart);
    struct Case
    {
        qint64 id;
        std::optional<QString> path;
    };
    // A path leaves out the account's own name. A top account and one whose parent is missing both
    // have no path, which is distinct from an empty text. From 6 the climb meets 8, then 7, whose
    // parent is 6 again, so it ends there.
    const Case cases[] = {
        {4, QStringLiteral("دارایی‌ها ‹ جاری ‹ صندوق")},
        {1, std::nullopt},
        {5, std::nullopt},
        // A three-account loop names the other two, nearest last, and stops.
        {6, QStringLiteral("ب ‹ ج")},
        {10, QStringLiteral("دوم")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(ledgerAccountPath(index[c.id], index), c.path);
    }

    // A missing ancestor ends the path above the accounts found.
    LedgerAccountIndex gap = index;
    gap.remove(1);
    EXPECT_EQ(ledgerAccountPath(index[4], gap), QStringLiteral("جاری ‹ صندوق"));

    // The code isolated, so it reads left to right beside the Persian words.
    EXPECT_EQ(
        ledgerAccountDetail(index[4], index),
        QStringLiteral(
            "\u2066110101\u2069 · دارایی · دارایی‌ها ‹ جاری ‹ صندوق"));
    // Without a path the second separator is left out too, so the line ends with the type.
    EXPECT_EQ(ledgerAccountDetail(index[1], index), QStringLiteral("\u20661\u2069 · دارایی"));
}

TEST(LedgerAccountDisplayTest, ALaterAccountWithTheSameIdReplacesTheEarlier)
{
    const LedgerAccountIndex index =
        ledgerAccountIndex({ledger(1, {}, "1", "قدیم"), ledger(1, {}, "1", "جدید")});
    // The index keeps one account per id, so the earlier one is gone and not merely hidden.
    EXPECT_EQ(index.size(), 1);
    EXPECT_EQ(index[1].name, QStringLiteral("جدید"));
}

TEST(LedgerAccountDisplayTest, SearchMatchesNameCodeTypeAndAncestorsExactly)
{
    const std::vector<Account> chart = {
        ledger(1, {}, "1", "دارایی‌ها"),
        ledger(2, 1, "1101", "Bank Mellat"),
        ledger(3, {}, "4", "فروش", AccountType::revenue),
        ledger(4, 3, "4101", "فروش کالا", AccountType::revenue),
    };
    const LedgerAccountIndex index = ledgerAccountIndex(chart);
    struct Case
    {
        const char* query;
        std::vector<qint64> ids;
    };
    // Blanks around the query are dropped, and a query of blanks alone matches the whole chart.
    // The word for revenue appears in no account name, so those matches come from the type. The
    // query with a separator shows that code and type are searched as one joined text.
    const Case cases[] = {
        {"", {1, 2, 3, 4}},
        {"   ", {1, 2, 3, 4}},
        {" فروش ", {3, 4}},
        {"1101", {2}},
        // The code as typed, though it is shown isolated.
        {"1101 · دارایی", {2}},
        {"درآمد", {3, 4}},
        // An ancestor's name finds its children.
        {"دارایی‌ها", {1, 2}},
        // No case folding, no digit conversion.
        {"bank", {}},
        {"۱۱۰۱", {}},
        {"هیچ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        std::vector<qint64> ids;
        // The chart supplies the accounts and their order, the index their ancestors. The ids are
        // compared in order, so a filter that rearranged the chart would fail.
        for (const Account& account :
             filterLedgerAccounts(chart, index, QString::fromUtf8(c.query)))
            ids.push_back(account.id);
        EXPECT_EQ(ids, c.ids);
    }
}

} // namespace
} // namespace orvane

// The totals a journal form checks before posting, typed in either unit and in any digits.

#include "accounting/journal_entry_draft.h"
#include "formatting/money_format.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// Totals are in rial whichever unit is typed: "1,000" in toman gives 10000, and the same text in
// rial gives 1000.
TEST(JournalTotalsTest, TheBalanceCheck)
{
    const struct
    {
        const char* name;
        CurrencyUnit unit;
        std::vector<JournalLineTexts> lines;
        qint64 debit, credit;
        // Equal sums are not enough. With no lines, or with two empty ones, both sides are 0 and
        // the entry still does not count as balanced.
        bool balanced;
    } cases[] = {
        {"no lines", CurrencyUnit::toman, {}, 0, 0, false},
        {"two empty lines", CurrencyUnit::toman, {{}, {}}, 0, 0, false},
        {"a single line cannot balance", CurrencyUnit::rial, {{"500", ""}}, 500, 0, false},
        {"one side per line, in toman",
         CurrencyUnit::toman,
         {{"1,000", ""}, {"", "1000"}},
         10000,
         10000,
         true},
        {"the same in rial", CurrencyUnit::rial, {{"1,000", ""}, {"", "1000"}}, 1000, 1000, true},
        {"Persian digits and their separator",
         CurrencyUnit::rial,
         {{QStringLiteral("۱۲٬۵۰۰"), ""}, {"", "12500"}},
         12500,
         12500,
         true},
        {"three lines",
         CurrencyUnit::rial,
         {{"300", ""}, {"", "100"}, {"", "200"}},
         300,
         300,
         true},
        {"off by one", CurrencyUnit::rial, {{"300", ""}, {"", "299"}}, 300, 299, false},
        {"text that is no number counts as nothing",
         CurrencyUnit::rial,
         {{"12a", ""}, {"", "-"}},
         0,
         0,
         false},
    };
    for (const auto& c : cases) {
        // Text is read as a whole or not at all, so "12a" adds 0 and not 12. Grouping marks are
        // accepted, and Persian digits count the same as Latin ones.
        const JournalTotals totals = journalTotalsOf(c.lines, MoneyFormatter(c.unit));
        EXPECT_EQ(totals.debit, c.debit) << c.name;
        EXPECT_EQ(totals.credit, c.credit) << c.name;
        // The difference has a sign, debit less credit: 300 against 299 gives 1, and a larger
        // credit would give a negative number.
        EXPECT_EQ(totals.difference(), c.debit - c.credit) << c.name;
        EXPECT_EQ(totals.balanced(), c.balanced) << c.name;
    }
}

} // namespace
} // namespace orvane

/*
 * Adds up the typed debit and credit texts of a draft entry, giving the totals its balance is
 * judged by.
 */
#include "accounting/journal_entry_draft.h"

#include "formatting/money_format.h"

namespace orvane {

qint64 journalAmountOf(const QString& text, const MoneyFormatter& money)
{
    // Text that does not parse counts as nothing, so totals can be worked out while lines are half
    // typed.
    return money.parseInput(text).value_or(0);
}

JournalTotals journalTotalsOf(const std::vector<JournalLineTexts>& lines,
                              const MoneyFormatter& money)
{
    JournalTotals totals;
    for (const JournalLineTexts& line : lines) {
        totals.debit += journalAmountOf(line.debit, money);
        totals.credit += journalAmountOf(line.credit, money);
    }
    return totals;
}

} // namespace orvane

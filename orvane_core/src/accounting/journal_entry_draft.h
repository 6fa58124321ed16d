#pragma once

#include <QString>

#include <vector>

namespace orvane {

class MoneyFormatter;

// The two amount texts of one line being typed, in the display unit.
struct JournalLineTexts
{
    QString debit;
    QString credit;
};

struct JournalTotals
{
    qint64 debit = 0; // rials
    qint64 credit = 0;

    qint64 difference() const { return debit - credit; }
    // Only an entry that moves something and whose two sides agree may be posted.
    bool balanced() const { return debit > 0 && debit == credit; }
};

// The rials a typed amount stands for: digits of any script, commas and blanks allowed; 0 when
// the text is not a whole number.
qint64 journalAmountOf(const QString& text, const MoneyFormatter& money);

JournalTotals journalTotalsOf(const std::vector<JournalLineTexts>& lines,
                              const MoneyFormatter& money);

} // namespace orvane

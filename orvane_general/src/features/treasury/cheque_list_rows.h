#pragma once

// The cheque list's tiles, painted: a round avatar with the direction's arrow, the party (or the
// cheque number), the number and bank, the direction and status pills, and at the end the
// amount, the due date and, in the due-soon form, how near the due date is. On expanded windows
// the main list shows a row of aligned columns instead: the party, the number, the bank, the two
// pills, the due date and the amount. Only the rows in view are painted.

#include "formatting/money_format.h"
#include "treasury/models/cheque.h"
#include "widgets/records_row_delegate.h"

#include <QDateTime>

#include <functional>

namespace orvane {

class ChequeTileDelegate : public RecordsRowDelegate<Cheque>
{
public:
    static constexpr int kRowHeight = 96;

    // The row's texts besides kSubtitleRole, for tests and screen readers.
    static constexpr int kTitleRole = kFirstOwnRole;
    static constexpr int kRelativeDueRole = kFirstOwnRole + 1;

    // "cheque-tile-<id>", or "cheque-due-soon-tile-<id>" in the due-soon form; the relative due
    // label's key "cheque-relative-due-<id>" among the part keys there.
    static Model* makeModel(bool dueSoon, std::function<QDateTime()> now, QObject* parent);
    // The party's name, or "چک شماره " and the number without a party.
    static QString titleOf(const Cheque& cheque);

    void setMoneyFormatter(MoneyFormatter money) { m_money = money; }

    // The delegate that paints the rows of `rows`.
    static ChequeTileDelegate* make(const Model& rows, bool dueSoon, std::function<QDateTime()> now,
                                    QObject* parent = nullptr);

protected:
    using RecordsRowDelegate::RecordsRowDelegate;

    MoneyFormatter m_money;
};

} // namespace orvane

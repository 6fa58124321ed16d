#pragma once

// The statement's rows, painted: a card per row with the date and the entry number, the menu
// button of a receipt or payment and the chevron of a row that opens its document, the
// description on one line, and the debit, credit and running balance beneath. On expanded windows
// a row of aligned columns instead: date, number, description, debit, credit, balance and the
// buttons. Only the rows in view are painted, and each row is measured once.

#include "parties/models/party_statement.h"
#include "widgets/records_row_delegate.h"

#include "formatting/money_format.h"

#include <functional>

namespace orvane {

using PartyStatementRowsModel = PagedRowsModel<PartyStatementRow>;

class PartyStatementRowDelegate : public RecordsRowDelegate<PartyStatementRow>
{
public:
    // "مانده: …", in the running balance's colour.
    static constexpr int kRunningRole = kFirstOwnRole;
    // kRouteRole is empty for a row that opens nothing.

    // The menu button (kMenuButton) is drawn only on a receipt's or payment's row.

    // The row's keys: "party-statement-row-<index>", and its parts' (PagedListView::kPartKeysRole).
    // `money` gives the unit the rows' amounts are read in.
    static PartyStatementRowsModel* makeModel(std::function<MoneyFormatter()> money,
                                              QObject* parent);
    static QString runningText(const PartyStatementRow& row, const MoneyFormatter& money);

    // The delegate that paints the rows of `rows`.
    static PartyStatementRowDelegate* make(const PartyStatementRowsModel& rows,
                                           QObject* parent = nullptr);

protected:
    using RecordsRowDelegate::RecordsRowDelegate;
};

} // namespace orvane

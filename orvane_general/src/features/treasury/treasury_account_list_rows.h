#pragma once

// The treasury account list's rows, painted: a card per account with its type's round avatar, the
// name, the type and inactive pills, the bank line and the IBAN, and the edit and transaction
// buttons at the end. On expanded windows a row of aligned columns instead: the name (and the
// inactive pill), the type, the bank line, the IBAN and the two buttons. Only the rows in view are
// painted.

#include "treasury/models/treasury_account.h"
#include "widgets/kit/record_key.h"
#include "widgets/records_row_delegate.h"

namespace orvane {

class TreasuryAccountRowDelegate : public RecordsRowDelegate<TreasuryAccount>
{
public:
    // The row's texts as shown, for tests and screen readers; nothing where the row has no such
    // line.
    static constexpr int kBankLineRole = kFirstOwnRole;
    static constexpr int kIbanRole = kFirstOwnRole + 1;

    // Not offered on an inactive account: it is drawn faded and does nothing.
    static inline const QString kTransactionButton = QStringLiteral("transaction");

    static constexpr RecordKey rowKey{"treasury-account-tile-%1"};
    static constexpr RecordKey editKey{"treasury-account-tile-edit-button-%1"};
    static constexpr RecordKey transactionKey{"treasury-account-tile-transaction-button-%1"};
    static constexpr RecordKey bankLineKey{"treasury-account-bank-line-%1"};
    static constexpr RecordKey ibanKey{"treasury-account-iban-%1"};
    // The bank name and account number that are present and not empty, joined by " · ".
    static QString bankLine(const TreasuryAccount& account);
    // The rows keyed by rowKey(), with the keys of their parts (PagedListView::kPartKeysRole):
    // the two buttons, and the bank line and IBAN where the row shows them.
    static Model* makeModel(QObject* parent);

    // The delegate that paints the rows of `rows`.
    static TreasuryAccountRowDelegate* make(const Model& rows, QObject* parent = nullptr);

protected:
    using RecordsRowDelegate::RecordsRowDelegate;
};

} // namespace orvane

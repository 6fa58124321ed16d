#pragma once

// The party list's rows, painted: a card per party with its type's round avatar, the name and
// beneath it the type, the phone and the inactive pill, the balance, the edit and delete buttons
// and a chevron. On expanded windows a row of aligned columns instead: the name (and the inactive
// pill), the type, the phone, the balance and the two buttons. Only the rows in view are painted.

#include "parties/models/party.h"
#include "widgets/records_row_delegate.h"

namespace orvane {

class PartyRowDelegate : public RecordsRowDelegate<Party>
{
public:
    // The row's texts besides kSubtitleRole, for tests and screen readers.
    static constexpr int kBalanceRole = kFirstOwnRole;

    // The type's icon: the row's avatar, or the outlined one of the party's own page.
    static QString typeIcon(PartyType type, bool outlined = false);
    // The row's keys: "party-row-<id>", and its parts' (PagedListView::kPartKeysRole).
    static Model* makeModel(QObject* parent);

    // The delegate that paints the rows of `rows`.
    static PartyRowDelegate* make(const Model& rows, QObject* parent = nullptr);

protected:
    using RecordsRowDelegate::RecordsRowDelegate;
};

} // namespace orvane

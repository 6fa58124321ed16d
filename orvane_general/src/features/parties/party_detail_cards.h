#pragma once

// The two cards at the head of a party's page: its balance (type, name, the inactive chip, the
// outstanding balance, the overdue amounts and, for a party that is both, what each side owes)
// and its contact details. Both only read the party they are given.

#include "parties/models/party.h"
#include "widgets/soft_card.h"

#include <vector>

namespace orvane {

struct PartyContactRow
{
    QString label;
    QString value;
    // Numbers and codes read left to right whatever the page's direction.
    bool leftToRight = false;

    friend bool operator==(const PartyContactRow&, const PartyContactRow&) = default;
};

// Phone, national id, economic code and address, in that order, each only when it is not blank;
// values as stored. The postal code is not shown.
std::vector<PartyContactRow> partyContactRows(const Party& party);

class PartyBalanceHeader : public SoftCard
{
    Q_OBJECT

public:
    explicit PartyBalanceHeader(const Party& party, QWidget* parent = nullptr);
};

class PartyContactCard : public SoftCard
{
    Q_OBJECT

public:
    static inline const QString kEmptyText = QStringLiteral("اطلاعات تماسی ثبت نشده است.");

    explicit PartyContactCard(const Party& party, QWidget* parent = nullptr);
};

} // namespace orvane

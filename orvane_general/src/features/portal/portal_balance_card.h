#pragma once

// The balance of one of the customer's accounts: the amount in the account business's unit and
// which way it runs.

#include "formatting/currency_unit.h"
#include "portal/portal_models.h"
#include "widgets/soft_card.h"

#include <QColor>

namespace orvane {

// The direction's words on the customer's pages, and their colour.
QString portalDirectionText(PortalBalanceDirection direction);
QColor portalDirectionColor(PortalBalanceDirection direction);

class PortalBalanceCard : public SoftCard
{
    Q_OBJECT

public:
    static inline const QString kAmountKey = QStringLiteral("portal-balance-amount");
    static inline const QString kDirectionKey = QStringLiteral("portal-balance-direction");

    PortalBalanceCard(PortalBalance balance, CurrencyUnit unit, QWidget* parent = nullptr);
};

} // namespace orvane

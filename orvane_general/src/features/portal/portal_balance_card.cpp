/*
 * Words and colours the direction of a customer's balance, and builds the card that shows it under
 * the amount. The two direction functions are shared with the account rows, so the list and the
 * card agree.
 */
#include "features/portal/portal_balance_card.h"

#include "formatting/money_format.h"
#include "widgets/home_card_parts.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/signal_colors.h"
#include "widgets/theme_application.h"

#include <QGuiApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace orvane {

QString portalDirectionText(PortalBalanceDirection direction)
{
    // Has no default, so a compiler that checks enum switches can point out a new direction.
    // Settled leaves the switch and takes the text at the end.
    switch (direction) {
    case PortalBalanceDirection::partyOwes:
        return QStringLiteral("شما بدهکارید");
    case PortalBalanceDirection::businessOwes:
        return QStringLiteral("شما بستانکارید");
    case PortalBalanceDirection::settled:
        break;
    }
    return QStringLiteral("حساب تسویه است");
}

// Seen from the customer's side: owing the business is the error colour, being owed is the success
// colour, settled is muted.
QColor portalDirectionColor(PortalBalanceDirection direction)
{
    switch (direction) {
    case PortalBalanceDirection::partyOwes:
        return currentOrvaneTheme().scheme.error;
    case PortalBalanceDirection::businessOwes:
        return successColor();
    case PortalBalanceDirection::settled:
        break;
    }
    return mutedColor();
}

PortalBalanceCard::PortalBalanceCard(PortalBalance balance, CurrencyUnit unit, QWidget* parent)
    : SoftCard(nullptr, parent)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* body = new QWidget;
    QVBoxLayout* column = bareColumn(body, 8);
    column->addWidget(homeText(QStringLiteral("مانده‌ی حساب"), TextRole::bodyMedium,
                               mutedColor(), false, body));
    // Settled reads zero whatever the net says.
    const QString amountText = balance.direction == PortalBalanceDirection::settled
                                   ? QStringLiteral("۰")
                                   : MoneyFormatter(unit).formatWithUnit(balance.absolute());
    auto* amount = new QLabel(amountText, body);
    amount->setObjectName(kAmountKey);
    // A lone digit has no direction of its own: Qt would set it at the left edge.
    amount->setAlignment(
        Qt::AlignAbsolute | Qt::AlignVCenter |
        (QGuiApplication::layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    // A copy, so the heavier weight stays with this label.
    QFont heavy = theme.font(TextRole::headlineMedium);
    heavy.setWeight(QFont::Black);
    amount->setFont(heavy);
    column->addWidget(amount);
    auto* direction = homeText(portalDirectionText(balance.direction), TextRole::titleSmall,
                               portalDirectionColor(balance.direction), true, body);
    direction->setObjectName(kDirectionKey);
    column->addWidget(direction);
    setPadding(QMargins(20, 20, 20, 20));
    // The body was made without a parent and is handed to the card once it is complete.
    setChild(body);
}

} // namespace orvane

#pragma once

// The seller's side of a business connection with one party, at the end of its portal card:
// whether the customer's business is connected, and the button that offers, withdraws or ends
// the connection. Hidden unless the party's connection is known (first load, the reload after an
// action, a failed load).

#include "connected_business/connected_business_models.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QLabel;
class QPushButton;

namespace orvane {

class PartyConnectionController;

class PartyConnectionBlock : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kHiddenKey = QStringLiteral("party-connection-hidden");
    static inline const QString kBlockKey = QStringLiteral("party-connection-block");
    static inline const QString kTitleKey = QStringLiteral("party-connection-title");
    static inline const QString kBodyKey = QStringLiteral("party-connection-body");
    static inline const QString kOfferKey = QStringLiteral("party-connection-offer");
    static inline const QString kEndKey = QStringLiteral("party-connection-end");
    static inline const QString kEndDialogKey = QStringLiteral("party-connection-end-dialog");
    static inline const QString kEndConfirmKey = QStringLiteral("party-connection-end-confirm");

    PartyConnectionBlock(ProviderContainer& container, qint64 partyId, QWidget* parent = nullptr);

    // The block's title and body for a connection, as it shows them.
    static QString titleFor(const PartyConnection& connection);
    static QString bodyFor(const PartyConnection& connection);

private:
    void render();
    void refreshBusy();
    QCoro::Task<> offer();
    QCoro::Task<> end();
    void showMessage(const std::optional<QString>& message);

    ProviderContainer& m_container;
    qint64 m_partyId;
    PartyConnectionController* m_controller = nullptr;
    Subscription m_subscription;
    AsyncValue<PartyConnection> m_value;
    QWidget* m_hidden = nullptr;
    QWidget* m_block = nullptr;
    QPushButton* m_button = nullptr;
};

} // namespace orvane

#pragma once

// The home card of remote card payments whose outcome the server did not settle: each with its
// invoice and the two ways of putting it to rest. Shows nothing while there are none.

#include "features/treasury/unresolved_payment_frame.h"
#include "platform/providers/providers.h"

#include <QWidget>

namespace orvane {

class PosRemoteUnresolvedCard : public UnresolvedPaymentFrame
{
    Q_OBJECT

public:
    static inline const QString kKey = QStringLiteral("pos-remote-unresolved-card");
    static QString recordedKey(const QString& id)
    {
        return QStringLiteral("pos-remote-recorded-") + id;
    }
    static QString notChargedKey(const QString& id)
    {
        return QStringLiteral("pos-remote-notcharged-") + id;
    }
    static QString openKey(const QString& id) { return QStringLiteral("pos-remote-open-") + id; }

    explicit PosRemoteUnresolvedCard(ProviderContainer& container, QWidget* parent = nullptr);

private:
    void render() override;

    ProviderContainer& m_container;
    Subscription m_subscription;
};

} // namespace orvane

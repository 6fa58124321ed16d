#pragma once

// The home card of remote card payments whose outcome the server did not settle: each with its
// invoice and the two ways of putting it to rest. Shows nothing while there are none.

#include "platform/providers/providers.h"

#include <QWidget>

class QVBoxLayout;

namespace orvane {

class PosRemoteUnresolvedCard : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kKey = QStringLiteral("pos-remote-unresolved-card");
    static QString recordedKey(const QString& id) { return QStringLiteral("pos-remote-recorded-") + id; }
    static QString notChargedKey(const QString& id)
    {
        return QStringLiteral("pos-remote-notcharged-") + id;
    }
    static QString openKey(const QString& id) { return QStringLiteral("pos-remote-open-") + id; }

    explicit PosRemoteUnresolvedCard(ProviderContainer& container, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();

    ProviderContainer& m_container;
    Subscription m_subscription;
    QVBoxLayout* m_layout;
    QWidget* m_card = nullptr;
};

// Puts a request to rest without asking; whatever the answer, the list is read again.
QCoro::Task<> dismissPosRemoteRequest(ProviderContainer& container, QString id, QString resolution);

} // namespace orvane

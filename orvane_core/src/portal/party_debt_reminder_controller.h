#pragma once

// The debt reminder of one party: one send at a time, through the portal's invitation, and every
// way it ends comes back as an outcome with the text the user reads, so the button's sending
// flag always goes off.

#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

namespace orvane {

struct PartyDebtReminderOutcome
{
    enum class Kind {
        // The server sent the message.
        sent,
        // The server answered but the message did not go (its status says why), or the request
        // failed.
        notSent,
        // A send was already running; nothing was asked of the server.
        ignored,
    };
    Kind kind = Kind::ignored;
    QString message;
};

class PartyDebtReminderController : public QObject
{
    Q_OBJECT

public:
    PartyDebtReminderController(ProviderContainer& container, qint64 partyId,
                                QObject* parent = nullptr);

    bool sending() const { return m_sending; }
    qint64 partyId() const { return m_partyId; }

    // Never throws. Once the server has answered, the party's portal is read again so that its
    // card shows the new send status.
    QCoro::Task<PartyDebtReminderOutcome> send();

signals:
    void sendingChanged(bool sending);

private:
    void setSending(bool sending);

    ProviderContainer& m_container;
    qint64 m_partyId;
    bool m_sending = false;
};

// The reminder of party `partyId` on the scope's portal client, owned by `parent`.
PartyDebtReminderController* makePartyDebtReminderController(ProviderContainer& container,
                                                             qint64 partyId, QObject* parent);

} // namespace orvane

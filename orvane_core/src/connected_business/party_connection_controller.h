#pragma once

// The seller's connection block on a party: offer a connection, withdraw an offer or end a
// connection, one at a time. Each ends in the text the user reads (or none), so the busy flag
// always goes off; after a success partyConnectionProvider of the party is read again.

#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace orvane {

struct PartyConnectionActionOutcome
{
    // False when another action was running and nothing was asked of the server.
    bool ran = false;
    std::optional<QString> message; // for the snack bar
};

class PartyConnectionController : public QObject
{
    Q_OBJECT

public:
    PartyConnectionController(ProviderContainer& container, qint64 partyId,
                              QObject* parent = nullptr);

    bool busy() const { return m_busy; }

    // Neither throws.
    QCoro::Task<PartyConnectionActionOutcome> offer();
    // Withdraws a pending offer or ends a live connection; the server tells which.
    QCoro::Task<PartyConnectionActionOutcome> end();

signals:
    void busyChanged(bool busy);

private:
    QCoro::Task<PartyConnectionActionOutcome> run(bool offering);
    void setBusy(bool busy);

    ProviderContainer& m_container;
    qint64 m_partyId;
    bool m_busy = false;
};

PartyConnectionController* makePartyConnectionController(ProviderContainer& container,
                                                         qint64 partyId, QObject* parent);

} // namespace orvane

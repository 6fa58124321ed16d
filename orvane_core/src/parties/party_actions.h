#pragma once

#include "parties/party_repository.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>

namespace orvane {

// The one place through which screens change a party, and which refreshes what the change makes
// stale. Each call awaits the server first; a failure reaches the caller unchanged and nothing is
// refreshed.
class PartyActions
{
public:
    explicit PartyActions(Ref ref) : m_ref(std::move(ref)) {}

    // Creates without an id, updates that party with one.
    QCoro::Task<PartySaveResult> save(PartyDraft draft, std::optional<qint64> id = std::nullopt);
    QCoro::Task<Party> setActive(qint64 id, bool active);
    // Reloads the party list only.
    QCoro::Task<> deleteParty(qint64 id);
    QCoro::Task<> eraseTreasuryTransaction(qint64 partyId, qint64 transactionId);

    // After any change of a party or of money moved with it: the dashboard figures (the party
    // list among them), the party's detail and every party statement.
    void refresh(qint64 partyId);

private:
    static void refreshWith(Ref& ref, qint64 partyId);

    Ref m_ref;
};

} // namespace orvane

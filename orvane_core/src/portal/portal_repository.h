#pragma once

#include "api/hub_api_client.h"
#include "portal/portal_exception.h"
#include "portal/portal_models.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

namespace orvane {

// The customer portal on the general API. Stateless: a failed request becomes a
// PortalException; an answer that does not parse passes as MalformedAnswer.
class PortalRepository
{
public:
    explicit PortalRepository(std::shared_ptr<HubApiClient> client);

    // The signed-in user's accounts at other businesses, in the server's order.
    QCoro::Task<std::vector<PortalAccountSummary>> listAccounts() const;

    // The portal of one of the business's parties.
    QCoro::Task<PartyPortal> getPortal(qint64 partyId) const;
    // Asks the server to send the party its link; the server picks Bale or SMS and writes the
    // message, naming the shop. The answer is the portal after the attempt.
    QCoro::Task<PartyPortal> invite(qint64 partyId, QString shopName) const;

    // Makes the party's link (after a revoke, a new one); the shop name goes into its messages.
    QCoro::Task<PartyPortal> enable(qint64 partyId, QString shopName) const;
    // The party's current link stops working.
    QCoro::Task<> revoke(qint64 partyId) const;
    // Has the server queue one message per party, in the order given; a dry run only counts
    // who would get one and what it would cost.
    QCoro::Task<BulkInviteSummary> bulkInvite(std::vector<qint64> partyIds, bool dryRun,
                                              QString shopName) const;
    // One of the signed-in user's accounts; without `days` the server's own statement window.
    QCoro::Task<PortalAccountDetail> getAccount(QString id, std::optional<int> days) const;
    // The user's answer on the account's balance: "confirmed", or "disputed" with a note.
    QCoro::Task<> confirm(QString id, QString status, std::optional<QString> note) const;

private:
    std::shared_ptr<HubApiClient> m_client;
};

} // namespace orvane

#pragma once

#include "api/hub_api_client.h"
#include "connected_business/connected_business_exception.h"
#include "connected_business/connected_business_models.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

namespace orvane {

// Connections with other businesses and the invoices they deliver, on the general API.
// Stateless: a failed request becomes a ConnectedBusinessException; an answer that does not
// parse passes as MalformedAnswer.
class ConnectedBusinessRepository
{
public:
    explicit ConnectedBusinessRepository(std::shared_ptr<HubApiClient> client);

    // Offers and connections of sellers, in the server's order.
    QCoro::Task<std::vector<IncomingConnection>> listIncoming() const;
    // The received invoices waiting for review, with the server's pending count.
    QCoro::Task<ReceivedInvoiceList> listReceived() const;

    // The seller's side: the connection with one of its parties, an offer to connect, and the
    // withdrawal of a pending offer or the end of a live connection.
    QCoro::Task<PartyConnection> getConnection(qint64 partyId) const;
    QCoro::Task<PartyConnection> offer(qint64 partyId) const;
    QCoro::Task<> end(qint64 partyId) const;

private:
    std::shared_ptr<HubApiClient> m_client;
};

} // namespace orvane

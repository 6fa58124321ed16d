#pragma once

#include "api/hub_api_client.h"
#include "connected_business/connected_business_exception.h"
#include "connected_business/connected_business_models.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <utility>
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
    // The buyer takes a seller's offer: filed under the given supplier, or under a new one named
    // after the seller when no party is given.
    QCoro::Task<IncomingConnection> accept(QString id, std::optional<qint64> partyId) const;
    QCoro::Task<> decline(QString id) const;
    // The buyer ends an active connection.
    QCoro::Task<> endIncoming(QString id) const;
    QCoro::Task<ReceivedInvoice> getReceived(QString id) const;
    // Line index to product id, sent in the given order; the answer is the id of the draft
    // purchase invoice the server made.
    QCoro::Task<qint64> import(QString id, std::vector<std::pair<qint64, qint64>> lines) const;
    QCoro::Task<> dismiss(QString id) const;

private:
    std::shared_ptr<HubApiClient> m_client;
};

} // namespace orvane

#pragma once

// What the buyer's screens change about connections and received invoices. Each call asks the
// server, then reads again the lists that the change touches; a refusal throws
// ConnectedBusinessException and reads nothing again.

#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace orvane {

// Reads the offers and the pending invoices again.
void refreshConnectedInbox(ProviderContainer& container);

QCoro::Task<> acceptIncomingConnection(ProviderContainer& container, QString id,
                                       std::optional<qint64> partyId);
QCoro::Task<> declineIncomingConnection(ProviderContainer& container, QString id);
QCoro::Task<> endIncomingConnection(ProviderContainer& container, QString id);

// The id of the draft purchase invoice made from the received invoice; the invoice itself is
// read again too.
QCoro::Task<qint64> importReceivedInvoice(ProviderContainer& container, QString id,
                                          std::vector<std::pair<qint64, qint64>> lines);
QCoro::Task<> dismissReceivedInvoice(ProviderContainer& container, QString id);

} // namespace orvane

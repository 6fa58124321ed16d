#pragma once

// Connections with other businesses: the client and the lists the buyer's screens watch.

#include "platform/providers/provider_entries.h"

#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

namespace orvane {

class ConnectedBusinessRepository;
struct IncomingConnection;
struct ReceivedInvoice;
struct ReceivedInvoiceList;
struct PartyConnection;

extern const Provider<std::shared_ptr<ConnectedBusinessRepository>>
    connectedBusinessRepositoryProvider;

// Both load again when the active business changes or the session ends, and are dropped when no
// screen watches them.
extern const FutureProvider<std::vector<IncomingConnection>> incomingConnectionsProvider;
extern const FutureProvider<ReceivedInvoiceList> receivedInvoicesProvider;

// What the inbox badge counts: the server's pending received invoices plus the pending offers.
// Each part counts only while its entry holds a value that is neither reloading nor failed.
qint64 pendingInboxCount(const AsyncValue<ReceivedInvoiceList>& received,
                         const AsyncValue<std::vector<IncomingConnection>>& incoming);

// The seller's connection with one party, by party id; dropped once nothing watches it. The
// connection block invalidates it after an offer or an end.
extern const Family<qint64, FutureProvider<PartyConnection>> partyConnectionProvider;
// One received invoice by its id; read afresh once nothing watches it.
extern const Family<QString, FutureProvider<ReceivedInvoice>> receivedInvoiceProvider;

} // namespace orvane

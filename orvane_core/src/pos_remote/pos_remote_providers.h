#pragma once

// Remote card payments: the client, the paired terminals, the unresolved requests, this
// device's own terminal id and the terminal-side bridge.

#include "platform/providers/provider_entries.h"
#include "pos_remote/pos_remote_flow.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace orvane {

class PosRemoteChannel;
class PosRemoteRepository;
class PosRemoteTerminalIdController;
struct PosPaymentRequest;
struct PosRemoteStatus;
struct PosTerminalList;

// Rebuilt whenever the general API client is.
extern const Provider<std::shared_ptr<PosRemoteRepository>> posRemoteRepositoryProvider;
// Freed when unwatched. Never fail: any failure gives the empty list, so what depends on them
// simply disappears when the server cannot be reached.
extern const FutureProvider<PosTerminalList> posTerminalsProvider;
extern const FutureProvider<std::vector<PosPaymentRequest>> posRemoteUnresolvedProvider;
// At least one terminal is paired, online or not; false while loading.
extern const Provider<bool> posRemoteAvailableProvider;
// This device's own terminal id, from "pos_remote.terminal_id"; only pairing writes it.
extern const NotifierProvider<PosRemoteTerminalIdController> posRemoteTerminalIdProvider;

extern const Provider<std::shared_ptr<const PosRemoteChannel>> posRemoteChannelProvider;
extern const FutureProvider<PosRemoteStatus> posRemoteStatusProvider;

// Builds the card-payment flow of `setup` on this scope's client, terminal channel and clock,
// whatever `setup` names for those; the caller owns the flow.
using PosRemoteFlowFactory = std::function<std::unique_ptr<PosRemoteFlow>(PosRemoteFlow::Setup)>;
extern const Provider<PosRemoteFlowFactory> posRemoteFlowFactoryProvider;

} // namespace orvane

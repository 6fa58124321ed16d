#pragma once

// The card terminal this program may run on: whether it is one, terminal mode, and the card
// payments charged on it that still wait to be recorded.

#include "platform/providers/provider_entries.h"

#include <memory>
#include <vector>

namespace orvane {

class PendingPosPaymentStore;
class PosPaymentService;
class PosTerminalSettingsController;
class SepSmartPosChannel;
struct PendingPosPayment;

extern const Provider<std::shared_ptr<const SepSmartPosChannel>> sepSmartPosChannelProvider;

// Whether a SmartPos application is present; kept for the whole run. Readers take anything but
// a true value (loading, an error) as no terminal.
extern const FutureProvider<bool> smartPosAvailableProvider;

extern const NotifierProvider<PosTerminalSettingsController> posTerminalSettingsProvider;
// On a terminal, with terminal mode switched on.
extern const Provider<bool> posTerminalActiveProvider;
// On a terminal, terminal mode off, and the offer not put away.
extern const Provider<bool> posTerminalPromptVisibleProvider;

extern const Provider<std::shared_ptr<PendingPosPaymentStore>> pendingPosPaymentStoreProvider;
extern const Provider<std::shared_ptr<PosPaymentService>> posPaymentServiceProvider;
// The stored payments the terminal no longer knows, in stored order; none unless terminal mode
// is active. Read from the store when built: invalidate it after changing the store.
extern const Provider<std::vector<PendingPosPayment>> unresolvedPosPaymentsProvider;

} // namespace orvane

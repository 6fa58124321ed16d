/*
 * Decides whether card payments can run on this device and supplies the service that makes them.
 * Availability comes from the SmartPos channel and gates everything shown to the user: the active
 * flag, the prompt to enable the terminal and the list of unresolved payments. The payment service
 * and that list share one pending-payment store, so both work on the same records.
 */
#include "pos_terminal/pos_terminal_providers.h"

#include "foundation/foundation_providers.h"
#include "pos_terminal/pending_pos_payment.h"
#include "pos_terminal/pos_payment_service.h"
#include "pos_terminal/pos_terminal_settings.h"
#include "pos_terminal/sep_smart_pos_channel.h"
#include "treasury/treasury_providers.h"

namespace orvane {

namespace {

// Turns the asynchronous answer into a plain bool: without a value, as on a first load, the
// pointer is null and the result is false. The watch is made through the caller's ref, so it is
// the caller's entry that reruns when the answer arrives.
bool smartPosAvailableIn(Ref& ref)
{
    const AsyncValue<bool>& available = ref.watch(smartPosAvailableProvider);
    const bool* value = available.valueOrNull();
    return value && *value;
}

} // namespace

const Provider<std::shared_ptr<const SepSmartPosChannel>> sepSmartPosChannelProvider{
    [](Ref&) -> std::shared_ptr<const SepSmartPosChannel> {
        return std::make_shared<DesktopSmartPosChannel>();
    }};

const FutureProvider<bool> smartPosAvailableProvider{
    [](Ref& ref) { return ref.watch(sepSmartPosChannelProvider)->isAvailable(); }};

const NotifierProvider<PosTerminalSettingsController> posTerminalSettingsProvider;

const Provider<bool> posTerminalActiveProvider{[](Ref& ref) {
    // The && stops at a false left side, so the settings are watched only once a terminal is known
    // to be available.
    return smartPosAvailableIn(ref) && ref.watch(posTerminalSettingsProvider).enabled;
}};

const Provider<bool> posTerminalPromptVisibleProvider{[](Ref& ref) {
    // Off a terminal the settings are not even read.
    if (!smartPosAvailableIn(ref))
        return false;
    const PosTerminalSettings& settings = ref.watch(posTerminalSettingsProvider);
    // The prompt shows only while both flags are false: enabling the terminal hides it, and so
    // does dismissing it.
    return !settings.enabled && !settings.promptDismissed;
}};

const Provider<std::shared_ptr<PendingPosPaymentStore>> pendingPosPaymentStoreProvider{
    [](Ref& ref) {
        // Built on the watched preferences, so replacing those also replaces the store, and with
        // it the payment service.
        return std::make_shared<PendingPosPaymentStore>(ref.watch(sharedPreferencesProvider));
    }};

const Provider<std::shared_ptr<PosPaymentService>> posPaymentServiceProvider{[](Ref& ref) {
    return std::make_shared<PosPaymentService>(
        ref.watch(sepSmartPosChannelProvider), ref.watch(pendingPosPaymentStoreProvider),
        ref.watch(treasuryAccountRepositoryProvider), ref.watch(clockProvider));
}};

// Lists the pending payments still marked unresolved, in the order the store returns them. With
// flags true, false, true, the first and third remain.
const Provider<std::vector<PendingPosPayment>> unresolvedPosPaymentsProvider{[](Ref& ref) {
    std::vector<PendingPosPayment> unresolved;
    // While the terminal is inactive the list is empty even if the store holds unresolved
    // payments; the store is not read at all.
    if (!ref.watch(posTerminalActiveProvider))
        return unresolved;
    for (PendingPosPayment& payment : ref.watch(pendingPosPaymentStoreProvider)->all())
        if (payment.unresolved)
            unresolved.push_back(std::move(payment));
    return unresolved;
}};

} // namespace orvane

/*
 * Creates the letterhead and share-link clients on the general API client and loads the letterhead
 * through the first of them. A change of business or of client triggers a new read.
 */
#include "providers/invoice_profile_providers.h"

#include "providers/api_providers.h"
#include "providers/auth_providers.h"

namespace orvane {

const Provider<std::shared_ptr<InvoiceProfileRepository>> invoiceProfileRepositoryProvider{
    [](Ref& ref) {
        return std::make_shared<InvoiceProfileRepository>(ref.watch(generalApiClientProvider));
    }};

const Provider<std::shared_ptr<InvoiceShareRepository>> invoiceShareRepositoryProvider{
    [](Ref& ref) {
        return std::make_shared<InvoiceShareRepository>(ref.watch(generalApiClientProvider));
    }};

const FutureProvider<InvoiceProfile> invoiceProfileProvider{
    [](Ref& ref) -> QCoro::Task<InvoiceProfile> {
        // Watched only so another business reads its own letterhead.
        ref.watch(authControllerProvider.select(&activeTenantIdOf));
        // Held by the coroutine frame, so the client survives a rebuild while the request runs.
        const auto repository = ref.watch(invoiceProfileRepositoryProvider);
        co_return co_await repository->getProfile();
    },
    AutoDispose::yes};

} // namespace orvane

#pragma once

// The letterhead and share-link clients, and the letterhead of the active business.

#include "invoicing/invoice_profile_repository.h"
#include "invoicing/invoice_share_repository.h"
#include "platform/providers/providers.h"

#include <memory>

namespace orvane {

// Both rebuilt with the general API client.
extern const Provider<std::shared_ptr<InvoiceProfileRepository>> invoiceProfileRepositoryProvider;
extern const Provider<std::shared_ptr<InvoiceShareRepository>> invoiceShareRepositoryProvider;

// The active business's letterhead, read again when the business changes. Freed when nothing
// watches it; the letterhead page invalidates it after saving and after logo changes.
extern const FutureProvider<InvoiceProfile> invoiceProfileProvider;

} // namespace orvane

#pragma once

// The invoice client and the four invoice lists.

#include "invoicing/invoice_list_controller.h"
#include "invoicing/invoice_repository.h"
#include "platform/providers/providers.h"

#include <memory>

namespace orvane {

// Rebuilt around the general client whenever that client is rebuilt.
extern const Provider<std::shared_ptr<InvoiceRepository>> invoiceRepositoryProvider;

// Kept for the whole root scope once created. Invalidating one replaces its controller by a
// fresh one, filters and pages included, which loads page 1.
extern const NotifierProvider<InvoiceListController> invoiceListControllerProvider;
extern const NotifierProvider<SalesReturnListController> salesReturnListControllerProvider;
extern const NotifierProvider<PurchaseReturnListController> purchaseReturnListControllerProvider;
extern const NotifierProvider<PurchaseListController> purchaseListControllerProvider;

} // namespace orvane

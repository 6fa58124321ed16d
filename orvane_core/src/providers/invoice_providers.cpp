/*
 * Makes the invoice client and defines four list entries with the same options but separate
 * controller types, so their filters and pages stay apart.
 */
#include "providers/invoice_providers.h"

#include "providers/api_providers.h"

namespace orvane {

const Provider<std::shared_ptr<InvoiceRepository>> invoiceRepositoryProvider{[](Ref& ref) {
    return std::make_shared<InvoiceRepository>(ref.watch(generalApiClientProvider));
}};

// AutoDispose::no keeps the list when its screen closes, while freshObject discards the old
// controller on a rebuild instead of reusing it.
const NotifierProvider<InvoiceListController> invoiceListControllerProvider{AutoDispose::no,
                                                                            OnRebuild::freshObject};
const NotifierProvider<SalesReturnListController> salesReturnListControllerProvider{
    AutoDispose::no, OnRebuild::freshObject};
const NotifierProvider<PurchaseReturnListController> purchaseReturnListControllerProvider{
    AutoDispose::no, OnRebuild::freshObject};
const NotifierProvider<PurchaseListController> purchaseListControllerProvider{
    AutoDispose::no, OnRebuild::freshObject};

} // namespace orvane

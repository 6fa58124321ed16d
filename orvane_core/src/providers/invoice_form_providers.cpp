#include "providers/invoice_form_providers.h"

namespace orvane {

// A rebuilt member starts a new form with a new key rather than resetting the old controller.
const Family<std::optional<qint64>, NotifierProvider<InvoiceFormController>>
    invoiceFormControllerProvider{AutoDispose::yes, OnRebuild::freshObject};
const Family<std::optional<qint64>, NotifierProvider<SalesReturnFormController>>
    salesReturnFormControllerProvider{AutoDispose::yes, OnRebuild::freshObject};
const Family<std::optional<qint64>, NotifierProvider<PurchaseReturnFormController>>
    purchaseReturnFormControllerProvider{AutoDispose::yes, OnRebuild::freshObject};
const Family<std::optional<qint64>, NotifierProvider<PurchaseFormController>>
    purchaseFormControllerProvider{AutoDispose::yes, OnRebuild::freshObject};

} // namespace orvane

#pragma once

// The invoice form controllers, one entry per invoice type.

#include "invoicing/invoice_form_controller.h"
#include "platform/providers/providers.h"

#include <QtGlobal>

#include <optional>

namespace orvane {

// Keyed by the invoice id, none for a new invoice. A member makes its own controller (and so its
// own idempotency key) and is freed with it when no screen watches it any more; a sales form and
// a purchase form of the same id never share a controller.
extern const Family<std::optional<qint64>, NotifierProvider<InvoiceFormController>>
    invoiceFormControllerProvider;
extern const Family<std::optional<qint64>, NotifierProvider<SalesReturnFormController>>
    salesReturnFormControllerProvider;
extern const Family<std::optional<qint64>, NotifierProvider<PurchaseReturnFormController>>
    purchaseReturnFormControllerProvider;
extern const Family<std::optional<qint64>, NotifierProvider<PurchaseFormController>>
    purchaseFormControllerProvider;

} // namespace orvane

#pragma once

// The form controller behind a part of the invoice form: sales, purchases and the two returns
// each keep their own, keyed by the invoice being edited (none for a new one).

#include "invoicing/models/invoice_enums.h"
#include "platform/providers/providers.h"

#include <functional>
#include <optional>

namespace orvane {

class InvoiceFormController;

InvoiceFormController& invoiceFormOfType(ProviderContainer& container, InvoiceType type,
                                         std::optional<qint64> key);

// Calls `changed` on every change of that form's state.
Subscription listenToInvoiceFormOfType(ProviderContainer& container, InvoiceType type,
                                       std::optional<qint64> key, std::function<void()> changed);

} // namespace orvane

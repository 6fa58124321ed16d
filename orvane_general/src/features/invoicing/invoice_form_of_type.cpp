/*
 * Maps an invoice type to one of four keyed provider families, in one function to reach the form's
 * controller and in the other to listen to its state, so both switches must agree or a caller
 * would edit one form while hearing about another.
 */
#include "features/invoicing/invoice_form_of_type.h"

#include "invoicing/invoice_form_controller.h"
#include "invoicing/invoicing_providers.h"

#include <utility>

namespace orvane {

InvoiceFormController& invoiceFormOfType(ProviderContainer& container, InvoiceType type,
                                         std::optional<qint64> key)
{
    switch (type) {
    case InvoiceType::purchase:
        return container.read(purchaseFormControllerProvider(key).notifier());
    case InvoiceType::purchaseReturn:
        return container.read(purchaseReturnFormControllerProvider(key).notifier());
    case InvoiceType::salesReturn:
        return container.read(salesReturnFormControllerProvider(key).notifier());
    // Sales has no case of its own and lands here with every type not named above.
    default:
        return container.read(invoiceFormControllerProvider(key).notifier());
    }
}

Subscription listenToInvoiceFormOfType(ProviderContainer& container, InvoiceType type,
                                       std::optional<qint64> key, std::function<void()> changed)
{
    // The generic parameters let one callback serve every family; the old and new state are
    // dropped.
    const auto callback = [changed = std::move(changed)](const auto&, const auto&) { changed(); };
    switch (type) {
    case InvoiceType::purchase:
        return container.listen(purchaseFormControllerProvider(key), callback);
    case InvoiceType::purchaseReturn:
        return container.listen(purchaseReturnFormControllerProvider(key), callback);
    case InvoiceType::salesReturn:
        return container.listen(salesReturnFormControllerProvider(key), callback);
    default:
        return container.listen(invoiceFormControllerProvider(key), callback);
    }
}

} // namespace orvane

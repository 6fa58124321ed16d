/*
 * Provides the function that starts a POS payment; it takes the invoice by value and moves it on
 * to startPosPayment.
 */
#include "widgets/pos_payment_entry.h"

#include "features/treasury/pos_remote_payment.h"
#include "invoicing/models/invoice.h"

namespace orvane {

const Provider<PosPaymentStarter> posPaymentStarterProvider{[](Ref&) -> PosPaymentStarter {
    return [](QWidget* context, ProviderContainer& scope, Invoice invoice) {
        return startPosPayment(context, scope, std::move(invoice));
    };
}};

} // namespace orvane

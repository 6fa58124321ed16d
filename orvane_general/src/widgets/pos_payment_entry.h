#pragma once

// The entry through which a screen takes a card payment for an invoice on a paired terminal; the
// composition root fills it with the treasury's payment flow.

#include "platform/providers/provider_entries.h"

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

namespace orvane {

class ProviderContainer;
struct Invoice;

// (the screen asking, its scope, the invoice) -> true only when the payment was made and the
// sheet closed itself; false in every other case.
using PosPaymentStarter =
    std::function<QCoro::Task<bool>(QWidget* context, ProviderContainer& scope, Invoice invoice)>;

extern const Provider<PosPaymentStarter> posPaymentStarterProvider;

} // namespace orvane

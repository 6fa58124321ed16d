#pragma once

// The snack bar that tells an invoicing failure, with a way to the settings when the server's
// message asks for a setting (the default ledger accounts, a purchase or stock account).

#include "invoicing/invoicing_settings_way.h"

#include <QString>

class QWidget;

namespace orvane {

class ProviderContainer;

// Shown on the window of `anchor`; nothing when it has no snack bar host.
void showInvoicingError(QWidget* anchor, ProviderContainer& container, const QString& message);

} // namespace orvane

#pragma once

// What an invoice document is built from: the invoice, the letterhead and how money is shown.

#include "formatting/money_format.h"
#include "invoicing/models/invoice.h"
#include "invoicing/models/invoice_profile.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace orvane {

struct InvoicePrintData
{
    Invoice invoice;
    InvoiceProfile profile;
    MoneyFormatter formatter;
    std::optional<QString> tenantName;
    std::optional<QByteArray> logo;

    // The profile's display name, else the business's name, trimmed; may be empty.
    QString sellerName() const;
};

} // namespace orvane

#pragma once

// The name an invoice's PDF is saved, shared and printed under (without ".pdf").

#include "invoicing/models/invoice.h"

#include <QString>

namespace orvane {

// "invoice-" and the number (the id when there is none), every run of characters other than
// Latin letters, digits, "_" and "-" made one "-". Persian and Arabic digits count as digits.
QString invoicePrintFileBase(const Invoice& invoice);

} // namespace orvane

#pragma once

namespace orvane::standin {

// One business's parties and invoices.
struct InvoicingData
{
};

} // namespace orvane::standin

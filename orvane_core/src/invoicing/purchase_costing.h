#pragma once

// The side-cost picture of a purchase form: freight and the like spread over the goods lines,
// and the landed cost of one unit of each goods line. For display only; VAT never enters it.

#include "invoicing/invoice_form_state.h"
#include "invoicing/invoice_totals.h"

#include <cstdint>
#include <map>
#include <vector>

namespace orvane {

struct SideCostPreview
{
    // The side-cost lines' amount after their line discounts and invoice-discount shares.
    std::int64_t sideCostTotal = 0;
    // Whether that amount is spread over the goods lines.
    bool allocated = false;
    // Landed cost of one unit per goods line, keyed by the line's index in the form.
    std::map<int, std::int64_t> landedUnitCosts{};

    // What every form but a purchase form shows, and a purchase form without side costs.
    static SideCostPreview empty() { return {}; }

    friend bool operator==(const SideCostPreview&, const SideCostPreview&) = default;
};

// The preview of the form's lines; totals must be those computed from the same lines.
// allocateSideCosts is the business's setting: without it, or without goods lines, the side
// costs stay unspread and each goods line's landed cost is its own net per unit.
SideCostPreview previewSideCosts(bool allocateSideCosts, const std::vector<InvoiceFormLine>& lines,
                                 const InvoiceTotals& totals);

} // namespace orvane

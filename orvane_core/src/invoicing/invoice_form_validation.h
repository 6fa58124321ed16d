#pragma once

// The checks an invoice form passes before it may be saved or issued.

#include "invoicing/invoice_form_state.h"
#include "invoicing/models/invoice_enums.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace orvane {

// For each line, whether the lines of its product together pass the line's returnable maximum:
// two lines of one product share what the original still has to return.
std::vector<bool> linesOverReturnable(const std::vector<InvoiceFormLine>& lines);

// The message of the first rule the form breaks, ready to show; nothing when it may be saved.
// The type picks the party wording (supplier for purchases and their returns); invoiceTotal is
// the total the form shows, which the settlement rows must not exceed. Rules in order: party,
// date, at least one line, quantities above 0, return maximums, part payment, settlement rows
// (amounts, complete cheques, Sayad ids, their sum), line discounts, invoice discount, note
// length.
std::optional<QString> validateInvoiceForm(const InvoiceFormState& state, InvoiceType type,
                                           std::int64_t invoiceTotal);

} // namespace orvane

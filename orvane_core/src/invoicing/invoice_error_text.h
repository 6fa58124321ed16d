#pragma once

#include "invoicing/invoicing_exception.h"
#include "platform/http/http_types.h"

#include <QString>

#include <optional>

namespace orvane {

// The first message of the first entry of an error body's `errors`, in its text form, when that
// entry is a non-empty list; only the first entry is looked at. Nothing otherwise.
std::optional<QString> firstFieldErrorText(const Json& body);

// The failure of the share-link and letterhead clients: the first field message, else the body's
// `message` text, else the connection or generic fallback text.
InvoicingException invoicingExceptionPreferringFieldErrors(const HttpFailure& failure);

} // namespace orvane

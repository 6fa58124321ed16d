#pragma once

#include "foundation/invoicing_exception.h"
#include "platform/http/http_types.h"

namespace orvane {

// The failure of the share-link and letterhead clients: the first item of the first field when
// that field is a non-empty list (a value that is no text in its JSON form), else the body's
// `message` text, else the connection or generic fallback text.
InvoicingException invoicingExceptionPreferringFieldErrors(const HttpFailure& failure);

} // namespace orvane

/*
 * Turns a failed HTTP request into an InvoicingException, preferring the first field error, with
 * the answer's status, over the general failure text.
 */
#include "invoicing/invoice_error_text.h"

#include "api/error_body.h"

namespace orvane {

InvoicingException invoicingExceptionPreferringFieldErrors(const HttpFailure& failure)
{
    const ErrorBody body = readErrorBody(failure, BytesErrorBody::ignored);
    if (const Json* field = body.firstFieldItem())
        return InvoicingException(errorTextOf(*field), answerStatusOf(failure));
    return InvoicingException::fromFailure(failure);
}

} // namespace orvane

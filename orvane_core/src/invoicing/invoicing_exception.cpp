/*
 * Turns a failed HTTP request into one displayable text, taken from the error body if possible.
 */
#include "invoicing/invoicing_exception.h"

#include "api/connection_status.h"
#include "api/error_body.h"

namespace orvane {

// Bases are initialised before members, so the text is copied into runtime_error before it is
// moved.
InvoicingException::InvoicingException(QString message)
    : std::runtime_error(message.toStdString()), m_message(std::move(message))
{
}

InvoicingException InvoicingException::fromFailure(const HttpFailure& failure)
{
    if (std::optional<QString> message = readErrorBody(failure, BytesErrorBody::ignored).message)
        return InvoicingException(std::move(*message));
    return InvoicingException(apiFallbackMessage(failure));
}

} // namespace orvane

/*
 * Builds the invoicing error from a failed request, choosing between the server's own message and
 * a fallback text, and keeps the answer's status beside it.
 */
#include "foundation/invoicing_exception.h"

#include "api/connection_status.h"
#include "api/error_body.h"

namespace orvane {

InvoicingException::InvoicingException(QString message, std::optional<int> answerStatus)
    : MessageException(message), m_answerStatus(answerStatus)
{
}

std::optional<int> answerStatusOf(const HttpFailure& failure)
{
    const auto& response = failure.response();
    // The branches need the explicit optional type, as int and nullopt share no common type.
    return response ? std::optional<int>(response->status) : std::nullopt;
}

InvoicingException InvoicingException::fromFailure(const HttpFailure& failure)
{
    if (std::optional<QString> message = readErrorBody(failure, BytesErrorBody::ignored).message)
        return InvoicingException(std::move(*message), answerStatusOf(failure));
    return InvoicingException(apiFallbackMessage(failure), answerStatusOf(failure));
}

} // namespace orvane

/*
 * Turns a failed request into an exception with a text to show, preferring what the error body
 * says over the fallback text.
 */
#include "accounting/accounting_tools_exception.h"

#include "api/connection_status.h"
#include "api/error_body.h"

namespace orvane {

AccountingToolsException AccountingToolsException::fromFailure(const HttpFailure& failure)
{
    if (std::optional<QString> message = firstApiErrorMessage(readErrorBody(failure)))
        return AccountingToolsException(std::move(*message));
    return AccountingToolsException(apiFallbackMessage(failure));
}

} // namespace orvane

/*
 * Turns a failed HTTP call into an exception with a text for the user, preferring a field message
 * to the general one.
 */
#include "tenant/tenant_exception.h"

#include "api/connection_status.h"
#include "api/error_body.h"

namespace orvane {

TenantException::TenantException(QString message, std::optional<QString> code)
    : MessageException(message), m_code(std::move(code))
{
}

TenantException TenantException::fromFailure(const HttpFailure& failure)
{
    const ErrorBody body = readErrorBody(failure);
    // The early return leaves the code empty, so alreadyHasBusiness is false whenever a field
    // message is shown.
    if (std::optional<QString> fieldMessage = body.firstFieldText())
        return TenantException(std::move(*fieldMessage));
    return TenantException(body.message.value_or(genericFallbackText()), body.textCode());
}

} // namespace orvane

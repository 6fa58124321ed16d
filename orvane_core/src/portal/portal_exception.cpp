/*
 * Builds the portal's exception and maps a failed request to one, trying the texts of the error
 * body from the most specific to the generic.
 */
#include "portal/portal_exception.h"

#include "api/connection_status.h"
#include "api/error_body.h"

namespace orvane {

// The base is initialised before m_error, so the code is still intact when the text is built and
// is moved only afterwards.
PortalException::PortalException(QString message, std::optional<QString> error)
    : MessageException(QStringLiteral("PortalException(%1): %2")
                           .arg(error.value_or(QString()), message)
                           .toStdString(),
                       message),
      m_error(std::move(error))
{
}

PortalException portalFailure(const HttpFailure& failure)
{
    const ErrorBody body = readErrorBody(failure);
    if (!body.isObject)
        return PortalException(genericFallbackText());
    // Only the first field counts: an empty list there falls through to `message`.
    if (const Json* field = body.firstFieldItem())
        return PortalException(errorTextOf(*field));
    return PortalException(body.message.value_or(genericFallbackText()), body.textCode());
}

} // namespace orvane

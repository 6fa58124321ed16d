/*
 * Builds an exception with displayable text from a failed HTTP request, taking the message in the
 * error body first and a fallback chosen from the failure second.
 */
#include "dashboard/dashboard_exception.h"

#include "api/connection_status.h"
#include "api/error_body.h"

namespace orvane {

DashboardException::DashboardException(QString message) : MessageException(message) {}

DashboardException DashboardException::fromFailure(const HttpFailure& failure)
{
    if (std::optional<QString> message = readErrorBody(failure).message)
        return DashboardException(std::move(*message));
    return DashboardException(apiFallbackMessage(failure));
}

} // namespace orvane

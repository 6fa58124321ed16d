#include "dashboard/dashboard_exception.h"

#include "api/connection_status.h"
#include "api/error_body.h"

namespace orvane {

DashboardException::DashboardException(QString message)
    : std::runtime_error(message.toStdString()), m_message(std::move(message))
{
}

DashboardException DashboardException::fromFailure(const HttpFailure& failure)
{
    if (std::optional<QString> message = readErrorBody(failure).message)
        return DashboardException(std::move(*message));
    return DashboardException(apiFallbackMessage(failure));
}

} // namespace orvane

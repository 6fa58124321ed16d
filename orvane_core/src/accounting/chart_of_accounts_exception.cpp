/*
 * Turns a failed request of the chart client into an exception with a text to show, from the error
 * body if it has a message, else from the kind of failure.
 */
#include "accounting/chart_of_accounts_exception.h"

#include "api/connection_status.h"
#include "api/error_body.h"

namespace orvane {

ChartOfAccountsException::ChartOfAccountsException(QString message) : MessageException(message) {}

ChartOfAccountsException ChartOfAccountsException::fromFailure(const HttpFailure& failure)
{
    if (std::optional<QString> message = readErrorBody(failure).message)
        return ChartOfAccountsException(std::move(*message));
    return ChartOfAccountsException(apiFallbackMessage(failure));
}

} // namespace orvane

#include "catalog/catalog_exception.h"

#include "api/connection_status.h"
#include "api/error_body.h"

namespace orvane {

CatalogException::CatalogException(QString message)
    : std::runtime_error(message.toStdString()), m_message(std::move(message))
{
}

CatalogException CatalogException::fromFailure(const HttpFailure& failure)
{
    if (std::optional<QString> message = readErrorBody(failure).message)
        return CatalogException(std::move(*message));
    return CatalogException(apiFallbackMessage(failure));
}

} // namespace orvane

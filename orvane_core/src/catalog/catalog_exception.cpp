/*
 * Builds the catalog error from a failed request: the body's own message if it has one, else the
 * fallback text, with the field errors attached in both cases.
 */
#include "catalog/catalog_exception.h"

#include "api/connection_status.h"
#include "api/error_body.h"

namespace orvane {

CatalogException::CatalogException(QString message, FieldErrors fieldErrors)
    : MessageException(message), m_fieldErrors(std::move(fieldErrors))
{
}

CatalogException CatalogException::fromFailure(const HttpFailure& failure)
{
    const ErrorBody body = readErrorBody(failure);
    FieldErrors fields;
    // Field errors come only with an answer.
    if (body.fieldErrors && failure.response() && failure.response()->status == 422) {
        // A field without a first message is skipped; the others keep their order, repeated names
        // included.
        for (const FieldError& field : *body.fieldErrors)
            if (const Json* first = field.first())
                fields.emplace_back(field.field, errorTextOf(*first));
    }
    if (body.message)
        return CatalogException(*body.message, std::move(fields));
    return CatalogException(apiFallbackMessage(failure), std::move(fields));
}

} // namespace orvane

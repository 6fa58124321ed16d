/*
 * Turns a failed request into an exception, trying the most specific text first and returning at
 * the first one found.
 */
#include "accounting/fiscal_year_exception.h"

#include "api/connection_status.h"
#include "api/error_body.h"
#include "api/json_read.h"

namespace orvane {

FiscalYearException::FiscalYearException(QString message, QStringList errors)
    : MessageException(message), m_errors(std::move(errors))
{
}

FiscalYearException FiscalYearException::fromFailure(const HttpFailure& failure)
{
    const ErrorBody body = readErrorBody(failure);
    if (!body.isObject)
        return FiscalYearException(apiFallbackMessage(failure));
    QStringList fieldMessages;
    if (body.fieldErrors) {
        for (const FieldError& field : *body.fieldErrors) {
            for (const Json& item : field.messages) {
                // An item that is not a text is skipped, so it does not cost the other messages.
                if (const auto message = json_read::textIfText(&item))
                    fieldMessages.push_back(*message);
            }
        }
    }
    // Messages A and B give "A", a line break and "B" as the text, and both as the list. When
    // `errors` holds no text, the body's own message still gets its turn.
    if (!fieldMessages.isEmpty())
        return FiscalYearException(fieldMessages.join(u'\n'), fieldMessages);
    return FiscalYearException(body.message.value_or(genericFallbackText()));
}

} // namespace orvane

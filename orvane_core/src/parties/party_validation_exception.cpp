/*
 * Stores field messages beside the general one and finds them by name.
 */
#include "parties/party_validation_exception.h"

namespace orvane {

PartyValidationException::PartyValidationException(QString message, FieldErrors fieldErrors)
    : InvoicingException(std::move(message)), m_fieldErrors(std::move(fieldErrors))
{
}

std::optional<QString> PartyValidationException::fieldError(const QString& field) const
{
    // Names must match exactly; if a field is listed twice, its first entry wins.
    for (const auto& [name, message] : m_fieldErrors) {
        if (name == field)
            return message;
    }
    return std::nullopt;
}

} // namespace orvane

#pragma once

#include "foundation/invoicing_exception.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace orvane {

// A party write the server refused with field errors (status 422 with an `errors` object).
class PartyValidationException : public InvoicingException
{
public:
    // Field name as the server names it, and the first message it gave, in the server's order.
    using FieldErrors = std::vector<std::pair<QString, QString>>;

    PartyValidationException(QString message, FieldErrors fieldErrors);

    const FieldErrors& fieldErrors() const { return m_fieldErrors; }
    std::optional<QString> fieldError(const QString& field) const;

private:
    FieldErrors m_fieldErrors;
};

} // namespace orvane

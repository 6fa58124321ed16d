#pragma once

#include "api/message_exception.h"
#include "platform/http/http_types.h"

#include <QString>

#include <utility>
#include <vector>

namespace orvane {

// The one error of the catalog area's clients (products, categories, import, exports): a
// message ready to show to the user.
class CatalogException : public MessageException
{
public:
    // Field name as the server names it ("barcodes.3" included) and its first message, in the
    // server's order.
    using FieldErrors = std::vector<std::pair<QString, QString>>;

    explicit CatalogException(QString message, FieldErrors fieldErrors = {});

    // The error body's `message` when the body is a JSON object and `message` is a text;
    // otherwise the connection text when no answer came, the generic text for anything else.
    // Byte answers (downloads) are read from their raw body. A 422 with an `errors` object also
    // carries the first text of each field.
    static CatalogException fromFailure(const HttpFailure& failure);

    const FieldErrors& fieldErrors() const { return m_fieldErrors; }

private:
    FieldErrors m_fieldErrors;
};

} // namespace orvane

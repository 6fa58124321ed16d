#pragma once

#include "platform/http/http_types.h"

#include <QString>

#include <stdexcept>

namespace orvane {

// The one error of the catalog area's clients (products, categories, import, exports): a
// message ready to show to the user.
class CatalogException : public std::runtime_error
{
public:
    explicit CatalogException(QString message);

    // The error body's `message` when the body is a JSON object and `message` is a text;
    // otherwise the connection text when no answer came, the generic text for anything else.
    // Byte answers (downloads) are read from their raw body.
    static CatalogException fromFailure(const HttpFailure& failure);

    const QString& message() const { return m_message; }

private:
    QString m_message;
};

} // namespace orvane

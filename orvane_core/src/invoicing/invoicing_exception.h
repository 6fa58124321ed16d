#pragma once

#include "platform/http/http_types.h"

#include <QString>

#include <stdexcept>

namespace orvane {

// The error of the invoicing area: one message ready to show.
class InvoicingException : public std::runtime_error
{
public:
    explicit InvoicingException(QString message);

    // The error body's `message` when the body is an object and it is a text; otherwise the
    // connection text when no answer came, the generic text for anything else. Field errors
    // under `errors` are not looked at, nor the body of a request that asked for bytes.
    static InvoicingException fromFailure(const HttpFailure& failure);

    const QString& message() const { return m_message; }

private:
    QString m_message;
};

} // namespace orvane

#pragma once

#include "api/message_exception.h"
#include "platform/http/http_types.h"

#include <QString>

#include <optional>

namespace orvane {

// The error of the invoicing area: one message ready to show.
class InvoicingException : public MessageException
{
public:
    explicit InvoicingException(QString message, std::optional<int> answerStatus = std::nullopt);

    // The error body's `message` when the body is an object and it is a text; otherwise the
    // connection text when no answer came, the generic text for anything else. Field errors
    // under `errors` are not looked at, nor the body of a request that asked for bytes.
    static InvoicingException fromFailure(const HttpFailure& failure);

    // The status of the server's answer; none when no answer came (or the error is the client's).
    std::optional<int> answerStatus() const { return m_answerStatus; }

private:
    std::optional<int> m_answerStatus;
};

// The status of the answer a failure carries; none when no answer came.
std::optional<int> answerStatusOf(const HttpFailure& failure);

} // namespace orvane

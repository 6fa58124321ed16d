#include "invoicing/invoicing_exception.h"

#include "api/connection_status.h"

namespace orvane {

InvoicingException::InvoicingException(QString message)
    : std::runtime_error(message.toStdString()), m_message(std::move(message))
{
}

InvoicingException InvoicingException::fromFailure(const HttpFailure& failure)
{
    if (const auto& response = failure.response(); response && response->data.is_object()) {
        const Json& body = response->data;
        if (const auto message = body.find("message");
            message != body.end() && message->is_string())
            return InvoicingException(QString::fromStdString(message->get<std::string>()));
    }
    return InvoicingException(apiFallbackMessage(failure));
}

} // namespace orvane

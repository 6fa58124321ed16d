#include "invoicing/invoice_error_text.h"

namespace orvane {

std::optional<QString> firstFieldErrorText(const Json& body)
{
    if (!body.is_object())
        return std::nullopt;
    const auto errors = body.find("errors");
    if (errors == body.end() || !errors->is_object() || errors->empty())
        return std::nullopt;
    const Json& first = errors->begin().value();
    if (!first.is_array() || first.empty())
        return std::nullopt;
    const Json& message = first.front();
    // A text as it is; anything else as its JSON text (a number 42 reads "42").
    return QString::fromStdString(message.is_string() ? message.get<std::string>()
                                                      : message.dump());
}

InvoicingException invoicingExceptionPreferringFieldErrors(const HttpFailure& failure)
{
    if (const auto& response = failure.response()) {
        if (std::optional<QString> field = firstFieldErrorText(response->data))
            return InvoicingException(*field);
    }
    return InvoicingException::fromFailure(failure);
}

} // namespace orvane

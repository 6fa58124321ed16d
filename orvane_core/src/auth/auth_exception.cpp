#include "auth/auth_exception.h"

namespace orvane {

AuthException::AuthException(QString message)
    : std::runtime_error(message.toStdString()), m_message(std::move(message))
{
}

std::optional<QString> firstFieldErrorMessage(const Json& body)
{
    if (!body.is_object())
        return std::nullopt;
    const auto errors = body.find("errors");
    if (errors == body.end() || !errors->is_object() || errors->empty())
        return std::nullopt;
    const Json& first = errors->begin().value();
    if (!first.is_array() || first.empty() || !first.front().is_string())
        return std::nullopt;
    return QString::fromStdString(first.front().get<std::string>());
}

} // namespace orvane

#include "tenant/tenant_exception.h"

#include "api/connection_status.h"
#include "auth/auth_exception.h"

namespace orvane {

namespace {

std::optional<QString> textMember(const Json& body, const char* key)
{
    if (!body.is_object())
        return std::nullopt;
    const auto it = body.find(key);
    if (it == body.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

TenantException::TenantException(QString message, std::optional<QString> code)
    : std::runtime_error(message.toStdString()), m_message(std::move(message)),
      m_code(std::move(code))
{
}

TenantException TenantException::fromFailure(const HttpFailure& failure)
{
    const Json body = failure.response() ? failure.response()->data : Json();
    if (const auto fieldMessage = firstFieldErrorMessage(body))
        return TenantException(*fieldMessage);
    return TenantException(textMember(body, "message").value_or(genericFallbackText()),
                           textMember(body, "error"));
}

} // namespace orvane

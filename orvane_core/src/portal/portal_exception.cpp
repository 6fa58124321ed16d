#include "portal/portal_exception.h"

#include "api/connection_status.h"

namespace orvane {
namespace {

QString portalTextOf(const Json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

std::optional<QString> optionalPortalText(const Json& body, const char* key)
{
    const auto it = body.find(key);
    if (it == body.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

PortalException::PortalException(QString message, std::optional<QString> error)
    : std::runtime_error(QStringLiteral("PortalException(%1): %2")
                             .arg(error.value_or(QString()), message)
                             .toStdString()),
      m_message(std::move(message)), m_error(std::move(error))
{
}

PortalException portalFailure(const HttpFailure& failure)
{
    const Json body = failure.response() ? failure.response()->data : Json();
    if (!body.is_object())
        return PortalException(genericFallbackText());
    // Only the first field counts: an empty list there falls through to `message`.
    if (const auto errors = body.find("errors");
        errors != body.end() && errors->is_object() && !errors->empty()) {
        const Json& first = errors->begin().value();
        if (first.is_array() && !first.empty())
            return PortalException(portalTextOf(first.front()));
    }
    return PortalException(optionalPortalText(body, "message").value_or(genericFallbackText()),
                           optionalPortalText(body, "error"));
}

} // namespace orvane

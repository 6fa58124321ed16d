#include "handoff/handoff_exception.h"

#include "api/connection_status.h"
#include "auth/auth_exception.h"

namespace orvane {

namespace {

std::optional<QString> codeMember(const Json& body, const char* key)
{
    const auto it = body.find(key);
    if (it == body.end() || it->is_null())
        return std::nullopt;
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

} // namespace

HandoffException::HandoffException(QString message, std::optional<QString> code)
    : std::runtime_error(message.toStdString()), m_message(std::move(message)),
      m_code(std::move(code))
{
}

HandoffException HandoffException::fromFailure(const HttpFailure& failure)
{
    if (!failure.response() || !failure.response()->data.is_object())
        return HandoffException(hubNoAnswerText());
    const Json& body = failure.response()->data;
    QString message = hubNoAnswerText();
    if (const auto fieldMessage = firstFieldErrorMessage(body)) {
        message = *fieldMessage;
    } else if (const auto text = body.find("message");
               text != body.end() && text->is_string() &&
               !text->get_ref<const std::string&>().empty()) {
        message = QString::fromStdString(text->get<std::string>());
    }
    auto code = codeMember(body, "status");
    if (!code)
        code = codeMember(body, "error");
    return HandoffException(std::move(message), std::move(code));
}

} // namespace orvane

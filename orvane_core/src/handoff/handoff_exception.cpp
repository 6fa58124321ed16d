/*
 * Turns a failed hub request into a message to show and an optional code, each picked from the
 * error body by its own order of preference.
 */
#include "handoff/handoff_exception.h"

#include "api/connection_status.h"
#include "api/error_body.h"
#include "platform/http/json.h"

namespace orvane {

HandoffException::HandoffException(QString message, std::optional<QString> code)
    : MessageException(message), m_code(std::move(code))
{
}

HandoffException HandoffException::fromFailure(const HttpFailure& failure)
{
    const ErrorBody body = readErrorBody(failure);
    if (!body.isObject)
        return HandoffException(hubNoAnswerText());
    QString message = hubNoAnswerText();
    if (std::optional<QString> fieldMessage = body.firstFieldText())
        message = std::move(*fieldMessage);
    else if (body.message && !body.message->isEmpty())
        message = *body.message;
    std::optional<QString> code;
    // A status that is not null settles the choice: the body's code is then not consulted,
    // whatever text errorTextOf() makes of the status.
    if (!body.status->is_null())
        code = errorTextOf(body.status);
    else if (!body.code->is_null())
        code = errorTextOf(body.code);
    return HandoffException(std::move(message), std::move(code));
}

} // namespace orvane

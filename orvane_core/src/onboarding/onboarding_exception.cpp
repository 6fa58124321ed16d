/*
 * Carries a message for the user as an exception and finds such a message in a decoded error body.
 */
#include "onboarding/onboarding_exception.h"

namespace orvane {

// The base is initialized before the member, so the text is copied for what() before it is moved
// away.
OnboardingException::OnboardingException(QString message)
    : std::runtime_error(message.toStdString()), m_message(std::move(message))
{
}

std::optional<QString> firstApiErrorMessage(const Json& body)
{
    if (!body.is_object())
        return std::nullopt;
    if (const auto errors = body.find("errors"); errors != body.end() && errors->is_object()) {
        // A field without a leading string is passed over:
        // {"errors":{"a":[],"b":["x"]},"message":"m"} gives "x", and without "b" it gives "m".
        for (const auto& [field, messages] : errors->items()) {
            if (messages.is_array() && !messages.empty() && messages.front().is_string())
                return QString::fromStdString(messages.front().get<std::string>());
        }
    }
    if (const auto message = body.find("message"); message != body.end() && message->is_string())
        return QString::fromStdString(message->get<std::string>());
    return std::nullopt;
}

} // namespace orvane

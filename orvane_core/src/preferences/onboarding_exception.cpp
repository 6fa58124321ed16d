#include "preferences/onboarding_exception.h"

#include "api/error_body.h"

namespace orvane {

OnboardingException::OnboardingException(QString message)
    : std::runtime_error(message.toStdString()), m_message(std::move(message))
{
}

std::optional<QString> firstApiErrorMessage(const ErrorBody& body)
{
    if (std::optional<QString> field = body.firstTextFieldMessage())
        return field;
    return body.message;
}

} // namespace orvane

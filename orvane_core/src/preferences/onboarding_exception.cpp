/*
 * Passes the message to the base exception and leaves the choice of text to
 * ErrorBody::fieldOrMessage().
 */
#include "preferences/onboarding_exception.h"

#include "api/error_body.h"

namespace orvane {

OnboardingException::OnboardingException(QString message) : MessageException(message) {}

std::optional<QString> firstApiErrorMessage(const ErrorBody& body)
{
    return body.fieldOrMessage();
}

} // namespace orvane

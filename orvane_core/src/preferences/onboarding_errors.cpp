/*
 * Turns HTTP failures and misshapen answers into OnboardingException, each with one text to show.
 * A message found in the error body wins over the fallback derived from the failure itself, and a
 * body without a data object ends in the fixed invalid-answer text.
 */
#include "preferences/onboarding_errors.h"

#include "api/answer_data.h"
#include "api/connection_status.h"
#include "api/error_body.h"
#include "platform/http/json.h"

namespace orvane {

OnboardingException onboardingFailure(const HttpFailure& failure)
{
    if (auto message = firstApiErrorMessage(readErrorBody(failure)))
        return OnboardingException(std::move(*message));
    return OnboardingException(apiFallbackMessage(failure));
}

QString invalidResponseText()
{
    return QStringLiteral("پاسخ نامعتبر از سرور دریافت شد.");
}

OnboardingException invalidResponse()
{
    return OnboardingException(invalidResponseText());
}

const Json& dataObjectOf(const Json& body)
{
    const Json* data =
        json_read::answerData(body, {.shape = json_read::AnswerDataRules::Shape::object});
    if (!data)
        throw invalidResponse();
    return *data;
}

} // namespace orvane

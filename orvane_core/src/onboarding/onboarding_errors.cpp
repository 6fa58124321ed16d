/*
 * Turns failed requests and misshapen answers into an OnboardingException with text for the user.
 * onboardingFailure looks for a message in the body errorBodyOf gives and falls back to a text
 * chosen from the failure, while dataObjectOf rejects a body without the expected object.
 */
#include "onboarding/onboarding_errors.h"

#include "api/connection_status.h"

namespace orvane {

// A raw body that is not valid JSON parses to a discarded value instead of throwing;
// firstApiErrorMessage finds no object in it, so the fallback text is used.
Json errorBodyOf(const HttpFailure& failure)
{
    const auto& response = failure.response();
    if (!response)
        return Json();
    // A request that does not read its answer leaves the error body undecoded.
    if (response->data.is_null() && !response->rawBody.isEmpty())
        return Json::parse(response->rawBody.begin(), response->rawBody.end(), nullptr, false);
    return response->data;
}

RequestOptions answerNotRead()
{
    RequestOptions options;
    options.responseType = ResponseType::bytes;
    return options;
}

OnboardingException onboardingFailure(const HttpFailure& failure)
{
    if (auto message = firstApiErrorMessage(errorBodyOf(failure)))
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

// The result refers into body, which must outlive it.
const Json& dataObjectOf(const Json& body)
{
    if (!body.is_object())
        throw invalidResponse();
    const auto data = body.find("data");
    if (data == body.end() || !data->is_object())
        throw invalidResponse();
    return *data;
}

} // namespace orvane

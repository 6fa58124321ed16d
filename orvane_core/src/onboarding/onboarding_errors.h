#pragma once

// How the preference and business-setup clients turn failures into OnboardingException.

#include "onboarding/onboarding_exception.h"
#include "platform/http/http_types.h"

#include <QString>

namespace orvane {

// The decoded error body, also of a request that asked for its answer as bytes; null without one.
Json errorBodyOf(const HttpFailure& failure);

// For requests whose answer is not read: a success body need not be JSON.
RequestOptions answerNotRead();

// The error body's first field message or `message`, else the connection or generic text.
OnboardingException onboardingFailure(const HttpFailure& failure);

// An answer that does not have the shape the client reads.
QString invalidResponseText();
OnboardingException invalidResponse();

// The object under the body's `data`; throws invalidResponse() when there is none.
const Json& dataObjectOf(const Json& body);

} // namespace orvane

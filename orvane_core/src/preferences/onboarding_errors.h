#pragma once

// How the preference and business-setup clients turn failures into OnboardingException.

#include "platform/http/http_types.h"
#include "preferences/onboarding_exception.h"

#include <QString>

namespace orvane {

// The error body's first field message or `message`, else the connection or generic text.
OnboardingException onboardingFailure(const HttpFailure& failure);

// An answer that does not have the shape the client reads.
QString invalidResponseText();
OnboardingException invalidResponse();

// The object under the body's `data`; throws invalidResponse() when there is none.
const Json& dataObjectOf(const Json& body);

} // namespace orvane

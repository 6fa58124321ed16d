#pragma once

#include "platform/http/http_types.h"
#include "preferences/onboarding_exception.h"

namespace orvane {

// A failed request of the accounting tools; the journal, ledger and report screens catch the
// onboarding exception type and show its message.
class AccountingToolsException : public OnboardingException
{
public:
    using OnboardingException::OnboardingException;

    // The first field message whose list starts with a text, else the body's text `message`,
    // else the connection or generic fallback text.
    static AccountingToolsException fromFailure(const HttpFailure& failure);
};

} // namespace orvane

#pragma once

#include "api/message_exception.h"

#include <QString>

#include <optional>

namespace orvane {

// The error of the preference and business-setup clients: one ready message for the user.
class OnboardingException : public MessageException
{
public:
    explicit OnboardingException(QString message);
};

struct ErrorBody;

// The first usable field message of an error body (fields walked in body order), else its
// `message` when that is a text; nothing otherwise.
std::optional<QString> firstApiErrorMessage(const ErrorBody& body);

} // namespace orvane

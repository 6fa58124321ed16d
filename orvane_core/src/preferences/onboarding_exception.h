#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

namespace orvane {

// The error of the preference and business-setup clients: one ready message for the user.
class OnboardingException : public std::runtime_error
{
public:
    explicit OnboardingException(QString message);
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

struct ErrorBody;

// The first usable field message of an error body (fields walked in body order), else its
// `message` when that is a text; nothing otherwise.
std::optional<QString> firstApiErrorMessage(const ErrorBody& body);

} // namespace orvane

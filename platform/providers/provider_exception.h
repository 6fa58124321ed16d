#pragma once

#include <QString>

#include <exception>
#include <string>

namespace orvane {

// A misuse of the provider container, or an entry that must be overridden and was not.
class ProviderException : public std::exception
{
public:
    explicit ProviderException(QString message);

    const char* what() const noexcept override;
    const QString& message() const { return m_message; }

private:
    QString m_message;
    std::string m_what;
};

// The text of a caught error: the message of a ProviderException, what() of another exception.
QString errorMessageOf(const std::exception_ptr& error);

} // namespace orvane

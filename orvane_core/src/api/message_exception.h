#pragma once

// What every area's error carries: a message ready to show the user. Each area derives its own
// type, so a screen catches the errors of its own clients only.

#include <QString>

#include <stdexcept>
#include <string>

namespace orvane {

class MessageException : public std::runtime_error
{
public:
    // The message is also what() gives.
    explicit MessageException(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }

    const QString& message() const { return m_message; }

protected:
    MessageException(const std::string& what, const QString& message)
        : std::runtime_error(what), m_message(message)
    {
    }

private:
    QString m_message;
};

} // namespace orvane

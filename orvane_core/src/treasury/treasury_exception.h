#pragma once

#include <QString>

#include <stdexcept>

namespace orvane {

// The error of the treasury, cheque and device-token clients: one ready Persian message.
class TreasuryException : public std::runtime_error
{
public:
    explicit TreasuryException(QString message);

    const QString& message() const { return m_message; }

private:
    QString m_message;
};

} // namespace orvane

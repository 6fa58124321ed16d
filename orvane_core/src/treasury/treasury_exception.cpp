#include "treasury/treasury_exception.h"

namespace orvane {

TreasuryException::TreasuryException(QString message, std::optional<int> status)
    : std::runtime_error(message.toStdString()), m_message(std::move(message)), m_status(status)
{
}

} // namespace orvane

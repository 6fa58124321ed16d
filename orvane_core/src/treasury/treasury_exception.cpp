#include "treasury/treasury_exception.h"

namespace orvane {

TreasuryException::TreasuryException(QString message)
    : std::runtime_error(message.toStdString()), m_message(std::move(message))
{
}

} // namespace orvane

/*
 * Passes the message to the base class and keeps the optional HTTP status.
 */
#include "treasury/treasury_exception.h"

namespace orvane {

TreasuryException::TreasuryException(QString message, std::optional<int> status)
    : MessageException(message), m_status(status)
{
}

} // namespace orvane

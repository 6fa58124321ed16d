/*
 * Builds the provider exception and turns a captured error back into text by rethrowing it.
 */
#include "platform/providers/provider_exception.h"

namespace orvane {

// Converts the member, not the moved-from parameter, so m_message must stay declared before
// m_what.
ProviderException::ProviderException(QString message)
    : m_message(std::move(message)), m_what(m_message.toStdString())
{
}

const char* ProviderException::what() const noexcept
{
    return m_what.c_str();
}

QString errorMessageOf(const std::exception_ptr& error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const ProviderException& e) {
        // This handler must precede the std::exception one, which would also match.
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return {};
    }
}

} // namespace orvane

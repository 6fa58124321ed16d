#include "providers/portal_providers.h"

namespace orvane::detail {

QCoro::Task<int> countPortalAccounts(std::shared_ptr<PortalRepository> repository)
{
    try {
        const auto accounts = co_await repository->listAccounts();
        co_return static_cast<int>(accounts.size());
    } catch (const PortalException&) {
        co_return 0;
    }
}

} // namespace orvane::detail

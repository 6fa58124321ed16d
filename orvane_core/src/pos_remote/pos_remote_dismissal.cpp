#include "pos_remote/pos_remote_dismissal.h"

#include "pos_remote/pos_remote_providers.h"
#include "pos_remote/pos_remote_repository.h"

namespace orvane {

QCoro::Task<> dismissPosRemoteRequest(ProviderContainer& container, QString id, QString resolution)
{
    try {
        co_await container.read(posRemoteRepositoryProvider)
            ->dismiss(std::move(id), std::move(resolution));
    } catch (...) {
        // Ignored: the list read again tells what is still open.
    }
    container.invalidate(posRemoteUnresolvedProvider);
}

} // namespace orvane

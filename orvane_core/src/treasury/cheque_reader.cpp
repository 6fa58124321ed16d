/*
 * Reads one cheque through the repository that the container provides.
 */
#include "treasury/cheque_reader.h"

#include "treasury/cheque_repository.h"
#include "treasury/treasury_providers.h"

namespace orvane {

QCoro::Task<Cheque> readCheque(ProviderContainer& container, qint64 id)
{
    // The local shared_ptr keeps the repository alive while its request is awaited.
    const std::shared_ptr<ChequeRepository> cheques = container.read(chequeRepositoryProvider);
    co_return co_await cheques->getCheque(id);
}

} // namespace orvane

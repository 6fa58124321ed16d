/*
 * Sends a journal write and, once it has succeeded, tells the dashboard refresher. Both methods
 * take the same path: copy the reference, await the repository, notify, return the entry that came
 * back. The notification stands after the await because a throw there must leave before it.
 */
#include "accounting/journal_actions.h"

#include "accounting/accounting_providers.h"
#include "accounting/accounting_tools_repository.h"
#include "foundation/dashboard_refresher.h"
#include "foundation/foundation_providers.h"

namespace orvane {

// Each copies the reference first: the awaited call may outlast this object.
QCoro::Task<JournalEntry> JournalActions::post(QDate date, QString description,
                                               QString idempotencyKey,
                                               std::vector<NewJournalLine> lines)
{
    Ref ref = m_ref;
    const auto repository = ref.read(accountingToolsRepositoryProvider);
    JournalEntry posted = co_await repository->createEntry(
        date, std::move(description), std::move(idempotencyKey), std::move(lines));
    // Read through the local copy, since m_ref may be gone once the wait is over.
    ref.read(dashboardRefresherProvider)->afterMoneyMovement();
    co_return posted;
}

QCoro::Task<JournalEntry> JournalActions::reverse(qint64 entryId)
{
    Ref ref = m_ref;
    const auto repository = ref.read(accountingToolsRepositoryProvider);
    JournalEntry reversal = co_await repository->reverseEntry(entryId);
    ref.read(dashboardRefresherProvider)->afterMoneyMovement();
    co_return reversal;
}

} // namespace orvane

#include "accounting/journal_list_controller.h"

#include "accounting/accounting_providers.h"
#include "accounting/accounting_tools_repository.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"

namespace orvane {

JournalListState JournalListController::build(Ref& ref)
{
    // Another business keeps another journal.
    ref.watch(authControllerProvider.select(&activeTenantIdOf));
    ref.afterBuild([this, alive = guard()] {
        if (!alive.expired())
            loadFirstPageUnawaited();
    });
    return JournalListLoading{};
}

QCoro::Task<> JournalListController::loadMore(bool retry)
{
    try {
        co_await guarded(loadNextPage(retry));
    } catch (...) {
        // A malformed further page: the list stays as it is, marked so the footer offers a retry.
        if (const auto* now = std::get_if<JournalListLoaded>(&state())) {
            JournalListLoaded marked = *now;
            marked.loadMoreFailed = true;
            marked.loadMoreError = genericFallbackText();
            setState(std::move(marked));
        }
    }
}

QCoro::Task<> JournalListController::setManualOnly(bool manualOnly)
{
    m_manualOnly = manualOnly;
    // Supersedes whatever is on its way, first pages and further pages alike.
    return loadFirstPageUnawaited();
}

QCoro::Task<JournalListPage> JournalListController::fetch(int page)
{
    const auto repository = ref().read(accountingToolsRepositoryProvider);
    const JournalEntryPage answer = co_await guarded(repository->listEntries(m_manualOnly, page));
    co_return JournalListPage{answer.entries, answer.currentPage < answer.lastPage};
}

} // namespace orvane

/*
 * Drives inviting many parties to the portal: it pages through active parties, tracks which can be
 * reached by mobile and which are ticked, and sends the invitations after a confirmed dry run.
 * Rows live in two parallel lists, parties and reachable flags. The selection is held twice, as an
 * ordered list for sending and as a set for lookup, and both must change together. A generation
 * counter ties each page answer to the load that asked for it.
 */
#include "portal/bulk_invite_controller.h"

#include "api/connection_status.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "foundation/invoicing_exception.h"
#include "parties/parties_providers.h"
#include "parties/party_repository.h"
#include "platform/async/guarded.h"
#include "portal/portal_exception.h"
#include "portal/portal_invite.h"
#include "portal/portal_providers.h"
#include "portal/portal_repository.h"

#include <algorithm>

namespace orvane {

BulkInviteController::BulkInviteController(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container)
{
}

void BulkInviteController::clearSelection()
{
    // Emits nothing; `reload` and `setAllTicked` signal once their own changes are complete.
    m_state.selection.clear();
    m_selected.clear();
}

QCoro::Task<> BulkInviteController::reload()
{
    m_state.loading = true;
    m_state.error.reset();
    // Everything derived from the rows is cleared with them, since a leftover id or count would
    // make `canTick` and `allTicked` answer for parties no longer listed.
    m_state.parties.clear();
    m_state.reachable.clear();
    m_reachableIds.clear();
    m_reachableCount = 0;
    clearSelection();
    m_state.page = 1;
    m_state.more = false;
    emit stateChanged();
    co_await loadPage();
}

QCoro::Task<> BulkInviteController::loadMore()
{
    // A failed page blocks further ones until `reload` clears the error.
    if (m_state.loading || !m_state.more || m_state.error)
        co_return;
    ++m_state.page;
    co_await loadPage();
}

QCoro::Task<> BulkInviteController::setBalanceFilter(std::optional<PartyBalanceFilter> balance)
{
    m_state.balance = balance;
    co_await reload();
}

QCoro::Task<> BulkInviteController::loadPage()
{
    // A reload (a new filter) drops the answers of the pages asked for before it.
    const quint64 generation = ++m_generation;
    PartyListRequest request;
    request.page = m_state.page;
    request.filters.active = PartyActiveFilter::active;
    request.filters.balance = m_state.balance;
    request.filters.sort = PartySort::balance;
    request.filters.direction = PartySortDirection::desc;
    try {
        const std::shared_ptr<PartyRepository> repository =
            m_container.read(partyRepositoryProvider);
        PartyPage page = co_await guarded(this, repository->listParties(request));
        // If this load took generation 4 and a filter change has since started 5, the answer is
        // dropped. It leaves `loading` alone too, because that now belongs to the newer load.
        if (generation != m_generation)
            co_return;
        for (Party& party : page.data) {
            const bool reachable = isPortalMobile(party.phone);
            // The same party can arrive on two pages if the list shifts between requests. Counting
            // ids once keeps the count comparable with the selection: rows 7, 8, 7 count as two
            // reachable parties.
            if (reachable && !m_reachableIds.contains(party.id)) {
                m_reachableIds.insert(party.id);
                ++m_reachableCount;
            }
            // Pushed for unreachable parties as well, so index i means the same row in both lists.
            m_state.reachable.push_back(reachable);
            m_state.parties.push_back(std::move(party));
        }
        m_state.more = page.hasMore;
    } catch (const InvoicingException& error) {
        if (generation != m_generation)
            co_return;
        m_state.error = error.message();
    } catch (...) {
        if (generation != m_generation)
            co_return;
        // Nobody awaits a page load to the end: an answer of another shape still ends loading.
        m_state.error = genericFallbackText();
    }
    m_state.loading = false;
    emit stateChanged();
}

bool BulkInviteController::canTick(qint64 partyId) const
{
    if (!m_reachableIds.contains(partyId))
        return false;
    // A ticked party still answers true at the limit; only new ticks are held back.
    return m_selected.contains(partyId) || m_state.selection.size() < size_t(kHandPickLimit);
}

void BulkInviteController::setTicked(qint64 partyId, bool ticked)
{
    if (ticked) {
        if (m_selected.contains(partyId) || !canTick(partyId))
            return;
        m_selected.insert(partyId);
        m_state.selection.push_back(partyId);
    } else {
        if (!m_selected.remove(partyId))
            return;
        // Erasing keeps the remaining ids in the order they were ticked.
        std::erase(m_state.selection, partyId);
    }
    emit selectionChanged();
}

bool BulkInviteController::allTicked() const
{
    // Without the first test an empty list would count as fully ticked, since 0 equals 0. Loading
    // more reachable parties can turn the answer false again until they are ticked too.
    return m_reachableCount > 0 &&
           m_state.selection.size() == size_t(std::min(m_reachableCount, kSelectAllLimit));
}

void BulkInviteController::setAllTicked(bool ticked)
{
    clearSelection();
    if (ticked) {
        // Covers only rows loaded so far, in list order, up to the select-all limit; the hand-pick
        // limit plays no part. The set check keeps a party listed twice from being selected twice.
        for (size_t i = 0;
             i < m_state.parties.size() && m_state.selection.size() < size_t(kSelectAllLimit);
             ++i) {
            const qint64 id = m_state.parties[i].id;
            if (m_state.reachable[i] && !m_selected.contains(id)) {
                m_selected.insert(id);
                m_state.selection.push_back(id);
            }
        }
    }
    emit selectionChanged();
}

void BulkInviteController::setSending(bool sending)
{
    if (m_state.sending == sending)
        return;
    m_state.sending = sending;
    // Sending is announced through the selection signal, not `stateChanged`.
    emit selectionChanged();
}

QCoro::Task<BulkInviteSendOutcome> BulkInviteController::send(Confirm confirm)
{
    BulkInviteSendOutcome outcome;
    if (m_state.sending || m_state.selection.empty())
        co_return outcome;
    // Set before the first await, so a second call made meanwhile returns at once with an
    // untouched outcome.
    setSending(true);
    try {
        const std::shared_ptr<PortalRepository> repository =
            m_container.read(portalRepositoryProvider);
        const QString shopName = portalShopName(m_container.read(authControllerProvider));
        // A copy, so ticks or a reload during the dry run or the confirmation cannot change the
        // recipients: the ids checked are the ids sent.
        const std::vector<qint64> ids = m_state.selection;
        const BulkInviteSummary dryRun =
            co_await guarded(this, repository->bulkInvite(ids, true, shopName));
        // Declining skips the real send and returns the outcome as constructed, with no message
        // set here.
        const bool yes = co_await guarded(this, confirm(dryRun));
        if (yes) {
            const BulkInviteSummary sent =
                co_await guarded(this, repository->bulkInvite(ids, false, shopName));
            outcome.message =
                QString::number(sent.queued) + QStringLiteral(" پیام در صف ارسال قرار گرفت.");
            // Reached only once the second call has answered, so a failure in either call leaves
            // the flag unset.
            outcome.queued = true;
        }
    } catch (const PortalException& error) {
        outcome.message = error.message();
    } catch (...) {
        // An answer of another shape: the selection stays and the user hears it failed.
        outcome.message = genericFallbackText();
    }
    // Placed after the handlers so that success, refusal and failure all end the sending state.
    // The selection is left as it is on each of these paths.
    setSending(false);
    co_return outcome;
}

BulkInviteController* makeBulkInviteController(ProviderContainer& container, QObject* parent)
{
    // A non-null parent owns the controller by Qt's rules; without one the caller must delete it.
    return new BulkInviteController(container, parent);
}

} // namespace orvane

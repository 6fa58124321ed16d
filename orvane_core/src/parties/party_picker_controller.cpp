/*
 * Drives a party picker: it loads parties by scope and search text, drops those that cannot be
 * picked and signals changes. Opening tries the recent parties first and falls back to an ordinary
 * first page. Typing waits for a pause, while choosing a scope loads at once. Shared picker
 * helpers run the paged loads over the state and the generation counter; this class supplies the
 * fetch, the filter and the signal.
 */
#include "parties/party_picker_controller.h"

#include "api/paged_list_controller.h"
#include "api/picker_pages.h"

#include "foundation/invoicing_exception.h"
#include "platform/async/guarded.h"
#include "platform/time/clock.h"
#include "platform/ui/detached.h"

#include <QPointer>

#include <algorithm>

namespace orvane {

QString partyScopeName(PartyScope scope)
{
    switch (scope) {
    case PartyScope::recent:
        return QStringLiteral("recent");
    case PartyScope::all:
        return QStringLiteral("all");
    case PartyScope::debtor:
        return QStringLiteral("debtor");
    case PartyScope::creditor:
        return QStringLiteral("creditor");
    }
    return QStringLiteral("all");
}

QString partyScopeLabel(PartyScope scope)
{
    switch (scope) {
    case PartyScope::recent:
        return QStringLiteral("اخیر");
    case PartyScope::all:
        return QStringLiteral("همه");
    case PartyScope::debtor:
        return QStringLiteral("بدهکار");
    case PartyScope::creditor:
        return QStringLiteral("بستانکار");
    }
    return QStringLiteral("همه");
}

// Inactive parties are refused in either mode. With `suppliers` set, a plain customer is refused
// too, while a party that is both passes. Without it the type is not looked at, so suppliers pass
// as well.
bool isPickableParty(const Party& party, bool suppliers)
{
    if (!party.isActive)
        return false;
    return !suppliers || party.type == PartyType::supplier || party.type == PartyType::both;
}

PartyPickerController::PartyPickerController(PartyPageSource source, Clock& clock,
                                             std::chrono::milliseconds searchPause, bool suppliers,
                                             QObject* parent)
    : QObject(parent), m_source(std::move(source)), m_clock(clock), m_searchPause(searchPause),
      m_suppliers(suppliers), m_searchTimer(std::make_unique<TimerHandle>())
{
}

// Defaulted here, where the clock header is included, because a unique_ptr needs the complete type
// to delete what it holds.
PartyPickerController::~PartyPickerController() = default;

void PartyPickerController::open()
{
    runDetached(loadRecent());
}

void PartyPickerController::setSearchText(const QString& text)
{
    m_searchText = text;
    *m_searchTimer = m_clock.singleShot(m_searchPause, [this, alive = QPointer(this)] {
        if (!alive)
            return;
        // Compared after trimming, so adding a space to "ali" leaves the query as it was and
        // starts no load.
        const QString trimmed = m_searchText.trimmed();
        if (trimmed == m_state.query)
            return;
        m_state.query = trimmed;
        // The recent list is not searched, so typing moves it to all parties, while debtor and
        // creditor stay and narrow the search. Emptying the text later does not bring the recent
        // scope back.
        if (!trimmed.isEmpty() && m_state.scope == PartyScope::recent)
            m_state.scope = PartyScope::all;
        reload();
    });
}

void PartyPickerController::chooseScope(PartyScope scope)
{
    if (scope == m_state.scope)
        return;
    m_state.scope = scope;
    reload();
}

void PartyPickerController::reload()
{
    runDetached(loadFirstPage());
}

void PartyPickerController::loadMore(bool retry)
{
    if (pickerMayLoadMore(m_state, retry))
        runDetached(loadNextPage());
}

QCoro::Task<PartyPage> PartyPickerController::fetch(int page)
{
    PartyListRequest request;
    request.page = page;
    if (!m_state.query.isEmpty())
        request.q = m_state.query;
    // chooseScope can select the recent scope while a query is set; the query then wins and the
    // request is not marked recent.
    request.recent = m_state.scope == PartyScope::recent && m_state.query.isEmpty();
    if (m_state.scope == PartyScope::debtor)
        request.filters.balance = PartyBalanceFilter::debtor;
    else if (m_state.scope == PartyScope::creditor)
        request.filters.balance = PartyBalanceFilter::creditor;
    // The controller may go while the request runs; the task keeps its own source.
    const PartyPageSource source = m_source;
    co_return co_await source(std::move(request));
}

std::vector<Party> PartyPickerController::pickable(std::vector<Party> parties) const
{
    std::erase_if(parties,
                  [this](const Party& party) { return !isPickableParty(party, m_suppliers); });
    return parties;
}

void PartyPickerController::applyFirstPage(PartyPage page)
{
    // Filtering comes after the server has cut its page: 20 parties with 3 inactive ones show as
    // 17 rows. `hasMore` therefore stays the server's and is not derived from the row count.
    applyPickerFirstPage(m_state, pickable(std::move(page.data)), page.hasMore);
}

QCoro::Task<> PartyPickerController::loadRecent()
{
    // Only remembered, not raised: this load gives way to any first-page load started during its
    // wait.
    const quint64 generation = m_generation;
    PartyPage recent;
    try {
        PartyListRequest request;
        request.recent = true;
        recent = co_await guarded(this, m_source(std::move(request)));
        recent.data = pickable(std::move(recent.data));
    } catch (...) {
        // Without recent parties the picker lists all of them.
    }
    // The user searched or chose a scope meanwhile: that load is the one that counts.
    if (generation != m_generation)
        co_return;
    // A failed request also ends here, since `recent` is then still empty, and so does a page
    // without a single pickable party. In these cases `hasRecent` is not set.
    if (recent.data.empty()) {
        co_await guarded(this, loadFirstPage());
        co_return;
    }
    m_state.hasRecent = true;
    // Written directly, because chooseScope would start another load for rows already at hand.
    m_state.scope = PartyScope::recent;
    applyFirstPage(std::move(recent));
    emit changed();
}

QCoro::Task<> PartyPickerController::loadFirstPage()
{
    return loadPickerFirstPage<InvoicingException>(
        this, m_generation, m_state, [this](int page) { return fetch(page); },
        [this](auto page) { applyFirstPage(std::move(page)); }, [this] { emit changed(); },
        kUnexpectedText);
}

QCoro::Task<> PartyPickerController::loadNextPage()
{
    // Later pages pass through the same filter as the first, so appended rows obey the same rule.
    return loadPickerNextPage(
        this, m_generation, m_state, [this](int page) { return fetch(page); },
        [this](auto items) { return pickable(std::move(items)); }, [this] { emit changed(); });
}

} // namespace orvane

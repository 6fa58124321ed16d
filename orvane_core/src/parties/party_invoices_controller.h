#pragma once

#include "invoicing/invoice_list_state.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>

namespace orvane {

// A party's invoices of every type, page by page, for the party's detail page. Only the answer
// of the latest page-1 load reaches the state, and at most one next page is on its way at a time.
class PartyInvoicesController : public Notifier<InvoiceListState>
{
public:
    explicit PartyInvoicesController(qint64 partyId) : m_partyId(partyId) {}

    // Loading, with the first load queued to run right after.
    InvoiceListState build(Ref& ref) override;

    // Page 1 through the loading state; also the retry of the error view. An InvoicingException
    // ends in the error state; any other failure reaches the caller.
    QCoro::Task<> load();
    // Appends the next page. After a failed next page only `retry` tries again. Failures other
    // than InvoicingException reach the caller.
    QCoro::Task<> loadMore(bool retry = false);

    qint64 partyId() const { return m_partyId; }
    // The last page fetched.
    int page() const { return m_page; }

private:
    // The first load, which nobody awaits: a failure load() passes on becomes the error state
    // with the generic text, so the list never stays loading.
    QCoro::Task<> firstLoad();

    qint64 m_partyId;
    int m_page = 1;
    bool m_loadingMore = false;
    quint64 m_generation = 0;
};

} // namespace orvane

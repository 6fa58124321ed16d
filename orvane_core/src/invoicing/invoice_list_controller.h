#pragma once

#include "api/paged_list_controller.h"
#include "api/state_shape.h"
#include "foundation/invoicing_exception.h"
#include "invoicing/invoice_list_state.h"
#include "invoicing/invoice_repository.h"
#include "platform/providers/providers.h"

#include <QDate>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace orvane {

struct InvoiceListShape : ListShape<InvoiceListLoading, InvoiceListLoaded, InvoiceListError,
                                    InvoicePage, InvoicingException>
{
    static Loaded firstPage(Page page) { return firstPageOf(&Loaded::invoices, std::move(page)); }
    static void appendPage(Loaded& list, Page page)
    {
        appendPageTo(list, &Loaded::invoices, std::move(page));
    }
};

// The sales invoice list, page by page, with the user's filters. Only the answer of the latest
// whole-list load reaches the state, and at most one next page is on its way at a time. The
// subclasses differ only in the invoices they ask for: one type, or every type of one party.
class InvoiceListController : public PagedListController<InvoiceListShape>
{
public:
    InvoiceListController() = default;

    // Loading, with the first load queued to run right after.
    InvoiceListState build(Ref& ref) override;

    // Page 1 through the loading state. An InvoicingException ends in the error state; any
    // other failure reaches the caller.
    QCoro::Task<> load() { return loadFirstPage(); }
    // Page 1 behind the list on screen (a load when nothing is loaded); never fails, and a
    // failed refresh leaves the list as it was.
    QCoro::Task<> refresh() { return refreshFirstPage(); }
    // Appends the next page. After a failed next page only `retry` tries again. Failures other
    // than InvoicingException reach the caller.
    QCoro::Task<> loadMore(bool retry = false) { return loadNextPage(retry); }

    // Each changes one filter and reloads; search and filterOverdue only when the value changes.
    QCoro::Task<> search(QString text);
    QCoro::Task<> filterByStatus(std::optional<InvoiceStatus> status);
    QCoro::Task<> filterDateRange(std::optional<QDate> from, std::optional<QDate> to);
    QCoro::Task<> filterOverdue(bool overdueOnly);

    // Writes to one invoice of a list. They hold nothing of the list once started, so one
    // finishes even when the list is gone meanwhile; reloading after them is the caller's
    // choice. A refusal throws InvoicingException.
    QCoro::Task<> cancelInvoice(qint64 id, QString reason);
    // `confirmation` is the invoice number as the user typed it.
    QCoro::Task<> eraseInvoice(qint64 id, QString confirmation);
    QCoro::Task<> deleteDraft(qint64 id);

    const std::optional<InvoiceStatus>& status() const { return m_status; }
    // Trimmed, never blank.
    const std::optional<QString>& query() const { return m_query; }
    const std::optional<QDate>& from() const { return m_from; }
    const std::optional<QDate>& to() const { return m_to; }
    bool overdueOnly() const { return m_overdueOnly; }

protected:
    explicit InvoiceListController(InvoiceType type) : m_type(type) {}
    struct EveryTypeOfParty
    {
        qint64 partyId;
    };
    explicit InvoiceListController(EveryTypeOfParty party) : m_partyId(party.partyId) {}

private:
    QCoro::Task<InvoicePage> fetch(int page) override;

    // None asks the repository for its default, sales; a party's list asks for every type.
    std::optional<InvoiceType> m_type;
    std::optional<qint64> m_partyId;
    std::optional<InvoiceStatus> m_status;
    std::optional<QString> m_query;
    std::optional<QDate> m_from;
    std::optional<QDate> m_to;
    bool m_overdueOnly = false;
};

class SalesReturnListController : public InvoiceListController
{
public:
    SalesReturnListController() : InvoiceListController(InvoiceType::salesReturn) {}
};

class PurchaseReturnListController : public InvoiceListController
{
public:
    PurchaseReturnListController() : InvoiceListController(InvoiceType::purchaseReturn) {}
};

class PurchaseListController : public InvoiceListController
{
public:
    PurchaseListController() : InvoiceListController(InvoiceType::purchase) {}
};

} // namespace orvane

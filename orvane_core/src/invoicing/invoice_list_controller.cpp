#include "invoicing/invoice_list_controller.h"

#include "invoicing/invoicing_providers.h"

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include <utility>

namespace orvane {

namespace {

// The write's answer is not needed: the list is read again.
QCoro::Task<> invoiceListWriteDone(QCoro::Task<Invoice> write)
{
    co_await std::move(write);
}

} // namespace

InvoiceListState InvoiceListController::build(Ref& ref)
{
    // Another business has other invoices: a switch starts the list afresh.
    ref.watch(authControllerProvider.select(&activeTenantIdOf));
    ref.afterBuild([this, alive = guard()] {
        if (!alive.expired())
            loadFirstPageUnawaited();
    });
    return InvoiceListLoading{};
}

QCoro::Task<> InvoiceListController::cancelInvoice(qint64 id, QString reason)
{
    return invoiceListWriteDone(
        ref().read(invoiceRepositoryProvider)->cancelInvoice(id, std::move(reason)));
}

QCoro::Task<> InvoiceListController::eraseInvoice(qint64 id, QString confirmation)
{
    return ref().read(invoiceRepositoryProvider)->eraseInvoice(id, std::move(confirmation));
}

QCoro::Task<> InvoiceListController::deleteDraft(qint64 id)
{
    return ref().read(invoiceRepositoryProvider)->deleteInvoice(id);
}

QCoro::Task<InvoicePage> InvoiceListController::fetch(int page)
{
    InvoiceListQuery query;
    query.type = m_type;
    query.anyType = m_partyId.has_value();
    query.partyId = m_partyId;
    query.status = m_status;
    query.overdueOnly = m_overdueOnly;
    query.q = m_query;
    query.from = m_from;
    query.to = m_to;
    query.page = page;
    const std::shared_ptr<InvoiceRepository> repository = ref().read(invoiceRepositoryProvider);
    // Headings only: a list never shows an invoice's lines, payments, files or returns, and a
    // list of thousands would keep them all; the invoice's own page reads it whole.
    co_return co_await repository->listInvoiceHeadings(std::move(query));
}

QCoro::Task<> InvoiceListController::search(QString text)
{
    const QString trimmed = text.trimmed();
    std::optional<QString> query;
    if (!trimmed.isEmpty())
        query = trimmed;
    if (query == m_query)
        co_return;
    m_query = std::move(query);
    co_await guarded(load());
}

QCoro::Task<> InvoiceListController::filterByStatus(std::optional<InvoiceStatus> status)
{
    m_status = status;
    co_await guarded(load());
}

QCoro::Task<> InvoiceListController::filterDateRange(std::optional<QDate> from,
                                                     std::optional<QDate> to)
{
    m_from = from;
    m_to = to;
    co_await guarded(load());
}

QCoro::Task<> InvoiceListController::filterOverdue(bool overdueOnly)
{
    if (overdueOnly == m_overdueOnly)
        co_return;
    m_overdueOnly = overdueOnly;
    co_await guarded(load());
}

} // namespace orvane

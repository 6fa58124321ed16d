/*
 * Fills the invoices tab and the cheques tab with a list that follows a controller in the provider
 * container. Each constructor builds the rows, wires their actions to the controller, and then
 * follows its state. A press goes out to the controller, and the new state comes back through the
 * subscription and is shown. The rows must exist before follow() is called, because it renders at
 * once.
 */
#include "features/parties/party_records_tabs.h"

#include "features/parties/party_detail_tasks.h"
#include "invoicing/invoice_labels.h"
#include "invoicing/invoice_list_controller.h"
#include "invoicing/invoicing_providers.h"
#include "invoicing/party_invoices_controller.h"
#include "nav/routes.h"
#include "parties/party_statement_export.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "treasury/cheque_display.h"
#include "treasury/treasury_providers.h"
#include "widgets/invoice_status_badge.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/record_rows.h"
#include "widgets/router_entry.h"
#include "widgets/theme_application.h"

#include <QVBoxLayout>

namespace orvane {

// The container is kept by reference, so it has to outlive the tab.
PartyRecordsTab::PartyRecordsTab(ProviderContainer& container, qint64 partyId, QWidget* parent)
    : QWidget(parent), m_container(container), m_partyId(partyId)
{
}

// ---- invoices ----

PartyInvoicesTab::PartyInvoicesTab(ProviderContainer& container, qint64 partyId, QWidget* parent)
    : PartyRecordsTab(container, partyId, parent)
{
    auto* column = bareColumn(this);
    m_rows = makeRecordRows<Invoice>(
        {.list = kKeys.list, .loading = kKeys.loading, .showMore = kKeys.loadMore},
        QStringLiteral("receipt_long"), kEmptyText,
        [](const Invoice& invoice) { return rowKey(invoice.id); },
        [](const Invoice& invoice) {
            return RecordFace{.title = invoiceTitle(invoice),
                              .detail = formatPartyDate(invoice.date),
                              .pill = invoiceStatusLabel(invoice.status),
                              .pillInk = invoiceStatusColor(currentOrvaneTheme(), invoice.status),
                              .amount = invoice.total};
        },
        this);
    column->addWidget(m_rows);
    // Read when used: an invalidation puts a new controller behind the same key.
    const auto list = [this]() -> PartyInvoicesController& {
        return m_container.read(partyInvoicesControllerProvider(m_partyId).notifier());
    };
    // The first action loads the list, the second asks for a further page and passes the retry
    // flag on, and the third opens a row, looking its record up by position at the moment of the
    // press.
    m_rows->setActions([list] { runPartyTask(list().load()); },
                       [list](bool retry) { runPartyTask(list().loadMore(retry)); },
                       [this](int row) {
                           // The type travels in the address, so a purchase opens as a purchase.
                           pushPartyRoute(&m_container, invoiceDetailRoute(m_rows->item(row)));
                       });
    // The state is read from the container on each call, so the rows show what it holds at that
    // moment.
    follow(partyInvoicesControllerProvider(m_partyId), [this] {
        m_rows->showState(m_container.read(partyInvoicesControllerProvider(m_partyId)),
                          [](const InvoiceListLoaded& loaded) { return loaded.invoices; });
    });
}

// ---- cheques ----

ChequeListQuery PartyChequesTab::queryFor(qint64 partyId)
{
    // All but the party keeps the query's defaults. The query is also the provider's key, so the
    // reads and the subscription must build it here to reach the same controller.
    ChequeListQuery query;
    query.partyId = partyId;
    return query;
}

PartyChequesTab::PartyChequesTab(ProviderContainer& container, qint64 partyId, QWidget* parent)
    : PartyRecordsTab(container, partyId, parent)
{
    auto* column = bareColumn(this);
    m_rows = makeRecordRows<Cheque>(
        {.list = kKeys.list, .loading = kKeys.loading, .showMore = kKeys.loadMore},
        QStringLiteral("payments"), kEmptyText,
        [](const Cheque& cheque) { return rowKey(cheque.id); },
        [](const Cheque& cheque) {
            // The pill's text depends on the cheque's direction as well as its status, its colour
            // on the status alone.
            return RecordFace{
                .title = cheque.chequeNumber + QStringLiteral(" · ") + cheque.bankName,
                .titleRole = TextRole::titleSmall,
                .detail = QStringLiteral("سررسید ") + formatPartyDate(cheque.dueDate),
                .pill = chequeStatusLabel(cheque.status, cheque.direction),
                .pillInk = chequeStatusColor(currentOrvaneTheme().scheme, cheque.status),
                .amount = cheque.amount};
        },
        this);
    column->addWidget(m_rows);
    // Looked up at each use, as in the invoices tab; a kept reference could outlive a replaced
    // controller.
    const auto list = [this]() -> ChequeListController& {
        return m_container.read(chequeListControllerProvider(queryFor(m_partyId)).notifier());
    };
    // The first action is reload() here, where the invoices tab calls load().
    m_rows->setActions([list] { runPartyTask(list().reload()); },
                       [list](bool retry) { runPartyTask(list().loadMore(retry)); },
                       [this](int row) {
                           // The id alone makes a cheque's address, while an invoice's is built
                           // from the whole record.
                           pushPartyRoute(&m_container,
                                          routes::withId(routes::kCheque, m_rows->item(row).id));
                       });
    follow(chequeListControllerProvider(queryFor(m_partyId)), [this] {
        m_rows->showState(m_container.read(chequeListControllerProvider(queryFor(m_partyId))),
                          [](const ChequeListLoaded& loaded) { return loaded.cheques; });
    });
}

} // namespace orvane

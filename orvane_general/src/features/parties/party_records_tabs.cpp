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
#include "widgets/empty_state_view.h"
#include "widgets/error_state_view.h"
#include "widgets/invoice_status_badge.h"
#include "widgets/layout_clearing.h"
#include "widgets/money_text.h"
#include "widgets/paged_list_footer.h"
#include "widgets/progress_spinner.h"
#include "widgets/router_entry.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orvane {

namespace {

QLabel* recordText(const QString& text, TextRole role, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(currentOrvaneTheme().font(role));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QWidget* recordSpinner(const QString& key)
{
    auto* box = new QWidget;
    box->setObjectName(key);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(32, 32, 32, 32);
    column->addWidget(new ProgressSpinner(36, box), 0, Qt::AlignCenter);
    return box;
}

// The start column over the amount at the end, in one tappable card.
SoftCard* recordCard(QWidget* start, qint64 amount, const QString& key)
{
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    start->setParent(content);
    row->addWidget(start, 1);
    auto* money = new MoneyText(amount, content);
    money->setFont(currentOrvaneTheme().font(TextRole::titleMedium));
    row->addWidget(money, 0, Qt::AlignVCenter);
    auto* card = new SoftCard(content);
    card->setPadding(QMargins(16, 12, 16, 12));
    card->setObjectName(key);
    return card;
}

// A list's rows, then the footer that offers the next page, in one column.
template<typename Items, typename MakeRow>
QWidget* recordColumn(const Items& items, MakeRow makeRow, bool hasMore, bool loadMoreFailed,
                      const QString& loadMoreKey, std::function<void()> more,
                      std::function<void()> retry)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (const auto& item : items)
        column->addWidget(makeRow(item));
    auto* footer = new PagedListFooter(std::move(retry), body);
    footer->setOnShowMore(
        [footer, more = std::move(more)] {
            footer->setLoading(true);
            more();
        },
        loadMoreKey);
    footer->setState(hasMore, loadMoreFailed);
    column->addWidget(footer);
    return body;
}

} // namespace

// ---- invoices ----

QString PartyInvoicesTab::rowKey(qint64 invoiceId)
{
    return QStringLiteral("party-invoice-%1").arg(invoiceId);
}

PartyInvoicesTab::PartyInvoicesTab(ProviderContainer& container, qint64 partyId, QWidget* parent)
    : QWidget(parent), m_container(container), m_partyId(partyId)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_list = m_container.listen(partyInvoicesControllerProvider(m_partyId),
                                [this](const auto&, const InvoiceListState&) { render(); });
    render();
}

void PartyInvoicesTab::render()
{
    const InvoiceListState state = m_container.read(partyInvoicesControllerProvider(m_partyId));
    // Read when used: an invalidation puts a new controller behind the same key.
    const auto list = [this]() -> PartyInvoicesController& {
        return m_container.read(partyInvoicesControllerProvider(m_partyId).notifier());
    };
    QWidget* next = nullptr;
    if (std::holds_alternative<InvoiceListLoading>(state)) {
        next = recordSpinner(kLoadingKey);
    } else if (const auto* error = std::get_if<InvoiceListError>(&state)) {
        next = new ErrorStateView(error->message, [list] { runPartyTask(list().load()); });
    } else {
        const auto& loaded = std::get<InvoiceListLoaded>(state);
        if (loaded.invoices.empty())
            next = new EmptyStateView(QStringLiteral("receipt_long"), kEmptyText);
        else
            next = recordColumn(
                loaded.invoices, [this](const Invoice& invoice) { return buildRow(invoice); },
                loaded.hasMore, loaded.loadMoreFailed, kLoadMoreKey,
                [list] { runPartyTask(list().loadMore()); },
                [list] { runPartyTask(list().loadMore(true)); });
    }
    if (m_body)
        discardLater(m_body);
    m_body = next;
    m_column->addWidget(next);
}

QWidget* PartyInvoicesTab::buildRow(const Invoice& invoice)
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    auto* start = new QWidget;
    auto* column = new QVBoxLayout(start);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(
        recordText(invoiceTitle(invoice), TextRole::titleMedium, scheme.onSurface, start));
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(recordText(formatPartyDate(invoice.date), TextRole::bodySmall,
                               scheme.onSurfaceVariant, start));
    line->addWidget(new InvoiceStatusBadge(invoice.status, start));
    line->addStretch(1);
    column->addLayout(line);
    SoftCard* card = recordCard(start, invoice.total, rowKey(invoice.id));
    // The type travels in the address, so a purchase opens as a purchase.
    card->setOnTap([container = &m_container, target = invoiceDetailRoute(invoice)] {
        pushPartyRoute(container, target);
    });
    return card;
}

// ---- cheques ----

QString PartyChequesTab::rowKey(qint64 chequeId)
{
    return QStringLiteral("party-cheque-%1").arg(chequeId);
}

ChequeListQuery PartyChequesTab::queryFor(qint64 partyId)
{
    ChequeListQuery query;
    query.partyId = partyId;
    return query;
}

PartyChequesTab::PartyChequesTab(ProviderContainer& container, qint64 partyId, QWidget* parent)
    : QWidget(parent), m_container(container), m_partyId(partyId)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_list = m_container.listen(chequeListControllerProvider(queryFor(m_partyId)),
                                [this](const auto&, const ChequeListState&) { render(); });
    render();
}

void PartyChequesTab::render()
{
    const ChequeListQuery query = queryFor(m_partyId);
    const ChequeListState state = m_container.read(chequeListControllerProvider(query));
    const auto list = [this]() -> ChequeListController& {
        return m_container.read(chequeListControllerProvider(queryFor(m_partyId)).notifier());
    };
    QWidget* next = nullptr;
    if (std::holds_alternative<ChequeListLoading>(state)) {
        next = recordSpinner(kLoadingKey);
    } else if (const auto* error = std::get_if<ChequeListError>(&state)) {
        next = new ErrorStateView(error->message, [list] { runPartyTask(list().reload()); });
    } else {
        const auto& loaded = std::get<ChequeListLoaded>(state);
        if (loaded.cheques.empty())
            next = new EmptyStateView(QStringLiteral("payments"), kEmptyText);
        else
            next = recordColumn(
                loaded.cheques, [this](const Cheque& cheque) { return buildRow(cheque); },
                loaded.hasMore, loaded.loadMoreFailed, kLoadMoreKey,
                [list] { runPartyTask(list().loadMore()); },
                [list] { runPartyTask(list().loadMore(true)); });
    }
    if (m_body)
        discardLater(m_body);
    m_body = next;
    m_column->addWidget(next);
}

QWidget* PartyChequesTab::buildRow(const Cheque& cheque)
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    auto* start = new QWidget;
    auto* column = new QVBoxLayout(start);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(recordText(cheque.chequeNumber + QStringLiteral(" · ") + cheque.bankName,
                                 TextRole::titleSmall, scheme.onSurface, start));
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(recordText(QStringLiteral("سررسید ") + formatPartyDate(cheque.dueDate),
                               TextRole::bodySmall, scheme.onSurfaceVariant, start));
    const QColor tone = chequeStatusColor(scheme, cheque.status);
    auto* badge = recordText(chequeStatusLabel(cheque.status, cheque.direction),
                             TextRole::labelSmall, tone, start);
    QColor fill = tone;
    fill.setAlphaF(0.12);
    badge->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; "
                                        "padding: 2px 8px; }")
                             .arg(fill.name(QColor::HexArgb)));
    line->addWidget(badge);
    line->addStretch(1);
    column->addLayout(line);
    SoftCard* card = recordCard(start, cheque.amount, rowKey(cheque.id));
    card->setOnTap([container = &m_container, id = cheque.id] {
        pushPartyRoute(container, routes::withId(routes::kCheque, id));
    });
    return card;
}

} // namespace orvane

/*
 * Loads one party's invoices for a cheque and turns the user's ticks into a spread of its amount.
 * The result is not stored: allocations() works it out from m_amount, m_selection and m_invoices
 * at each call, and render() redraws the card from the same fields. A change therefore sets the
 * fields first, then renders, then reports through m_onChanged. load() fills m_invoices or m_error
 * in the background, and a reply that a later load has overtaken is dropped.
 */
#include "features/treasury/cheque_invoice_picker.h"

#include "formatting/formatting_providers.h"
#include "formatting/money_format.h"
#include "foundation/invoicing_exception.h"
#include "platform/async/guarded.h"
#include "platform/ui/after_next_frame.h"
#include "platform/ui/detached.h"
#include "widgets/check_rows.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/layout_clearing.h"
#include "widgets/material_icons.h"
#include "widgets/progress_spinner.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvane {

ChequeInvoicePicker::ChequeInvoicePicker(ProviderContainer& container, qint64 partyId,
                                         ChequeDirection direction, qint64 amount,
                                         OnChanged onChanged, QWidget* parent)
    : QWidget(parent), m_container(container), m_partyId(partyId), m_direction(direction),
      m_amount(amount), m_onChanged(std::move(onChanged)),
      m_money(container.read(moneyFormatterProvider))
{
    setObjectName(kKey);
    auto* content = new QWidget;
    auto* column = bareColumn(content, 4);
    m_header = new QToolButton(content);
    m_header->setObjectName(kTileKey);
    m_header->setText(QStringLiteral("بابت فاکتور (اختیاری)"));
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_header->setAutoRaise(true);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont headerFont = m_header->font();
    headerFont.setWeight(QFont::Medium);
    m_header->setFont(headerFont);
    connect(m_header, &QToolButton::clicked, this, [this] { setExpanded(!m_expanded); });
    column->addWidget(m_header);
    m_subtitle = new QLabel(content);
    m_subtitle->setWordWrap(true);
    m_subtitle->setProperty("orvaneTone", QStringLiteral("variant"));
    column->addWidget(m_subtitle);
    m_body = new QWidget(content);
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 4, 0, 0);
    body->setSpacing(2);
    m_rows = new PagedListView(m_body);
    m_rows->setObjectName(kListKey);
    m_rows->setAccessibleName(m_header->text());
    m_model = new PagedRowsModel<Invoice>(
        [](const Invoice& invoice) { return invoiceKey(invoice.id); },
        [this](const Invoice& invoice, int role) -> QVariant {
            // The model keeps no ticks of its own. m_selection is their one home, so toggle() has
            // no rows to change and the row data cannot disagree with the reported spread.
            const bool ticked =
                std::find(m_selection.begin(), m_selection.end(), invoice.id) != m_selection.end();
            switch (role) {
            case Qt::DisplayRole:
                // An invoice without a number is named by its id, so id 42 still gets a title that
                // tells it from the others.
                return QStringLiteral("فاکتور ") +
                       invoice.number.value_or(QString::number(invoice.id));
            case CheckRowDelegate::kSubtitleRole:
                return QStringLiteral("مانده: ") +
                       m_money.formatWithUnit(invoice.outstandingTotal.value_or(0));
            // The accessible text joins title and balance, because the balance otherwise sits in a
            // role of the delegate's own that a screen reader does not ask for.
            case Qt::AccessibleTextRole:
                return QStringLiteral("فاکتور ") +
                       invoice.number.value_or(QString::number(invoice.id)) +
                       QStringLiteral("، مانده: ") +
                       m_money.formatWithUnit(invoice.outstandingTotal.value_or(0));
            case CheckRowDelegate::kTickedRole:
                return ticked;
            case Qt::CheckStateRole:
                return ticked ? Qt::Checked : Qt::Unchecked;
            // A row stays tickable even when earlier ticks have used up the whole amount.
            case CheckRowDelegate::kTickableRole:
                return true;
            default:
                return {};
            }
        },
        m_rows);
    m_rows->setModel(m_model);
    m_rows->setItemDelegate(new CheckRowDelegate(CheckRowDelegate::Look::plain, m_rows));
    // It sits in the form's page, which scrolls.
    m_rows->setFitsRows(true);
    connect(m_rows, &PagedListView::rowChosen, this, [this](const QModelIndex& index) {
        // An invalid index has row -1, which matches no item of the model.
        if (index.isValid())
            toggle(m_model->item(index.row()).id);
    });
    body->addWidget(m_rows);
    m_bodyColumn = new QVBoxLayout;
    m_bodyColumn->setSpacing(2);
    body->addLayout(m_bodyColumn);
    column->addWidget(m_body);
    auto* card = new SoftCard(content, this);
    // It sits inside the form's card.
    card->setFlat(true);
    auto* outer = bareColumn(this);
    outer->addWidget(card);
    // render() touches the header, subtitle, rows and body column, so it has to wait until they
    // exist. It comes before load() so that the card already has its waiting state while the
    // request runs.
    render();
    runDetached(load());
}

void ChequeInvoicePicker::setParty(qint64 partyId, ChequeDirection direction)
{
    // Setting the same pair again must return here, or the user's ticks would be lost and the list
    // loaded again for nothing.
    if (partyId == m_partyId && direction == m_direction)
        return;
    m_partyId = partyId;
    m_direction = direction;
    // The ticks are ids from the old list and mean nothing for the new party, so they go with it.
    // Resetting m_invoices, rather than storing an empty list, marks the picker as loading.
    m_selection.clear();
    m_invoices.reset();
    m_error.reset();
    m_model->setItems({});
    render();
    runDetached(load());
    emitLater();
}

void ChequeInvoicePicker::setAmount(qint64 amount)
{
    if (amount == m_amount)
        return;
    m_amount = amount;
    render();
    emitLater();
}

void ChequeInvoicePicker::setExpanded(bool expanded)
{
    m_expanded = expanded;
    render();
}

std::vector<ChequeAllocation> ChequeInvoicePicker::allocations() const
{
    // While the list is loading there are no invoices to spread over, so an empty list is passed.
    return chequeAllocations(m_amount, m_selection, m_invoices.value_or(std::vector<Invoice>{}));
}

void ChequeInvoicePicker::toggle(qint64 invoiceId)
{
    // A new tick goes to the end, because the order decides which invoice is paid first. Ticking
    // 7, then 3, gives 7, 3; unticking 7 and ticking it again gives 3, 7.
    const auto found = std::find(m_selection.begin(), m_selection.end(), invoiceId);
    if (found == m_selection.end())
        m_selection.push_back(invoiceId);
    else
        m_selection.erase(found);
    render();
    if (m_onChanged)
        m_onChanged(allocations());
}

void ChequeInvoicePicker::emitLater()
{
    // Never while the form is being rebuilt around us.
    afterNextFrame(this, [this] {
        // The spread is worked out when the frame has passed, not when the change was made:
        // setAmount(500) and setAmount(700) in one frame both report the spread of 700.
        if (m_onChanged)
            m_onChanged(allocations());
    });
}

QCoro::Task<> ChequeInvoicePicker::load()
{
    // Each load takes the next number and compares it after the wait. If the party changes during
    // load 1, load 2 raises m_generation to 2, and the reply or failure of load 1 finds 1 != 2 and
    // leaves the new party's state alone.
    const int generation = ++m_generation;
    try {
        std::vector<Invoice> invoices =
            co_await guarded(this, loadChequeInvoiceChoices(m_container, m_partyId, m_direction));
        if (generation != m_generation)
            co_return;
        m_invoices = std::move(invoices);
        m_error.reset();
        m_model->setItems(PagedItems<Invoice>(*m_invoices));
    } catch (const InvoicingException& error) {
        if (generation != m_generation)
            co_return;
        // A failure stores an empty list because an unset one means still loading, and the spinner
        // would hide the message.
        m_invoices = std::vector<Invoice>{};
        m_error = error.message();
    } catch (...) {
        if (generation != m_generation)
            co_return;
        m_invoices = std::vector<Invoice>{};
        m_error = QStringLiteral("پاسخ سرور خوانده نشد.");
    }
    render();
}

void ChequeInvoicePicker::render()
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    m_header->setIcon(
        materialIcon(m_expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                     theme.scheme.onSurfaceVariant, 20));
    const std::vector<ChequeAllocation> spread = allocations();
    qint64 sum = 0;
    for (const ChequeAllocation& allocation : spread)
        sum += allocation.amount;
    // The subtitle is set before the return for a folded card, so the linked sum can be read
    // without opening it.
    m_subtitle->setText(
        !m_selection.empty()
            ? QStringLiteral("به فاکتورها وصل می‌شود: ") +
                  m_money.formatWithUnit(sum)
            : QStringLiteral(
                  "اگر این چک برای تسویه‌ی فاکتوری است، آن را "
                  "انتخاب کنید."));
    // Clearing comes before the returns below; otherwise the spinner or message of the previous
    // state would stay beside the new one.
    clearLayout(m_bodyColumn);
    m_body->setVisible(m_expanded);
    // The rows read the ticks as they paint.
    m_rows->setVisible(m_invoices && !m_error && !m_invoices->empty());
    m_rows->viewport()->update();
    if (!m_expanded)
        return;
    if (!m_invoices) {
        m_bodyColumn->addWidget(new ProgressSpinner(36, m_body), 0, Qt::AlignCenter);
        return;
    }
    // The error must be tested before the empty list: a failed load leaves both, and the other
    // order would tell the user that the party has no open invoices.
    if (m_error) {
        auto* failed = new QLabel(*m_error, m_body);
        failed->setWordWrap(true);
        failed->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.error.name()));
        m_bodyColumn->addWidget(failed);
        return;
    }
    if (m_invoices->empty()) {
        auto* empty = new QLabel(
            QStringLiteral("این طرف‌حساب فاکتور بازی ندارد."), m_body);
        empty->setObjectName(kEmptyKey);
        m_bodyColumn->addWidget(empty);
        return;
    }
    // A cheque of 1000 whose ticked invoices take 600 shows 400 left over. Without ticks the line
    // is left out, as the subtitle then explains what ticking is for.
    if (!m_selection.empty() && sum < m_amount) {
        auto* leftover = new QLabel(
            QStringLiteral("مبلغ ") + m_money.formatWithUnit(m_amount - sum) +
                QStringLiteral(
                    " از چک به فاکتوری وصل نمی‌شود و بعداً "
                    "می‌توانید وصلش کنید."),
            m_body);
        leftover->setObjectName(kLeftoverKey);
        leftover->setWordWrap(true);
        m_bodyColumn->addWidget(leftover);
    }
}

} // namespace orvane

#pragma once

// The chosen party's open invoices that a new cheque can pay, in a card that folds open: the user
// ticks the ones the cheque pays and the amount spreads over them in ticking order. Reports the
// allocations after every tick, and after the frame in which the party, direction or amount
// changed.

#include "formatting/money_format.h"
#include "invoicing/cheque_invoice_choices.h"
#include "invoicing/models/invoice.h"
#include "platform/providers/providers.h"
#include "widgets/kit/record_key.h"
#include "widgets/paged_list_view.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace orvane {

class ChequeInvoicePicker : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kKey = QStringLiteral("cheque-form-invoice-picker");
    static inline const QString kTileKey = QStringLiteral("cheque-form-invoices-tile");
    static inline const QString kEmptyKey = QStringLiteral("cheque-form-invoices-empty");
    static inline const QString kLeftoverKey = QStringLiteral("cheque-form-invoices-leftover");
    static constexpr RecordKey invoiceKey{"cheque-form-invoice-%1"};
    static inline const QString kListKey = QStringLiteral("cheque-form-invoices");

    using OnChanged = std::function<void(const std::vector<ChequeAllocation>&)>;

    ChequeInvoicePicker(ProviderContainer& container, qint64 partyId, ChequeDirection direction,
                        qint64 amount, OnChanged onChanged, QWidget* parent = nullptr);

    // A new party or direction clears the ticks and loads again; a new amount only spreads anew.
    void setParty(qint64 partyId, ChequeDirection direction);
    void setAmount(qint64 amount);

    std::vector<ChequeAllocation> allocations() const;
    const std::vector<qint64>& selection() const { return m_selection; }
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    void toggle(qint64 invoiceId);
    // The invoices' rows, each with its tick box; a click, Enter or Space ticks one.
    PagedListView* rows() const { return m_rows; }

private:
    QCoro::Task<> load();
    void render();
    void emitLater();

    ProviderContainer& m_container;
    qint64 m_partyId;
    ChequeDirection m_direction;
    qint64 m_amount;
    OnChanged m_onChanged;
    MoneyFormatter m_money;
    std::optional<std::vector<Invoice>> m_invoices;
    std::optional<QString> m_error;
    std::vector<qint64> m_selection;
    bool m_expanded = false;
    int m_generation = 0;

    QToolButton* m_header = nullptr;
    QLabel* m_subtitle = nullptr;
    QWidget* m_body = nullptr;
    // The spinner, the failure, the empty text and the leftover line, after the rows.
    QVBoxLayout* m_bodyColumn = nullptr;
    PagedListView* m_rows = nullptr;
    PagedRowsModel<Invoice>* m_model = nullptr;
};

} // namespace orvane

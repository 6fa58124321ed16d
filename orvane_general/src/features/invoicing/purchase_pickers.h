#pragma once

// The two sheets the invoice form opens for a return or a purchase: the issued invoice a return
// comes back from, and the service that carries a side cost (freight and the like), with the
// standard freight service made in one press. Each offers only the first page of its list.

#include "catalog/models/product.h"
#include "invoicing/models/invoice.h"
#include "invoicing/models/invoice_enums.h"
#include "invoicing/picker_list.h"
#include "platform/providers/providers.h"
#include "widgets/paged_list_view.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QPushButton;
class QVBoxLayout;

namespace orvane {

class OriginalInvoicePicker : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxWidth = 640;
    static inline const QString kKey = QStringLiteral("original-invoice-picker");
    static inline const QString kListKey = QStringLiteral("original-invoice-list");
    // "original-invoice-<id>".
    static QString rowKey(qint64 invoiceId);
    // Sales for a sales return, purchase for a purchase return.
    static InvoiceType originalTypeOf(InvoiceType returnType);
    // Only these may be returned from: drafts and cancelled invoices never are.
    static bool isOffered(InvoiceStatus status);

    // `type` is the type of the invoices offered.
    OriginalInvoicePicker(ProviderContainer& container, InvoiceType type, qint64 partyId,
                          std::function<void(Invoice)> picked, QWidget* parent = nullptr);

    // The first page again; also the retry.
    void load();
    // None until the first load succeeds.
    const std::optional<std::vector<Invoice>>& invoices() const { return m_list->items(); }
    const std::optional<QString>& error() const { return m_list->error(); }

    // The painted rows; a click, Enter or Space picks one.
    PagedListView* rows() const { return m_rows; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();

    InvoiceType m_type;
    std::function<void(Invoice)> m_picked;
    PickerList<Invoice>* m_list = nullptr;
    QVBoxLayout* m_body = nullptr;
    PagedListView* m_rows = nullptr;
    PagedRowsModel<Invoice>* m_model = nullptr;
    QWidget* m_face = nullptr;
};

class SideCostPicker : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxWidth = 640;
    static inline const QString kKey = QStringLiteral("side-cost-picker");
    static inline const QString kListKey = QStringLiteral("side-cost-services");
    static inline const QString kCreateFreightKey = QStringLiteral("side-cost-create-freight");
    static inline const QString kFreightName = QStringLiteral("کرایه حمل");
    static inline const QString kEmptyText = QStringLiteral("هنوز خدمتی تعریف نشده است.");
    // "side-cost-service-<id>".
    static QString rowKey(qint64 productId);

    SideCostPicker(ProviderContainer& container, std::function<void(Product)> picked,
                   QWidget* parent = nullptr);

    // The first page of active services again; also the retry.
    void load();
    // Makes a new freight service and picks it; a new one on every press.
    void createFreight();
    const std::optional<std::vector<Product>>& services() const { return m_list->items(); }
    const std::optional<QString>& error() const { return m_list->error(); }
    bool isCreating() const { return m_creating; }

    PagedListView* rows() const { return m_rows; }

private:
    QCoro::Task<> create();
    void render();

    ProviderContainer& m_container;
    std::function<void(Product)> m_picked;
    PickerList<Product>* m_list = nullptr;
    bool m_creating = false;
    QPushButton* m_createFreight = nullptr;
    QVBoxLayout* m_body = nullptr;
    PagedListView* m_rows = nullptr;
    PagedRowsModel<Product>* m_model = nullptr;
    QWidget* m_face = nullptr;
};

// Opens the picker of invoices of `type` of the party over the window of `anchor`; the picked
// invoice, or nothing when it is dismissed.
QCoro::Task<std::optional<Invoice>> showOriginalInvoicePicker(QWidget* anchor,
                                                              ProviderContainer& container,
                                                              InvoiceType type, qint64 partyId);
// The service picked or made, or nothing when it is dismissed.
QCoro::Task<std::optional<Product>> showSideCostPicker(QWidget* anchor,
                                                       ProviderContainer& container);

} // namespace orvane

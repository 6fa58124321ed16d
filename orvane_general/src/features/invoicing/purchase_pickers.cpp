#include "features/invoicing/purchase_pickers.h"

#include "api/connection_status.h"
#include "catalog/catalog_exception.h"
#include "formatting/jalali_format.h"
#include "foundation/invoicing_exception.h"
#include "invoicing/invoice_form_pickers.h"
#include "invoicing/picker_list.h"
#include "platform/async/guarded.h"
#include "platform/ui/detached.h"
#include "platform/ui/modal.h"
#include "widgets/empty_state_view.h"
#include "widgets/error_state_view.h"
#include "widgets/kit/column_box.h"
#include "widgets/layout_clearing.h"
#include "widgets/material_icons.h"
#include "widgets/money_text.h"
#include "widgets/picker_option_row.h"
#include "widgets/progress_spinner.h"
#include "widgets/theme_application.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvane {

namespace {

QVBoxLayout* pickerColumn(QWidget* sheet, const QString& title)
{
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(16, 4, 16, 16);
    column->setSpacing(8);
    auto* heading = new QLabel(title, sheet);
    heading->setObjectName(QStringLiteral("picker-title"));
    heading->setFont(currentOrvaneTheme().font(TextRole::titleMedium));
    heading->setWordWrap(true);
    column->addWidget(heading);
    return column;
}

QWidget* pickerSpinner()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->addStretch(1);
    column->addWidget(new ProgressSpinner(32, box), 0, Qt::AlignCenter);
    column->addStretch(1);
    return box;
}

// The rows in a scrolling column, a thin divider between two.
QScrollArea* pickerList(const QString& key, const std::vector<QWidget*>& rows)
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(key);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const auto [content, column] = columnBox(0, scroll);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) {
            auto* divider = new QFrame(content);
            divider->setFrameShape(QFrame::HLine);
            column->addWidget(divider);
        }
        rows[i]->setParent(content);
        column->addWidget(rows[i]);
    }
    column->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

} // namespace

// ---- OriginalInvoicePicker ----

QString OriginalInvoicePicker::rowKey(qint64 invoiceId)
{
    return QStringLiteral("original-invoice-%1").arg(invoiceId);
}

InvoiceType OriginalInvoicePicker::originalTypeOf(InvoiceType returnType)
{
    return returnType == InvoiceType::purchaseReturn ? InvoiceType::purchase : InvoiceType::sales;
}

bool OriginalInvoicePicker::isOffered(InvoiceStatus status)
{
    return offeredAsOriginal(status);
}

OriginalInvoicePicker::OriginalInvoicePicker(ProviderContainer& container, InvoiceType type,
                                             qint64 partyId, std::function<void(Invoice)> picked,
                                             QWidget* parent)
    : QWidget(parent), m_type(type), m_picked(std::move(picked)),
      m_list(new PickerList<Invoice>(
          [&container, type, partyId] { return readOriginalsToPick(container, type, partyId); },
          this))
{
    connect(m_list, &PickerListNotifier::changed, this, [this] { render(); });
    setObjectName(kKey);
    QVBoxLayout* column =
        pickerColumn(this, type == InvoiceType::purchase ? QStringLiteral("انتخاب فاکتور خرید")
                                                         : QStringLiteral("انتخاب فاکتور فروش"));
    m_body = new QVBoxLayout;
    column->addLayout(m_body, 1);
    load();
}

void OriginalInvoicePicker::load()
{
    m_list->load();
}

void OriginalInvoicePicker::render()
{
    clearLayout(m_body);
    QWidget* shown = nullptr;
    if (error()) {
        shown = new ErrorStateView(*error(), [this] { load(); });
    } else if (!invoices()) {
        shown = pickerSpinner();
    } else if (invoices()->empty()) {
        shown = new EmptyStateView(
            QStringLiteral("receipt_long"),
            m_type == InvoiceType::purchase
                ? QStringLiteral("فاکتور خرید صادرشده‌ای از این "
                                 "تأمین‌کننده نیست.")
                : QStringLiteral(
                      "فاکتور فروش صادرشده‌ای برای این مشتری "
                      "نیست."));
    } else {
        std::vector<QWidget*> rows;
        for (const Invoice& invoice : *invoices()) {
            const QString number = invoice.number && !invoice.number->isEmpty()
                                       ? *invoice.number
                                       : QStringLiteral("-");
            auto* row = new PickerOptionRow(QStringLiteral("receipt_long"),
                                            QStringLiteral("شماره ") + number,
                                            formatJalali(invoice.date.date()));
            row->setObjectName(rowKey(invoice.id));
            row->addTrailing(new MoneyText(invoice.total));
            connect(row, &PickerOptionRow::clicked, this, [this, invoice] { m_picked(invoice); });
            rows.push_back(row);
        }
        shown = pickerList(kListKey, rows);
    }
    m_body->addWidget(shown, 1);
    shown->show();
}

// ---- SideCostPicker ----

QString SideCostPicker::rowKey(qint64 productId)
{
    return QStringLiteral("side-cost-service-%1").arg(productId);
}

SideCostPicker::SideCostPicker(ProviderContainer& container, std::function<void(Product)> picked,
                               QWidget* parent)
    : QWidget(parent), m_container(container), m_picked(std::move(picked)),
      m_list(
          new PickerList<Product>([&container] { return readSideCostServices(container); }, this))
{
    connect(m_list, &PickerListNotifier::changed, this, [this] { render(); });
    setObjectName(kKey);
    QVBoxLayout* column = pickerColumn(this, QStringLiteral("هزینه جانبی (حمل، باربری…)"));
    auto* explanation = new QLabel(
        QStringLiteral(
            "هزینه جانبی را با یک «خدمت» ثبت می‌کنید. "
            "به‌صورت پیش‌فرض به بهای تمام‌شده‌ی کالاهای "
            "همین "
            "فاکتور اضافه می‌شود."),
        this);
    explanation->setWordWrap(true);
    explanation->setProperty("orvaneTone", QStringLiteral("variant"));
    explanation->setFont(currentOrvaneTheme().font(TextRole::bodySmall));
    column->addWidget(explanation);
    m_createFreight = new QPushButton(QStringLiteral("افزودن «") + kFreightName + u'»', this);
    m_createFreight->setObjectName(kCreateFreightKey);
    m_createFreight->setProperty("orvaneVariant", QStringLiteral("tonal"));
    m_createFreight->setIcon(materialIcon(QStringLiteral("local_shipping"),
                                          currentOrvaneTheme().scheme.onSecondaryContainer, 18));
    m_createFreight->setCursor(Qt::PointingHandCursor);
    connect(m_createFreight, &QPushButton::clicked, this, [this] { createFreight(); });
    column->addWidget(m_createFreight);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    m_body = new QVBoxLayout;
    column->addLayout(m_body, 1);
    load();
}

void SideCostPicker::load()
{
    m_list->load();
}

void SideCostPicker::createFreight()
{
    if (m_creating)
        return;
    m_creating = true;
    render();
    runDetached(create());
}

QCoro::Task<> SideCostPicker::create()
{
    QString failure;
    try {
        Product created = co_await guarded(this, createSideCostService(m_container, kFreightName));
        // The sheet closes with it; creating stays set so a second press cannot make another.
        m_picked(std::move(created));
        co_return;
    } catch (const CatalogException& failed) {
        failure = failed.message();
    } catch (...) {
        failure = genericFallbackText();
    }
    m_creating = false;
    // A list load under way would show its list over the failure: the list drops it.
    m_list->showFailure(std::move(failure));
}

void SideCostPicker::render()
{
    m_createFreight->setEnabled(!m_creating);
    clearLayout(m_body);
    QWidget* shown = nullptr;
    if (error()) {
        shown = new ErrorStateView(*error(), [this] { load(); });
    } else if (!services()) {
        shown = pickerSpinner();
    } else if (services()->empty()) {
        auto* empty = new QLabel(kEmptyText);
        empty->setObjectName(QStringLiteral("side-cost-empty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setProperty("orvaneTone", QStringLiteral("variant"));
        shown = empty;
    } else {
        std::vector<QWidget*> rows;
        for (const Product& service : *services()) {
            auto* row = new PickerOptionRow(QStringLiteral("miscellaneous_services"), service.name,
                                            QString());
            row->setObjectName(rowKey(service.id));
            connect(row, &PickerOptionRow::clicked, this, [this, service] { m_picked(service); });
            rows.push_back(row);
        }
        shown = pickerList(kListKey, rows);
    }
    m_body->addWidget(shown, 1);
    shown->show();
}

// ---- Show ----

QCoro::Task<std::optional<Invoice>> showOriginalInvoicePicker(QWidget* anchor,
                                                              ProviderContainer& container,
                                                              InvoiceType type, qint64 partyId)
{
    ProviderContainer* scope = &container;
    SheetOptions options;
    options.maxWidth = OriginalInvoicePicker::kMaxWidth;
    options.heightFactor = 0.7;
    co_return co_await showSheet<Invoice>(
        anchor,
        [scope, type, partyId](ModalCloser<Invoice> closer) -> QWidget* {
            return new OriginalInvoicePicker(*scope, type, partyId, [closer](Invoice picked) {
                closer.close(std::move(picked));
            });
        },
        options);
}

QCoro::Task<std::optional<Product>> showSideCostPicker(QWidget* anchor,
                                                       ProviderContainer& container)
{
    ProviderContainer* scope = &container;
    SheetOptions options;
    options.maxWidth = SideCostPicker::kMaxWidth;
    options.heightFactor = 0.6;
    co_return co_await showSheet<Product>(
        anchor,
        [scope](ModalCloser<Product> closer) -> QWidget* {
            return new SideCostPicker(
                *scope, [closer](Product picked) { closer.close(std::move(picked)); });
        },
        options);
}

} // namespace orvane

/*
 * Builds two picker sheets, one for the invoice a return refers to and one for a side cost
 * service. Each constructor connects its PickerList to render(), lays out its widgets and only
 * then calls load(), because render() uses the body layout, the rows and the model. render()
 * chooses between a face (error, spinner or empty text) and the painted rows, and
 * showPurchaseOptions() makes the swap in the body. A chosen row reaches the picked callback,
 * which the two show functions at the end wire to the closer of the sheet, so picking also ends
 * the awaiting coroutine.
 */
#include "features/invoicing/purchase_pickers.h"

#include "api/connection_status.h"
#include "catalog/catalog_exception.h"
#include "formatting/currency_unit.h"
#include "formatting/jalali_format.h"
#include "foundation/invoicing_exception.h"
#include "invoicing/invoice_form_pickers.h"
#include "invoicing/picker_list.h"
#include "platform/async/guarded.h"
#include "platform/ui/detached.h"
#include "platform/ui/modal.h"
#include "widgets/empty_state_view.h"
#include "widgets/error_state_view.h"
#include "widgets/layout_clearing.h"
#include "widgets/material_icons.h"
#include "widgets/money_formatter_scope.h"
#include "widgets/picker_sheet_parts.h"
#include "widgets/progress_spinner.h"
#include "widgets/row_painting.h"
#include "widgets/theme_application.h"
#include "widgets/theme_cached.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

// The layout is installed on the sheet itself, so this can be called once per widget; what a
// picker adds later goes below the heading.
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

// Returned without a parent: it gets one when showPurchaseOptions() adds it to the body. The equal
// stretches above and below keep the spinner in the middle of whatever height is left.
QWidget* pickerSpinner()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->addStretch(1);
    column->addWidget(new ProgressSpinner(32, box), 0, Qt::AlignCenter);
    column->addStretch(1);
    return box;
}

// What an option row shows beside its icon: the amount at its end, when it has one.
constexpr int kOptionIconRole = PagedListView::kFirstFreeRole;
// A role the row data does not answer reads as an empty string, so service rows have no second
// line.
constexpr int kOptionSubtitleRole = PagedListView::kFirstFreeRole + 1;
constexpr int kOptionAmountRole = PagedListView::kFirstFreeRole + 2; // rials, qint64

// Shared by paint() and measureRow(), so the height reserved for a row is worked out from the same
// fonts it is drawn with.
const PickerRowFonts& purchaseOptionFonts()
{
    return themeCached<PickerRowFonts>(TextRole::bodyLarge, [](const OrvaneTheme& theme) {
        return pickerRowFonts(theme, TextRole::bodySmall);
    });
}

// The amount's own font; paint() derives the smaller font of the unit from it.
const QFont& optionAmountFont()
{
    return themeCached<QFont>(TextRole::bodyLarge, [](const OrvaneTheme& theme) {
        QFont font = theme.font(TextRole::bodyLarge);
        font.setWeight(QFont::Bold);
        return font;
    });
}

// An option row as PickerOptionRow draws one, with the amount and its unit at the end.
class OptionRowDelegate final : public PagedRowDelegate
{
public:
    using PagedRowDelegate::PagedRowDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        PickerOption row{index.data(kOptionIconRole).toString(),
                         index.data(Qt::DisplayRole).toString(),
                         index.data(kOptionSubtitleRole).toString()};
        // An invalid variant means the row has no amount. A total of zero is still valid and is
        // drawn as a figure.
        const QVariant amount = index.data(kOptionAmountRole);
        QString figure, unit;
        const QFont bold = optionAmountFont();
        const QFont small = rowUnitFont(bold);
        if (amount.isValid()) {
            // Figure and unit label come from the same formatter, so the number cannot be shown
            // beside the name of another unit.
            const MoneyFormatter money = MoneyFormatterScope::of(option.widget);
            figure = money.format(amount.toLongLong());
            unit = currencyUnitLabel(money.unit());
            // Both texts are measured in the fonts they are drawn with, plus one pixel of slack
            // each. A figure 80 wide and a unit 20 wide give 81 + 4 + 21 = 106 for endWidth.
            const int figureWidth = QFontMetrics(bold).horizontalAdvance(figure) + 1;
            const int unitWidth = QFontMetrics(small).horizontalAdvance(unit) + 1;
            row.endWidth = figureWidth + 4 + unitWidth;
            // The closure borrows the painter, option, fonts and strings by reference, so it may
            // run only while paint() is on the stack. The two widths are captured by copy because
            // they belong to this inner block, which ends before paintPickerOption() is called.
            row.paintEnd = [&, figureWidth, unitWidth](const QRect& end) {
                const OrvaneColorScheme& s = currentOrvaneTheme().scheme;
                // Measured to fit: drawn whole.
                const int align = Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine;
                painter->setPen(s.onSurface);
                painter->setFont(bold);
                // The figure is laid from the start edge of the end area and the unit from its end
                // edge. Both helpers take option.direction, so the order mirrors in right-to-left
                // layouts and the 4 pixels counted in endWidth stay between them.
                painter->drawText(
                    boxFromStart(end, option.direction, 0, figureWidth, end.top(), end.height()),
                    align, figure);
                painter->setPen(s.onSurfaceVariant);
                painter->setFont(small);
                painter->drawText(
                    boxFromEnd(end, option.direction, 0, unitWidth, end.top(), end.height()), align,
                    unit);
            };
        }
        paintPickerOption(painter, option, purchaseOptionFonts(), row);
    }

protected:
    // The width is left at 0; only the height is worked out. It depends on whether there is a
    // subtitle, while an amount adds nothing because it is drawn beside the texts.
    QSize measureRow(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        return QSize(0, pickerOptionHeight(purchaseOptionFonts().textsHeight(
                            !index.data(kOptionSubtitleRole).toString().isEmpty())));
    }
};

// The rows of a picker's list, painted; `key` names the list, a click, Enter or Space on a row
// picks its record.
template<typename Item>
PagedListView* purchaseOptionList(const QString& key, QWidget* parent, PagedRowsModel<Item>*& model,
                                  typename PagedRowsModel<Item>::Data data,
                                  std::function<QString(const Item&)> rowKey,
                                  std::function<void(const Item&)> picked)
{
    auto* list = new PagedListView(parent);
    list->setObjectName(key);
    // Written through the reference into the picker's own member, while the list is the parent, so
    // the picker must not use the model after the list is gone.
    model = new PagedRowsModel<Item>(std::move(rowKey), std::move(data), list);
    list->setModel(model);
    list->setItemDelegate(new OptionRowDelegate(list));
    // Hidden until showPurchaseOptions() has rows for it. OriginalInvoicePicker::render() also
    // relies on this flag to tell when the rows first appear.
    list->hide();
    // The picked callback moves into the connection and lives as long as the list, so whatever it
    // captures must last that long too.
    QObject::connect(list, &PagedListView::rowChosen, list,
                     [model, picked = std::move(picked)](const QModelIndex& index) {
                         if (index.isValid())
                             picked(model->item(index.row()));
                     });
    return list;
}

// Shows the rows when there are any, else `face` (the spinner, the error, the empty text), which
// replaces the face shown before.
template<typename Item>
void showPurchaseOptions(QVBoxLayout* body, QWidget*& shownFace, PagedListView* list,
                         PagedRowsModel<Item>* model, const std::optional<std::vector<Item>>& items,
                         QWidget* face)
{
    // The old face may be the error view whose retry callback led here, so it is handed to
    // discardLater() and not deleted on the spot.
    if (shownFace)
        discardLater(shownFace);
    // Becomes null when the rows are shown, so the next call has nothing to discard.
    shownFace = face;
    // Adding the face to the body also gives it a parent. The model is left as it was: its earlier
    // rows stay in it, out of sight, until a list is shown again.
    if (face) {
        list->hide();
        body->addWidget(face, 1);
        face->show();
        return;
    }
    // Both render() methods pass no face only for a loaded list with entries; the empty fallback
    // just keeps a missing list from being dereferenced.
    model->setItems(PagedItems<Item>(items.value_or(std::vector<Item>{})));
    // Makes the first row current when none is, so Enter or Space has a row to act on. A current
    // row that is still valid is kept.
    if (!list->currentIndex().isValid() && model->rowCount() > 0)
        list->setCurrentIndex(model->index(0));
    list->show();
}

} // namespace

// ---- OriginalInvoicePicker ----

QString OriginalInvoicePicker::rowKey(qint64 invoiceId)
{
    return QStringLiteral("original-invoice-%1").arg(invoiceId);
}

// Everything except purchaseReturn maps to sales, even purchase itself, so pass only return types.
InvoiceType OriginalInvoicePicker::originalTypeOf(InvoiceType returnType)
{
    return returnType == InvoiceType::purchaseReturn ? InvoiceType::purchase : InvoiceType::sales;
}

bool OriginalInvoicePicker::isOffered(InvoiceStatus status)
{
    return offeredAsOriginal(status);
}

// The loader holds `container` by reference and the type and party by value. The container must
// therefore outlive the picker, and a retry asks for the same party's invoices as the first load.
OriginalInvoicePicker::OriginalInvoicePicker(ProviderContainer& container, InvoiceType type,
                                             qint64 partyId, std::function<void(Invoice)> picked,
                                             QWidget* parent)
    : QWidget(parent), m_type(type), m_picked(std::move(picked)),
      m_list(new PickerList<Invoice>(
          [&container, type, partyId] { return readOriginalsToPick(container, type, partyId); },
          this))
{
    // Connected before the first load so that its outcome is not missed. The signal is named
    // through the base class because a class template cannot declare signals of its own.
    connect(m_list, &PickerListNotifier::changed, this, [this] { render(); });
    setObjectName(kKey);
    QVBoxLayout* column =
        pickerColumn(this, type == InvoiceType::purchase ? QStringLiteral("انتخاب فاکتور خرید")
                                                         : QStringLiteral("انتخاب فاکتور فروش"));
    // Holds the rows and at most one face. Both are added with stretch 1, so whichever is visible
    // fills the space under the title.
    m_body = new QVBoxLayout;
    column->addLayout(m_body, 1);
    m_rows = purchaseOptionList<Invoice>(
        kListKey, this, m_model,
        [](const Invoice& invoice, int role) -> QVariant {
            // A number that is missing and one that is empty both show as "-", so the row still
            // has a title.
            const QString number = invoice.number && !invoice.number->isEmpty()
                                       ? *invoice.number
                                       : QStringLiteral("-");
            switch (role) {
            case Qt::DisplayRole:
                return QStringLiteral("شماره ") + number;
            // The title and date are painted as separate texts; here they are joined so that one
            // string describes the row to a screen reader.
            case Qt::AccessibleTextRole:
                return QStringLiteral("شماره ") + number + QStringLiteral("، ") +
                       formatJalali(invoice.date.date());
            case kOptionIconRole:
                return QStringLiteral("receipt_long");
            case kOptionSubtitleRole:
                return formatJalali(invoice.date.date());
            case kOptionAmountRole:
                return invoice.total;
            default:
                // Roles not listed get an invalid variant, which the view takes as "no value".
                return {};
            }
        },
        [](const Invoice& invoice) { return rowKey(invoice.id); },
        [this](const Invoice& invoice) { m_picked(invoice); });
    m_body->addWidget(m_rows, 1);
    load();
}

// Covers rows that arrived before the sheet was visible; render() covers those that arrive
// afterwards. A child that already took the focus keeps it.
void OriginalInvoicePicker::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // No field to type into: the arrows and Enter work from the rows at once.
    if (m_rows->isVisible() && !(focusWidget() && isAncestorOf(focusWidget())))
        m_rows->setFocus(Qt::OtherFocusReason);
}

void OriginalInvoicePicker::load()
{
    m_list->load();
}

// The order of the checks matters: an error wins even if an earlier list is still held, a missing
// list means loading, and only a loaded list can be empty.
void OriginalInvoicePicker::render()
{
    QWidget* face = nullptr;
    if (error()) {
        face = new ErrorStateView(*error(), [this] { load(); });
    } else if (!invoices()) {
        face = pickerSpinner();
    } else if (invoices()->empty()) {
        face = new EmptyStateView(
            QStringLiteral("receipt_long"),
            m_type == InvoiceType::purchase
                ? QStringLiteral("فاکتور خرید صادرشده‌ای از این "
                                 "تأمین‌کننده نیست.")
                : QStringLiteral(
                      "فاکتور فروش صادرشده‌ای برای این مشتری "
                      "نیست."));
    }
    // Must be read before showPurchaseOptions(), which unhides the list. isHidden() looks at the
    // list's own flag, so it gives the right answer even while the sheet is not yet on screen.
    const bool rowsAppear = !face && m_rows->isHidden();
    showPurchaseOptions(m_body, m_face, m_rows, m_model, invoices(), face);
    // Focus moves only when the rows replace a face. A refresh of rows already on show leaves the
    // focus where the user put it.
    if (rowsAppear && isVisible() && !(focusWidget() && isAncestorOf(focusWidget())))
        m_rows->setFocus(Qt::OtherFocusReason);
}

// ---- SideCostPicker ----

QString SideCostPicker::rowKey(qint64 productId)
{
    return QStringLiteral("side-cost-service-%1").arg(productId);
}

// The container is kept as a member as well as in the loader, since create() needs it long after
// construction; it must outlive the picker.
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
    // Only this area below the divider is swapped, so the freight button stays in place while the
    // list loads, fails or is empty.
    m_body = new QVBoxLayout;
    column->addLayout(m_body, 1);
    m_rows = purchaseOptionList<Product>(
        kListKey, this, m_model,
        [](const Product& service, int role) -> QVariant {
            // Subtitle and amount fall to the default, so a service is drawn as an icon and a name
            // on a single line.
            switch (role) {
            case Qt::DisplayRole:
            case Qt::AccessibleTextRole:
                return service.name;
            case kOptionIconRole:
                return QStringLiteral("miscellaneous_services");
            default:
                return {};
            }
        },
        [](const Product& service) { return rowKey(service.id); },
        [this](const Product& service) { m_picked(service); });
    m_body->addWidget(m_rows, 1);
    // Also after m_createFreight is made, since this picker's render() sets its enabled state.
    load();
}

void SideCostPicker::load()
{
    m_list->load();
}

void SideCostPicker::createFreight()
{
    // Guards direct calls too, which the disabled button would not stop.
    if (m_creating)
        return;
    // Set before render(), so the button is already disabled when the task starts.
    m_creating = true;
    render();
    // Nobody awaits the task, so create() turns its failures into text on the sheet instead of
    // letting them escape.
    runDetached(create());
}

QCoro::Task<> SideCostPicker::create()
{
    // Declared outside the try so both handlers only choose a text, and the steps after them are
    // written once.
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
    // Cleared before the failure is shown, so a render() that follows finds the button enabled
    // again and the user can press once more.
    m_creating = false;
    // A list load under way would show its list over the failure: the list drops it.
    m_list->showFailure(std::move(failure));
}

// The error face serves two cases, a failed load and a failed creation. Its retry runs load() in
// both, so a failed creation is repeated with the freight button.
void SideCostPicker::render()
{
    m_createFreight->setEnabled(!m_creating);
    QWidget* face = nullptr;
    if (error()) {
        face = new ErrorStateView(*error(), [this] { load(); });
    } else if (!services()) {
        face = pickerSpinner();
    } else if (services()->empty()) {
        // An empty list is not a dead end here: the freight button above still makes and picks a
        // service.
        auto* empty = new QLabel(kEmptyText);
        empty->setObjectName(QStringLiteral("side-cost-empty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setProperty("orvaneTone", QStringLiteral("variant"));
        face = empty;
    }
    showPurchaseOptions(m_body, m_face, m_rows, m_model, services(), face);
}

// ---- Show ----

QCoro::Task<std::optional<Invoice>> showOriginalInvoicePicker(QWidget* anchor,
                                                              ProviderContainer& container,
                                                              InvoiceType type, qint64 partyId)
{
    // The sheet's builder copies this pointer, so the container must live until the sheet is
    // closed.
    ProviderContainer* scope = &container;
    SheetOptions options;
    options.maxWidth = OriginalInvoicePicker::kMaxWidth;
    options.heightFactor = 0.7;
    // The builder returns a bare pointer and leaves the new picker to the sheet. Closing with an
    // invoice gives the caller that invoice; dismissing gives nullopt.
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
            // A chosen row and a freshly made freight service arrive through this same callback,
            // so the caller handles both alike.
            return new SideCostPicker(
                *scope, [closer](Product picked) { closer.close(std::move(picked)); });
        },
        options);
}

} // namespace orvane

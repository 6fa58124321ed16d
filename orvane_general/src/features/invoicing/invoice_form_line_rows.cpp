/*
 * Shows the lines of an invoice form as editable rows, drawn as cards or as lines of a table, and
 * builds a row when it comes near the visible part of the scroll area. An edit goes from the row
 * to the form controller under the line's index; sync takes the lines with their computed figures
 * and brings the made rows in step. A row keeps the line it last showed, so late-built fields and
 * a change of currency unit are filled from that copy. The list sets no layout on itself: place
 * measures the rows, stacks them and makes missing ones, so it has to run after a change of mode,
 * width or row height.
 */
#include "features/invoicing/invoice_form_line_rows.h"

#include "features/invoicing/discount_field.h"
#include "features/invoicing/item_type_chip.h"
#include "formatting/currency_unit.h"
#include "formatting/latin_digits.h"
#include "formatting/quantity_format.h"
#include "formatting/thousands_separator_input_formatter.h"
#include "invoicing/invoice_form_controller.h"
#include "widgets/flow_layout.h"
#include "widgets/form_parts.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/column_box.h"
#include "widgets/kit/form_controls.h"
#include "widgets/material_icons.h"
#include "widgets/signal_colors.h"
#include "widgets/text_input_filter.h"
#include "widgets/theme_application.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvane {

namespace {

const QString kLineTotalPrefix = QStringLiteral("جمع ردیف: ");
const QString kLandedCostPrefix =
    QStringLiteral("بهای تمام‌شده‌ی هر واحد با هزینه جانبی: ");
const QString kNewSalePriceLabel = QStringLiteral("قیمت فروش جدید");
const QString kNoteLabel =
    QStringLiteral("توضیحات ردیف (روی فاکتور دیده می‌شود)");
const QString kSideCostChipText = QStringLiteral("هزینه جانبی");
// Between the fields of a card.
constexpr int kFieldSpacing = 12;

QToolButton* lineIconButton(const QString& key, const QString& tooltip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(key);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setIconSize(QSize(20, 20));
    // A tool button takes focus by Tab alone unless told otherwise. With StrongFocus a click takes
    // it too, so a quantity field that is being edited gets its FocusOut before the button acts.
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

QLineEdit* lineNumberField(const QString& key, const QString& label, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(key);
    field->setAccessibleName(label);
    field->setLayoutDirection(Qt::LeftToRight);
    // The interface runs right to left, but numbers are typed left to right. AlignAbsolute keeps
    // Qt from mirroring the left alignment.
    field->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return field;
}

QLabel* lineSmallLabel(QWidget* parent, int lines)
{
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setFont(currentOrvaneTheme().font(TextRole::bodySmall));
    // Caps the wrapped text at the given number of lines: with a line spacing of 16 and two lines
    // the label grows to 36 pixels at most.
    label->setMaximumHeight(QFontMetrics(label->font()).lineSpacing() * lines + 4);
    return label;
}

// The caption above, the field with its unit after it.
QWidget* lineFieldBox(const QString& caption, QLineEdit* field, const QString& suffix, int width,
                      QLabel** suffixLabel, QVBoxLayout** below, QWidget* parent)
{
    const auto [box, column] = columnBox(4, parent);
    column->addWidget(fieldCaption(caption, box));
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    field->setParent(box);
    row->addWidget(field, 1);
    auto* unit = new QLabel(suffix, box);
    unit->setProperty("orvaneTone", QStringLiteral("variant"));
    // An empty unit leaves no gap after the field. The quantity box starts this way, and show
    // fills in the product's unit later.
    unit->setVisible(!suffix.isEmpty());
    row->addWidget(unit);
    column->addLayout(row);
    box->setFixedWidth(width);
    // Both out-pointers may be null. A caller that wants to add lines under the field asks for the
    // column.
    if (suffixLabel)
        *suffixLabel = unit;
    if (below)
        *below = column;
    return box;
}

QString newSalePriceHelperText(const Product& product, const MoneyFormatter& money)
{
    return QStringLiteral(
               "با صدور فاکتور روی کالا اعمال می‌شود (فعلی: ") +
           money.formatWithUnit(product.salePrice) + u')';
}

// Leaves a label alone when it already holds the text, so figures that did not change ask for no
// new layout.
void setLineText(QLabel* label, const QString& text)
{
    if (label->text() != text)
        label->setText(text);
}

} // namespace

// Writes whole quantities without a decimal part and others with as few digits as read back to the
// same number: 3.0 gives "3" and 2.5 gives "2.5".
QString invoiceQuantityText(double quantity)
{
    // Only a value inside the 64-bit range may be cast; larger ones are whole already.
    constexpr double kWholeFrom = 9007199254740992.0; // 2^53
    if (std::abs(quantity) < kWholeFrom &&
        quantity == static_cast<double>(static_cast<qint64>(quantity)))
        return QString::number(static_cast<qint64>(quantity));
    return QString::number(quantity, 'f', QLocale::FloatingPointShortest);
}

// Text that is no number, an empty field included, counts as 0. refreshFigures marks that as
// invalid, and quantityLeft replaces it with 1 when the field loses the focus.
double invoiceQuantityOf(const QString& text)
{
    bool ok = false;
    const double value = toLatinDigits(text).trimmed().toDouble(&ok);
    return ok ? value : 0;
}

// The widths are the constants setGrid gives to the row's own cells, so the header stands over
// them; change both together. The total's heading is its card prefix without the closing colon and
// space, hence chopped(2).
std::vector<RowColumn> InvoiceLineRow::gridColumns()
{
    return {{QString(), 0, 1, Qt::AlignLeading},
            {kQuantityLabel, kQuantityWidth, 0, Qt::AlignLeading},
            {kUnitPriceLabel, kUnitPriceWidth, 0, Qt::AlignLeading},
            {kDiscountLabel, kDiscountMinWidth, 0, Qt::AlignLeading},
            {kLineTotalPrefix.chopped(2), kGridTotalWidth, 0, Qt::AlignTrailing},
            {QString(), kGridActionsWidth, 0, Qt::AlignTrailing}};
}

// Gives the place in the column for what follows the figures. As a card the column holds grid
// line, header, fields and total at 0 to 3, so the result is 4. In the grid the total has moved
// into the grid line, indexOf gives -1, and the header at 1 makes it 2.
int InvoiceLineRow::figuresEnd() const
{
    // Below the total, or below the grid's line where the total sits in it.
    const int total = m_column->indexOf(m_total);
    return (total >= 0 ? total : m_column->indexOf(m_cardHeader)) + 1;
}

// Moves the same four widgets between the card's layouts and the grid line, so typed text, focus
// and connections survive the switch. Whatever one branch fixes in size the other has to release,
// or a card would keep the grid's narrow cells.
void InvoiceLineRow::setGrid(bool grid)
{
    if (grid == m_grid)
        return;
    m_grid = grid;
    // Only the row's own children move: the fields stay in their flow, which keeps them on one
    // line of the grid's widths and gaps.
    auto* flow = static_cast<FlowLayout*>(m_fields->layout());
    QWidget* const cells[] = {m_chipSlot, m_fields, m_total, m_actions};
    const int fieldHeight = m_quantity.field->sizeHint().height();
    if (grid) {
        m_cardHeader->removeWidget(m_chipSlot);
        m_cardHeader->removeWidget(m_actions);
        m_column->removeWidget(m_fields);
        m_column->removeWidget(m_total);
        for (QWidget* cell : cells)
            m_gridLine->addWidget(cell, cell == m_chipSlot ? 1 : 0, Qt::AlignTop);
        flow->setItemSpacing(kRowCellSpacing);
        m_discount->setFixedWidth(kDiscountMinWidth);
        // Exactly three fields and the two gaps between them: the flow layout has no reason to
        // wrap them and no spare room.
        m_fields->setFixedWidth(kQuantityWidth + kUnitPriceWidth + kDiscountMinWidth +
                                2 * kRowCellSpacing);
        m_total->setFixedWidth(kGridTotalWidth);
        m_actions->setFixedWidth(kGridActionsWidth);
        // The texts beside the fields sit level with the fields' first line.
        for (QWidget* text : {m_chipSlot, static_cast<QWidget*>(m_total), m_actions})
            text->setMinimumHeight(fieldHeight);
        m_column->setContentsMargins(kRowCellPadding, 8, kRowCellPadding, 8);
    } else {
        for (QWidget* cell : cells)
            m_gridLine->removeWidget(cell);
        m_cardHeader->addWidget(m_chipSlot, 1);
        m_cardHeader->addWidget(m_actions, 0, Qt::AlignTop);
        // Putting the fields and the total straight after the header keeps them above a landed
        // cost, new sale price or note that already stands in the column.
        const int below = m_column->indexOf(m_cardHeader) + 1;
        m_column->insertWidget(below, m_fields);
        m_column->insertWidget(below + 1, m_total);
        flow->setItemSpacing(kFieldSpacing);
        m_discount->setMinimumWidth(kDiscountMinWidth);
        m_discount->setMaximumWidth(kDiscountMaxWidth);
        for (QWidget* text : {m_fields, m_chipSlot, static_cast<QWidget*>(m_total), m_actions}) {
            text->setMinimumWidth(0);
            text->setMaximumWidth(QWIDGETSIZE_MAX);
        }
        for (QWidget* text : {m_chipSlot, static_cast<QWidget*>(m_total), m_actions})
            text->setMinimumHeight(0);
        m_column->setContentsMargins(12, 10, 12, 12);
    }
    m_quantityCaption->setVisible(!grid);
    m_unitPriceCaption->setVisible(!grid);
    m_discount->setCaptionVisible(!grid);
    m_total->setAlignment((grid ? Qt::AlignTrailing : Qt::AlignLeading) | Qt::AlignVCenter);
    // make calls setGrid before the first show, when there is no amount yet. Without this test a
    // card would show the bare prefix. The amount is kept apart from the prefix so that either
    // form can be written again here.
    if (!m_totalAmount.isEmpty())
        setLineText(m_total, grid ? m_totalAmount : kLineTotalPrefix + m_totalAmount);
}

QString InvoiceLineRow::key(int index)
{
    return QStringLiteral("invoice-form-line-%1").arg(index);
}

QString InvoiceLineRow::partKey(int index, const char* part)
{
    return key(index) + u'-' + QLatin1String(part);
}

// Builds the card form with the parts a row needs from the start. The landed cost, new sale price
// and note fields are made on first use, and the object names wait for rename because they contain
// the index.
InvoiceLineRow::InvoiceLineRow(InvoiceFormController& form, InvoiceType type, MoneyFormatter money,
                               QWidget* parent)
    : QFrame(parent), m_form(form), m_type(type), m_money(money)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(12, 10, 12, 12);
    m_column->setSpacing(8);

    // Empty until the row is a line of the grid.
    m_gridLine = new QHBoxLayout;
    m_gridLine->setSpacing(kRowCellSpacing);
    m_column->addLayout(m_gridLine);

    auto* header = new QHBoxLayout;
    m_cardHeader = header;
    header->setSpacing(4);
    m_chipSlot = new QWidget(this);
    auto* chips = new FlowLayout(m_chipSlot, 6);
    chips->setCentresLines(true);
    m_name = new QLabel(m_chipSlot);
    m_name->setFont(theme.font(TextRole::titleSmall));
    // A long name wraps in the room the fields leave it, rather than pushing them out of the card.
    m_name->setWordWrap(true);
    chips->addWidget(m_name);
    header->addWidget(m_chipSlot, 1);
    m_actions = new QWidget(this);
    auto* actions = bareRow(m_actions, 4);
    // The buttons keep to the end of a grid cell wider than they need.
    actions->addStretch(1);
    if (m_type == InvoiceType::purchase) {
        m_newSalePriceToggle = lineIconButton({}, kNewSalePriceLabel, m_actions);
        connect(m_newSalePriceToggle, &QToolButton::clicked, this, [this] {
            // refreshToggles comes before setFocus because it is what creates the field on the
            // first opening and makes it visible.
            m_newSalePriceOpen = !m_newSalePriceOpen;
            refreshToggles(m_line);
            if (m_newSalePriceOpen && m_newSalePrice)
                m_newSalePrice->setFocus(Qt::TabFocusReason);
        });
        actions->addWidget(m_newSalePriceToggle, 0, Qt::AlignTop);
    }
    m_noteToggle = lineIconButton({}, QStringLiteral("توضیحات ردیف"), m_actions);
    connect(m_noteToggle, &QToolButton::clicked, this, [this] {
        m_noteOpen = !m_noteOpen;
        refreshToggles(m_line);
        if (m_noteOpen && m_note)
            m_note->setFocus(Qt::TabFocusReason);
    });
    actions->addWidget(m_noteToggle, 0, Qt::AlignTop);
    m_remove = lineIconButton({}, QStringLiteral("حذف"), m_actions);
    m_remove->setIcon(materialIcon(QStringLiteral("delete_outline"), theme.scheme.error, 20));
    // The index is read when the button is pressed, not when it is connected: the row can be given
    // another place by then.
    connect(m_remove, &QToolButton::clicked, this, [this] { m_form.removeLine(m_index); });
    actions->addWidget(m_remove, 0, Qt::AlignTop);
    header->addWidget(m_actions, 0, Qt::AlignTop);
    m_column->addLayout(header);

    auto* fields = new QWidget(this);
    m_fields = fields;
    auto* flow = new FlowLayout(fields, kFieldSpacing, kFieldSpacing);
    flow->setContentsMargins(0, 0, 0, 0);
    m_quantity.field = lineNumberField({}, kQuantityLabel, nullptr);
    installInputFilters(m_quantity.field, {latinDigitsInputFormatter});
    QVBoxLayout* quantityColumn = nullptr;
    m_quantityBox = lineFieldBox(kQuantityLabel, m_quantity.field, {}, kQuantityWidth,
                                 &m_quantityUnit, &quantityColumn, fields);
    // lineFieldBox adds the caption first, so item 0 of the column is the caption. setGrid hides
    // it where the table header names the column.
    m_quantityCaption = qobject_cast<QLabel*>(quantityColumn->itemAt(0)->widget());
    m_quantity.error = errorLine(m_quantityBox, Qt::AlignLeading);
    quantityColumn->addWidget(m_quantity.error);
    m_quantityHelper = lineSmallLabel(m_quantityBox, 2);
    m_quantityHelper->hide();
    quantityColumn->addWidget(m_quantityHelper);
    connect(m_quantity.field, &QLineEdit::textEdited, this, &InvoiceLineRow::quantityEdited);
    m_quantity.field->installEventFilter(this);
    flow->addWidget(m_quantityBox);

    m_unitPrice = lineNumberField({}, kUnitPriceLabel, nullptr);
    installInputFilters(m_unitPrice, {thousandsSeparatorInputFormatter});
    QVBoxLayout* unitPriceColumn = nullptr;
    m_unitPriceBox = lineFieldBox(kUnitPriceLabel, m_unitPrice, currencyUnitLabel(m_money.unit()),
                                  kUnitPriceWidth, &m_unitPriceUnit, &unitPriceColumn, fields);
    m_unitPriceCaption = qobject_cast<QLabel*>(unitPriceColumn->itemAt(0)->widget());
    // textEdited reports typing and not setText, so writing the form's value back into the field
    // does not return here as another edit. Text that cannot be read counts as a price of 0.
    connect(m_unitPrice, &QLineEdit::textEdited, this, [this](const QString& text) {
        const std::int64_t price = m_money.parseInput(text).value_or(0);
        m_line.unitPrice = price;
        m_form.updateLine(m_index, {.unitPrice = price});
    });
    flow->addWidget(m_unitPriceBox);

    DiscountFieldConfig discount;
    discount.label = kDiscountLabel;
    discount.money = m_money;
    // Type, amount and percent travel together, so the form does not pair a new type with an
    // amount entered under the old one.
    m_discount = new DiscountField(
        discount,
        [this](DiscountType type, std::int64_t amount, double percent) {
            m_line.discountType = type;
            m_line.discount = amount;
            m_line.discountPercent = percent;
            m_form.updateLine(
                m_index, {.discount = amount, .discountType = type, .discountPercent = percent});
        },
        fields);
    m_discount->setMinimumWidth(kDiscountMinWidth);
    m_discount->setMaximumWidth(kDiscountMaxWidth);
    flow->addWidget(m_discount);
    m_column->addWidget(fields);

    m_total = new QLabel(this);
    m_total->setFont(theme.font(TextRole::bodyMedium));
    m_column->addWidget(m_total);
}

// Names the parts that exist now; those made later take their name from m_index when they are
// created. The discount field is missing here because refreshFigures hands it its keys in its
// configuration.
void InvoiceLineRow::rename(int index)
{
    setObjectName(key(index));
    m_quantity.field->setObjectName(partKey(index, "quantity-field"));
    m_unitPrice->setObjectName(partKey(index, "unit-price-field"));
    m_total->setObjectName(partKey(index, "total"));
    m_noteToggle->setObjectName(partKey(index, "note-toggle"));
    m_remove->setObjectName(partKey(index, "remove"));
    if (m_newSalePriceToggle)
        m_newSalePriceToggle->setObjectName(partKey(index, "new-sale-price-toggle"));
    if (m_sideCostChip)
        m_sideCostChip->setObjectName(partKey(index, "side-cost-chip"));
    if (m_landedCost)
        m_landedCost->setObjectName(partKey(index, "landed-cost"));
    if (m_newSalePrice)
        m_newSalePrice->setObjectName(partKey(index, "new-sale-price-field"));
    if (m_note)
        m_note->setObjectName(partKey(index, "note-field"));
}

// Brings the row in step with a line. Fresh means the row may now stand for another line: name,
// type and unit are set again, and the note and new sale price open or close by what the line
// holds. Otherwise the user's own choice of open fields stays.
void InvoiceLineRow::show(int index, const InvoiceFormLine& line, const InvoiceLineView& view,
                          bool fresh)
{
    // This comes first, since refreshFigures and the late-built fields make their object names
    // from m_index.
    if (index != m_index) {
        m_index = index;
        rename(index);
    }
    if (fresh) {
        m_noteOpen = !line.note.isEmpty();
        m_newSalePriceOpen = line.newSalePrice.has_value();
        setLineText(m_name, line.product.name);
        if (!m_typeChip || m_typeChip->type() != line.product.type) {
            // Deleting a widget also takes it out of its layout, and deleting null does nothing,
            // so the first chip and a changed one share this path.
            delete m_typeChip;
            m_typeChip = new ItemTypeChip(line.product.type, m_chipSlot);
            auto* chips = static_cast<FlowLayout*>(m_chipSlot->layout());
            chips->addWidget(m_typeChip);
            // The name first, then the type, then the side-cost mark.
            if (m_sideCostChip) {
                chips->removeWidget(m_sideCostChip);
                chips->addWidget(m_sideCostChip);
            }
        }
        m_quantityUnit->setText(line.product.unit);
        m_quantityUnit->setVisible(!line.product.unit.isEmpty());
        if (line.isSideCost && !m_sideCostChip) {
            m_sideCostChip = new QLabel(kSideCostChipText, m_chipSlot);
            m_sideCostChip->setObjectName(partKey(index, "side-cost-chip"));
            m_sideCostChip->setProperty("orvaneTone", QStringLiteral("variant"));
            m_sideCostChip->setFont(currentOrvaneTheme().font(TextRole::labelSmall));
            m_chipSlot->layout()->addWidget(m_sideCostChip);
        }
        if (m_sideCostChip)
            m_sideCostChip->setVisible(line.isSideCost);
    }
    refreshTexts(line, fresh);
    refreshFigures(line, view);
    // Stored before refreshToggles, because that may create the new sale price or note field, and
    // both are filled from m_line.
    m_line = line;
    refreshToggles(line);
}

// Writes the line's values into the fields without disturbing someone who is typing. setText would
// move the cursor to the end, so a field is rewritten only when it stands for another value.
void InvoiceLineRow::refreshTexts(const InvoiceFormLine& line, bool fresh)
{
    // The numbers are compared, not the texts: "1.50" stays as typed while the line holds 1.5, and
    // a cleared field stays empty while the line holds 0.
    if (fresh || invoiceQuantityOf(m_quantity.field->text()) != line.quantity) {
        m_quantity.field->setText(invoiceQuantityText(line.quantity));
        m_quantity.field->deselect();
    }
    // The second test leaves the field alone when it already shows what inputText would write,
    // even if reading that text back gives a different amount.
    if (fresh || (m_money.parseInput(m_unitPrice->text()).value_or(0) != line.unitPrice &&
                  m_unitPrice->text() != m_money.inputText(line.unitPrice)))
        m_unitPrice->setText(m_money.inputText(line.unitPrice));
    if (m_newSalePrice) {
        const QString wanted =
            line.newSalePrice ? m_money.inputText(*line.newSalePrice) : QString();
        // The optionals are compared as they are, so no price and a price of zero remain different
        // here, unlike the unit price above.
        if (fresh || (m_money.parseInput(m_newSalePrice->text()) != line.newSalePrice &&
                      m_newSalePrice->text() != wanted))
            m_newSalePrice->setText(wanted);
    }
    if (m_note && m_note->toPlainText() != line.note)
        m_note->setPlainText(line.note);
}

// Fills in what follows from the line and its computed view: errors, hints, discount, total and
// landed cost. It reads the line passed in, as m_line still holds the previous one at this point.
void InvoiceLineRow::refreshFigures(const InvoiceFormLine& line, const InvoiceLineView& view)
{
    std::optional<QString> error;
    // Written as a negation so that a quantity that is not a number fails as well as zero and
    // negatives. An invalid quantity takes precedence over one that exceeds what can be returned.
    if (!(line.quantity > 0))
        error = kInvalidText;
    else if (view.overReturnable)
        error = kOverReturnableText;
    m_quantity.showMarkedError(error.value_or(QString()));

    std::optional<QString> helper;
    // A fixed maximum is shown whenever the line has one and replaces the stock hint. Otherwise a
    // sale of a tracked product warns above its stock: with 3 in stock a quantity of 5 shows the
    // hint and 3 does not. An unknown stock counts as 0.
    if (line.maxQuantity)
        helper = QStringLiteral("حداکثر: ") + formatQuantity(*line.maxQuantity);
    else if (m_type == InvoiceType::sales && line.product.trackStock &&
             line.quantity > line.product.stockQuantity.value_or(0))
        helper =
            QStringLiteral("موجودی: ") + formatQuantity(line.product.stockQuantity.value_or(0));
    if (helper) {
        setLineText(m_quantityHelper, *helper);
        QPalette palette = m_quantityHelper->palette();
        palette.setColor(QPalette::WindowText, stockWarningColor());
        m_quantityHelper->setPalette(palette);
    }
    m_quantityHelper->setVisible(helper.has_value());

    DiscountFieldConfig discount = m_discount->config();
    discount.fieldKey = partKey(m_index, "discount-field");
    discount.typeKey = partKey(m_index, "discount-type");
    discount.type = line.discountType;
    discount.amount = line.discount;
    discount.percent = line.discountPercent;
    // Only a discount entered as an amount is held against the gross here: 120,000 on a gross of
    // 100,000 shows the error, and 100,000 does not.
    discount.errorText =
        line.discountType == DiscountType::amount && line.discount > view.totals.gross
            ? std::optional<QString>(kDiscountOverGrossText)
            : std::nullopt;
    discount.helperText =
        discountHelper(view.totals.gross, view.totals.lineDiscount, line.discountType, m_money);
    // The currency unit is not among the compared values, because setMoney gives it to the field
    // directly.
    const DiscountFieldConfig& shown = m_discount->config();
    // Only a change is given to the field: every row is brought in step on each keystroke.
    if (discount.fieldKey != shown.fieldKey || discount.type != shown.type ||
        discount.amount != shown.amount || discount.percent != shown.percent ||
        discount.errorText != shown.errorText || discount.helperText != shown.helperText)
        m_discount->setConfig(std::move(discount));

    // The discount of this line alone is taken off: a gross of 200,000 with a line discount of
    // 20,000 shows 180,000.
    m_totalAmount = m_money.formatWithUnit(view.totals.gross - view.totals.lineDiscount);
    // In the grid the header names the column.
    setLineText(m_total, m_grid ? m_totalAmount : kLineTotalPrefix + m_totalAmount);

    // Made the first time a line has a landed cost and afterwards only hidden, so its place in the
    // column stays taken.
    if (view.landedUnitCost && !m_landedCost) {
        m_landedCost = new QLabel(this);
        m_landedCost->setObjectName(partKey(m_index, "landed-cost"));
        QPalette palette = m_landedCost->palette();
        palette.setColor(QPalette::WindowText, currentOrvaneTheme().scheme.primary);
        m_landedCost->setPalette(palette);
        m_column->insertWidget(figuresEnd(), m_landedCost);
    }
    if (m_landedCost) {
        if (view.landedUnitCost)
            setLineText(m_landedCost,
                        kLandedCostPrefix + m_money.formatWithUnit(*view.landedUnitCost));
        m_landedCost->setVisible(view.landedUnitCost.has_value());
    }
}

// Sets the icons and the optional fields from the open flags and the line. It runs after a click
// as well as from show, so it must give the same result when called again with nothing changed.
void InvoiceLineRow::refreshToggles(const InvoiceFormLine& line)
{
    const QColor iconColor = currentOrvaneTheme().scheme.onSurfaceVariant;
    const bool goods = line.product.type == ProductType::goods;
    if (m_newSalePriceToggle) {
        m_newSalePriceToggle->setVisible(goods);
        const bool filled = m_newSalePriceOpen || line.newSalePrice.has_value();
        // Icons are drawn from a font: only a change is drawn again.
        if (m_newSalePriceIconFilled != int(filled)) {
            m_newSalePriceIconFilled = int(filled);
            m_newSalePriceToggle->setIcon(materialIcon(
                filled ? QStringLiteral("sell") : QStringLiteral("sell_outlined"), iconColor, 20));
        }
    }
    // A line that has a new sale price keeps the field in view even when the toggle is switched
    // off, so closing it works only while it is empty.
    const bool showNewSalePrice =
        m_type == InvoiceType::purchase && (m_newSalePriceOpen || line.newSalePrice.has_value());
    if (showNewSalePrice)
        ensureNewSalePriceField();
    if (m_newSalePriceBox)
        m_newSalePriceBox->setVisible(showNewSalePrice);

    // Unlike the new sale price, a written note can be folded away: the box follows the open flag
    // alone, and the filled icon tells that there is text.
    const bool noteFilled = m_noteOpen || !line.note.isEmpty();
    if (m_noteIconFilled != int(noteFilled)) {
        m_noteIconFilled = int(noteFilled);
        m_noteToggle->setIcon(materialIcon(noteFilled ? QStringLiteral("sticky_note_2")
                                                      : QStringLiteral("sticky_note_2_outlined"),
                                           iconColor, 20));
    }
    if (m_noteOpen)
        ensureNoteField();
    if (m_noteBox)
        m_noteBox->setVisible(m_noteOpen);
}

// Creates the field once, on first need; later calls return at once and visibility is left to
// refreshToggles. It relies on m_line and m_index being current.
void InvoiceLineRow::ensureNewSalePriceField()
{
    if (m_newSalePriceBox)
        return;
    m_newSalePrice =
        lineNumberField(partKey(m_index, "new-sale-price-field"), kNewSalePriceLabel, nullptr);
    installInputFilters(m_newSalePrice, {thousandsSeparatorInputFormatter});
    QVBoxLayout* below = nullptr;
    m_newSalePriceBox =
        lineFieldBox(kNewSalePriceLabel, m_newSalePrice, currencyUnitLabel(m_money.unit()),
                     kNewSalePriceWidth, &m_newSalePriceUnit, &below, this);
    m_newSalePriceHelper = lineSmallLabel(m_newSalePriceBox, 2);
    m_newSalePriceHelper->setProperty("orvaneTone", QStringLiteral("variant"));
    below->addWidget(m_newSalePriceHelper);
    if (m_line.newSalePrice)
        m_newSalePrice->setText(m_money.inputText(*m_line.newSalePrice));
    connect(m_newSalePrice, &QLineEdit::textEdited, this, [this](const QString& text) {
        const std::optional<std::int64_t> price = m_money.parseInput(text);
        m_line.newSalePrice = price;
        m_form.setLineNewSalePrice(m_index, price);
    });
    // The landed cost comes straight after the figures, so one place is skipped when its label
    // exists, hidden or not. A note, which is appended to the column, stays below.
    m_column->insertWidget(figuresEnd() + (m_landedCost ? 1 : 0), m_newSalePriceBox);
    QWidget::setTabOrder(m_discount->segment(DiscountType::percent), m_newSalePrice);
    m_newSalePriceHelper->setText(newSalePriceHelperText(m_line.product, m_money));
}

// Rewrites the amounts from m_line rather than converting the typed text. setText does not fire
// textEdited, so the form is not told of an edit.
void InvoiceLineRow::setMoney(MoneyFormatter money)
{
    if (money == m_money)
        return;
    m_money = money;
    const QString unit = currencyUnitLabel(money.unit());
    m_unitPriceUnit->setText(unit);
    // What the fields hold was read in the old unit: they show the line's amounts again.
    m_unitPrice->setText(money.inputText(m_line.unitPrice));
    if (m_newSalePrice) {
        m_newSalePriceUnit->setText(unit);
        m_newSalePrice->setText(m_line.newSalePrice ? money.inputText(*m_line.newSalePrice)
                                                    : QString());
        m_newSalePriceHelper->setText(newSalePriceHelperText(m_line.product, money));
    }
    DiscountFieldConfig discount = m_discount->config();
    discount.money = money;
    m_discount->setConfig(std::move(discount));
}

// Creates the note once, on first opening, at the end of the column. From then on refreshToggles
// only shows or hides it.
void InvoiceLineRow::ensureNoteField()
{
    if (m_noteBox)
        return;
    m_noteBox = new QWidget(this);
    auto* column = bareColumn(m_noteBox, 4);
    column->addWidget(fieldCaption(kNoteLabel, m_noteBox));
    m_note = new QPlainTextEdit(m_noteBox);
    m_note->setObjectName(partKey(m_index, "note-field"));
    m_note->setAccessibleName(kNoteLabel);
    m_note->setTabChangesFocus(true);
    m_note->setFixedHeight(QFontMetrics(m_note->font()).lineSpacing() * 3 + 16);
    // Filled before the signal is connected, because textChanged also fires for text set in code
    // and would report the stored note as an edit.
    m_note->setPlainText(m_line.note);
    connect(m_note, &QPlainTextEdit::textChanged, this, [this] {
        QString text = m_note->toPlainText();
        // Setting the shortened text fires textChanged again, and that inner call stores the note.
        // The outer one returns without reporting, so the form receives text within the limit.
        if (text.size() > kNoteMaxLength) {
            text.truncate(kNoteMaxLength);
            m_note->setPlainText(text);
            m_note->moveCursor(QTextCursor::End);
            return;
        }
        // Text equal to the stored note is no edit and goes no further.
        if (text == m_line.note)
            return;
        m_line.note = text;
        m_form.updateLine(m_index, {.note = text});
    });
    column->addWidget(m_note);
    m_column->addWidget(m_noteBox);
    // Tab reaches the note after the last field in view before it: the new sale price if that is
    // shown, or else the percent button of the discount.
    QWidget::setTabOrder(m_newSalePrice && !m_newSalePriceBox->isHidden()
                             ? static_cast<QWidget*>(m_newSalePrice)
                             : m_discount->segment(DiscountType::percent),
                         m_note);
}

void InvoiceLineRow::paintEvent(QPaintEvent*)
{
    // Painted, not styled: a style sheet per row would be parsed for every row of a long invoice.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(currentOrvaneTheme().scheme.outlineVariant, 1));
    painter.setBrush(Qt::NoBrush);
    // A pen one pixel wide is centred on its path. Moving the path in by half a pixel keeps the
    // whole stroke inside the widget, where it is not clipped.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

void InvoiceLineRow::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The wrapped fields need their lines' height whatever the layouts above ask of them.
    const int height = m_fields->layout()->heightForWidth(m_fields->width());
    // Set only when it differs: a new minimum height asks for another layout, and repeating the
    // same value has nothing to add.
    if (height > 0 && height != m_fields->minimumHeight())
        m_fields->setMinimumHeight(height);
}

// Lists the input fields in Tab order; the icon buttons are not among them. It always holds at
// least the first five, so linkTabOrder may take back() without a check.
std::vector<QWidget*> InvoiceLineRow::focusChain() const
{
    std::vector<QWidget*> chain{m_quantity.field, m_unitPrice, m_discount->textField(),
                                m_discount->segment(DiscountType::amount),
                                m_discount->segment(DiscountType::percent)};
    // isHidden tells whether the box itself was hidden. isVisible would also be false while the
    // page around it is not on screen, and the field would be left out.
    if (m_newSalePriceBox && !m_newSalePriceBox->isHidden())
        chain.push_back(m_newSalePrice);
    if (m_noteBox && !m_noteBox->isHidden())
        chain.push_back(m_note);
    return chain;
}

void InvoiceLineRow::quantityEdited(const QString& text)
{
    const double quantity = invoiceQuantityOf(text);
    m_line.quantity = quantity;
    m_form.updateLine(m_index, {.quantity = quantity});
}

// Gives a line left without a usable quantity a quantity of 1. Clearing the field sends 0 and
// shows the error; moving on writes 1 into both the field and the form.
void InvoiceLineRow::quantityLeft()
{
    const std::vector<InvoiceFormLine>& lines = m_form.state().lines;
    // The field can lose the focus because its row is being taken away, when the form already has
    // fewer lines than this index needs.
    if (m_index < 0 || static_cast<std::size_t>(m_index) >= lines.size())
        return;
    if (lines[static_cast<std::size_t>(m_index)].quantity > 0)
        return;
    m_quantity.field->setText(invoiceQuantityText(1));
    m_quantity.field->deselect();
    m_form.updateLine(m_index, {.quantity = 1.0});
}

// Only looks on: the event still goes to the field, which needs its FocusOut for itself.
bool InvoiceLineRow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_quantity.field && event->type() == QEvent::FocusOut)
        quantityLeft();
    return QFrame::eventFilter(watched, event);
}

InvoiceLineRows::InvoiceLineRows(InvoiceFormController& form, InvoiceType type,
                                 MoneyFormatter money, QWidget* parent)
    : QWidget(parent), m_form(form), m_type(type), m_money(money)
{
    // A fixed vertical policy makes the parent's layout follow sizeHint, which gives the total
    // height found by the last place.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Tab runs through the lines field by field, as linkTabOrder sets it; the page keeps that.
    setProperty("orvaneOwnTabOrder", true);
    // A Tab out of the last made row would leave the lines: its neighbour is made first.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { focusMoved(now); });
}

// The rows' fields give up the focus while QWidget's destructor deletes them; by then this is no
// longer an InvoiceLineRows to tell.
InvoiceLineRows::~InvoiceLineRows()
{
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

// Rows not made yet need nothing here, since make passes them the unit stored in m_money.
void InvoiceLineRows::setMoney(MoneyFormatter money)
{
    m_money = money;
    // The figures are written in the new unit too, though no line changed.
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i]) {
            m_rows[i]->setMoney(money);
            m_rows[i]->show(static_cast<int>(i), m_lines[i], m_views[i], false);
        }
    }
}

bool InvoiceLineRows::isMade(int index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < m_rows.size() &&
           m_rows[static_cast<std::size_t>(index)];
}

// Returns the row for an index and makes it if needed, even far outside the view; place then gives
// it its position. An index out of range gives null.
InvoiceLineRow* InvoiceLineRows::row(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_rows.size())
        return nullptr;
    const auto at = static_cast<std::size_t>(index);
    if (!m_rows[at]) {
        make(at);
        place();
    }
    return m_rows[at];
}

// Expects m_lines, m_views, m_shown and m_heights to be set up for this index. The mode is set
// before the first show, so the total is written in the right form. The caller has to run place
// afterwards, as the row has no position yet.
InvoiceLineRow* InvoiceLineRows::make(std::size_t index)
{
    auto* row = new InvoiceLineRow(m_form, m_type, m_money, this);
    row->setGrid(m_grid);
    m_rows[index] = row;
    m_shown[index] = {m_lines[index].product.id, m_lines[index].isSideCost};
    row->show(static_cast<int>(index), m_lines[index], m_views[index], true);
    // A child created after its parent is on screen stays hidden until it is shown explicitly.
    row->setVisible(true);
    // The width comes before the measuring in place, because it decides how the fields wrap and so
    // how high the row is.
    if (width() > 0)
        row->resize(width(), row->height());
    linkTabOrder(index);
    return row;
}

// Hooks a new row behind the last field of the nearest made row above it, or behind the focus
// anchor if there is none. setTabOrder puts its second widget directly after the first, so a row
// made between two others slides in ahead of the later one.
void InvoiceLineRows::linkTabOrder(std::size_t index)
{
    QWidget* previous = m_focusAnchor;
    // The decrement sits in the condition, so the loop visits index - 1 down to 0 and is skipped
    // for index 0 without the unsigned counter wrapping.
    for (std::size_t i = index; i-- > 0;) {
        if (m_rows[i]) {
            previous = m_rows[i]->focusChain().back();
            break;
        }
    }
    for (QWidget* field : m_rows[index]->focusChain()) {
        if (previous)
            QWidget::setTabOrder(previous, field);
        previous = field;
    }
}

// Takes the new lines, drops surplus rows from the end and refreshes those that are made. The old
// m_lines and m_views are needed for the comparison and are replaced after the loop, but before
// place, which makes rows from them.
void InvoiceLineRows::sync(const std::vector<InvoiceFormLine>& lines,
                           const std::vector<InvoiceLineView>& views)
{
    // Known from the window before this widget's first resize: rows are made in their mode.
    refreshGrid();
    const bool countChanged = lines.size() != m_lines.size();
    while (m_rows.size() > lines.size()) {
        // Deleted later: the row may be the one whose remove button is being pressed.
        if (InvoiceLineRow* gone = m_rows.back()) {
            gone->hide();
            gone->deleteLater();
        }
        m_rows.pop_back();
        m_shown.pop_back();
        m_heights.pop_back();
    }
    m_rows.resize(lines.size(), nullptr);
    // Places for new lines start without a row, with an identity of -1 and with an unmeasured
    // height.
    m_shown.resize(lines.size(), {-1, false});
    m_heights.resize(lines.size(), -1);
    // Keeps one view per line: missing ones are filled with default values and surplus ones
    // ignored, so m_views can be indexed like m_lines.
    std::vector<InvoiceLineView> given(lines.size());
    std::copy_n(views.begin(), std::min(views.size(), given.size()), given.begin());

    for (std::size_t i = 0; i < lines.size(); ++i) {
        InvoiceLineRow* row = m_rows[i];
        if (!row)
            continue;
        const std::pair<qint64, bool> identity{lines[i].product.id, lines[i].isSideCost};
        const bool fresh = countChanged || m_shown[i] != identity;
        m_shown[i] = identity;
        if (fresh || i >= m_lines.size() || lines[i] != m_lines[i] || given[i] != m_views[i])
            row->show(static_cast<int>(i), lines[i], given[i], fresh);
        else
            row->followTexts(lines[i]);
    }
    m_lines = lines;
    m_views = std::move(given);
    place();
}

// A height of -1 means not measured. Such a row counts as high as the lowest one measured so far,
// or as 1 pixel before the first measurement.
int InvoiceLineRows::heightOf(std::size_t index) const
{
    if (m_heights[index] >= 0)
        return m_heights[index];
    return m_estimate > 0 ? m_estimate : 1;
}

QRect InvoiceLineRows::wanted()
{
    // The surrounding scroll area is looked up when first needed, since this widget may not sit
    // inside one at construction. Once found it is kept, and its scrolling and resizing lead to a
    // new place.
    if (!m_viewport) {
        for (QWidget* above = parentWidget(); above; above = above->parentWidget()) {
            if (auto* area = qobject_cast<QAbstractScrollArea*>(above)) {
                m_viewport = area->viewport();
                m_viewport->installEventFilter(this);
                connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this,
                        &InvoiceLineRows::schedulePlace);
                break;
            }
        }
    }
    if (!m_viewport)
        return rect();
    const QRect view(mapFrom(m_viewport, QPoint(0, 0)), m_viewport->size());
    // Half a view more on each side, so a scroll of a few lines finds its rows made; the grid's
    // lines are a third as high, so an eighth of a view holds as many of them.
    const int margin = std::max(view.height() / (m_grid ? 8 : 2), 1);
    return view.adjusted(0, -margin, 0, margin);
}

// Walks down the list once, makes the rows that touch the wanted range, measures the made ones and
// sets them below each other. A row that has been made stays made after it scrolls away, so what
// is open in it is kept.
void InvoiceLineRows::place()
{
    // Cleared at the start, so a queued call that has not run yet finds its work done and does
    // nothing.
    m_placeQueued = false;
    const int width = this->width();
    const QRect want = wanted();
    int minWidth = 0;
    const auto measure = [&](std::size_t i) {
        const int hfw = m_rows[i]->hasHeightForWidth() && width > 0
                            ? m_rows[i]->heightForWidth(width)
                            : m_rows[i]->sizeHint().height();
        const QSize least = m_rows[i]->minimumSizeHint();
        m_heights[i] = std::max(hfw, least.height());
        minWidth = std::max(minWidth, least.width());
        // The smallest height serves as the estimate, so unmade rows are rather taken as too low
        // and a row too many is made instead of a gap left in view.
        if (m_estimate < 0 || m_heights[i] < m_estimate)
            m_estimate = m_heights[i];
    };
    const int spacing = m_grid ? kGridSpacing : kSpacing;
    int top = 0;
    if (m_grid && m_header) {
        m_header->setGeometry(0, 0, width, kRowHeaderHeight);
        top = kRowHeaderHeight + spacing;
    }
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        // With rows 100 high, gaps of 8 and a wanted range ending at 449, the rows at 0, 108, 216,
        // 324 and 432 are made and the one at 540 is not. Making a row replaces its estimate and
        // so shifts those below it.
        const bool near = top <= want.bottom() && top + heightOf(i) >= want.top();
        if (!m_rows[i] && near)
            make(i);
        if (m_rows[i]) {
            measure(i);
            m_rows[i]->setGeometry(0, top, width, m_heights[i]);
        }
        // No gap follows the last row: three rows of 100 with gaps of 8 come to 316.
        top += heightOf(i) + (i + 1 < m_rows.size() ? spacing : 0);
    }
    // The parent is told only of a change. Its layout may resize this widget and so call place
    // again, and this test lets that come to rest.
    if (top != m_total || minWidth != m_minWidth) {
        m_total = top;
        m_minWidth = minWidth;
        updateGeometry();
    }
}

// Gathers a burst of scroll or resize signals into one place on the next turn of the event loop.
void InvoiceLineRows::schedulePlace()
{
    if (m_placeQueued)
        return;
    m_placeQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_placeQueued)
                place();
        },
        Qt::QueuedConnection);
}

QSize InvoiceLineRows::sizeHint() const
{
    return QSize(m_minWidth, m_total);
}

// Rows report a changed size to their parent with a LayoutRequest. With no layout set here to
// answer it, the widget does so itself.
bool InvoiceLineRows::event(QEvent* event)
{
    // A row's own layout changed (a text, a helper, a field shown): measure again.
    if (event->type() == QEvent::LayoutRequest)
        place();
    return QWidget::event(event);
}

bool InvoiceLineRows::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_viewport && event->type() == QEvent::Resize)
        schedulePlace();
    return QWidget::eventFilter(watched, event);
}

// Switches the made rows and the header between cards and grid. It does not position anything, so
// both callers run place afterwards.
void InvoiceLineRows::refreshGrid()
{
    const bool grid = showsTableRows(this);
    if (grid == m_grid)
        return;
    m_grid = grid;
    // The header is made at the first switch to the grid and only hidden after that.
    if (grid && !m_header)
        m_header = new RowColumnsHeader(InvoiceLineRow::gridColumns(), this);
    if (m_header)
        m_header->setVisible(grid);
    for (InvoiceLineRow* row : m_rows)
        if (row)
            row->setGrid(grid);
    // Grid lines and cards differ in height.
    std::fill(m_heights.begin(), m_heights.end(), -1);
    m_estimate = -1;
}

void InvoiceLineRows::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refreshGrid();
    if (event->oldSize().width() != width()) {
        // The rows wrap their fields by width: every height is measured again.
        std::fill(m_heights.begin(), m_heights.end(), -1);
        m_estimate = -1;
    }
    place();
}

// Makes the neighbours of the row that holds the focus, so that Tab and Shift+Tab find a field to
// go to. The signal covers the whole application, so most of the work is to find out whether the
// focus is in one of these rows.
void InvoiceLineRows::focusMoved(QWidget* now)
{
    QWidget* inside = now;
    // Climbs to the direct child of this list that contains the focused widget. It ends with null
    // when the focus is elsewhere or has left the application.
    while (inside && inside->parentWidget() != this)
        inside = inside->parentWidget();
    if (!inside)
        return;
    const auto found = std::find(m_rows.begin(), m_rows.end(), inside);
    if (found == m_rows.end())
        return;
    const auto index = static_cast<std::size_t>(found - m_rows.begin());
    bool made = false;
    // For the first row index - 1 wraps round to the largest unsigned value, which the size test
    // rejects just like the place after the last row.
    for (const std::size_t next : {index + 1, index - 1}) {
        if (next < m_rows.size() && !m_rows[next]) {
            make(next);
            made = true;
        }
    }
    if (made)
        place();
}

} // namespace orvane

/*
 * Shows the invoice's figures in a band that paints its own background. The constructor creates
 * the rows once; refresh() then rewrites their texts from the form controller, hides the rows that
 * have nothing to tell and goes on to the cost preview. Only the preview's line labels are
 * rebuilt, and only when their texts differ. paintEvent() draws the tint behind the preview
 * wherever the layout has put it, so the box needs no painting of its own.
 */
#include "features/invoicing/invoice_totals_footer.h"

#include "formatting/currency_unit.h"
#include "formatting/quantity_format.h"
#include "invoicing/invoice_form_controller.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/layout_clearing.h"
#include "widgets/responsive_layout.h"
#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace orvane {

namespace {

QFont footerFont(TextRole role, int weight)
{
    QFont font = currentOrvaneTheme().font(role);
    font.setWeight(QFont::Weight(weight));
    return font;
}

} // namespace

// Row "tax" gives "invoice-form-totals-footer-tax".
QString InvoiceTotalsFooter::rowKey(const char* row)
{
    return kKey + u'-' + QLatin1String(row);
}

QString InvoiceTotalsFooter::costPreviewLineKey(int lineIndex)
{
    return kCostPreviewKey + u'-' + QString::number(lineIndex);
}

InvoiceTotalsFooter::InvoiceTotalsFooter(InvoiceFormController& form, MoneyFormatter money,
                                         QWidget* parent)
    : QFrame(parent), m_form(form), m_money(money)
{
    setObjectName(kKey);
    auto* outer = new QVBoxLayout(this);
    // Room at the top for the painted shadow.
    outer->setContentsMargins(16, 14, 16, 12);
    // Under the form's card, as wide as it at most.
    m_content = new QWidget;
    auto* center = new ResponsiveCenter(m_content, kMaxContentWidth, this);
    center->setExpandedMaxWidth(kExpandedMaxContentWidth);
    outer->addWidget(center);
    m_column = bareColumn(m_content, 4);
    m_subtotal = addRow("subtotal", false);
    m_lineDiscounts = addRow("line-discounts", false);
    m_invoiceDiscount = addRow("invoice-discount", false);
    m_tax = addRow("tax", false);
    m_total = addRow("total", true);

    m_costPreview = new QFrame(m_content);
    m_costPreview->setObjectName(kCostPreviewKey);
    auto* preview = new QVBoxLayout(m_costPreview);
    preview->setContentsMargins(12, 8, 12, 8);
    preview->setSpacing(2);
    m_costHeading = new QLabel(m_costPreview);
    m_costHeading->setWordWrap(true);
    m_costHeading->setFont(currentOrvaneTheme().font(TextRole::bodySmall));
    preview->addWidget(m_costHeading);
    m_costLines = new QVBoxLayout;
    m_costLines->setSpacing(2);
    preview->addLayout(m_costLines);
    m_column->addSpacing(4);
    m_column->addWidget(m_costPreview);
    m_costPreview->hide();

    // The first fill needs every row and preview widget to exist, so it closes the constructor.
    refresh();
}

// Appends a row to the column, so the order of the calls is the order on screen. The name goes
// only into the amount's object name; the texts stay empty until showRow().
InvoiceTotalsFooter::Row InvoiceTotalsFooter::addRow(const char* name, bool bold)
{
    Row row;
    row.box = new QWidget(m_content);
    auto* line = bareRow(row.box, 12);
    row.label = new QLabel(row.box);
    row.amount = new QLabel(row.box);
    row.amount->setObjectName(rowKey(name));
    // Amounts read left to right, a minus sign before the digits and the unit after them.
    row.amount->setLayoutDirection(Qt::LeftToRight);
    row.label->setFont(bold ? footerFont(TextRole::titleMedium, 700)
                            : footerFont(TextRole::bodyMedium, 400));
    row.amount->setFont(bold ? footerFont(TextRole::titleLarge, 700)
                             : footerFont(TextRole::bodyLarge, 600));
    if (!bold)
        row.label->setProperty("orvaneTone", QStringLiteral("variant"));
    line->addWidget(row.label);
    line->addStretch(1);
    line->addWidget(row.amount);
    m_column->addWidget(row.box);
    return row;
}

// A hidden row keeps its old texts, which is harmless because both are compared and renewed before
// it matters again, on the next call that shows it.
void InvoiceTotalsFooter::showRow(Row& row, bool shown, const QString& label, const QString& amount)
{
    row.box->setVisible(shown);
    if (!shown)
        return;
    if (row.label->text() != label)
        row.label->setText(label);
    if (row.amount->text() != amount)
        row.amount->setText(amount);
    // The amount is read out with its label, as the number alone would not say what it counts.
    row.amount->setAccessibleName(label + u' ' + amount);
}

void InvoiceTotalsFooter::setMoney(MoneyFormatter money)
{
    // An equal formatter would give the same texts, so the refresh is skipped.
    if (money == m_money)
        return;
    m_money = money;
    refresh();
}

void InvoiceTotalsFooter::refresh()
{
    const InvoiceTotals totals = m_form.totals();
    // The discount total includes the invoice discount, so the lines' share is the rest: 50,000 in
    // all with 20,000 on the invoice leaves 30,000, shown below as a negative amount.
    const std::int64_t lineDiscounts = totals.discountTotal - totals.appliedInvoiceDiscount;
    showRow(m_subtotal, true, QStringLiteral("جمع اقلام"), m_money.format(totals.subtotal));
    showRow(m_lineDiscounts, lineDiscounts > 0, QStringLiteral("تخفیف ردیف‌ها"),
            m_money.format(-lineDiscounts));
    showRow(m_invoiceDiscount, totals.appliedInvoiceDiscount > 0, QStringLiteral("تخفیف کل فاکتور"),
            m_money.format(-totals.appliedInvoiceDiscount));
    // The row depends on the tax amount and not on the rate, so a rate that yields no tax shows
    // nothing.
    showRow(m_tax, totals.taxTotal > 0,
            QStringLiteral("مالیات (") + formatPercent(m_form.chargedVatRate()) +
                QStringLiteral("٪)"),
            m_money.format(totals.taxTotal));
    const InvoiceType type = m_form.invoiceType();
    const bool isReturn = type == InvoiceType::salesReturn || type == InvoiceType::purchaseReturn;
    showRow(m_total, true,
            isReturn ? QStringLiteral("مبلغ برگشت") : QStringLiteral("مبلغ قابل پرداخت"),
            m_money.formatWithUnit(totals.total));
    refreshCostPreview();
}

void InvoiceTotalsFooter::refreshCostPreview()
{
    const SideCostPreview preview = m_form.sideCostPreview();
    // The preview is for purchases with side costs of at least 1. The remembered texts are dropped
    // together with their labels; if they stayed, the same texts coming back would compare equal
    // and the box would reappear without its lines.
    if (m_form.invoiceType() != InvoiceType::purchase || preview.sideCostTotal < 1) {
        m_costPreview->hide();
        m_costTexts.clear();
        clearLayout(m_costLines);
        return;
    }
    const QString sideCosts = m_money.formatWithUnit(preview.sideCostTotal);
    if (!preview.allocated) {
        m_costHeading->setText(
            QStringLiteral("هزینه‌های جانبی (") + sideCosts +
            QStringLiteral(
                ") هزینه‌ی جداگانه ثبت می‌شود و روی بهای کالا "
                "نمی‌رود."));
    } else {
        m_costHeading->setText(
            QStringLiteral("هزینه‌های جانبی (") + sideCosts +
            QStringLiteral(
                ") به نسبت مبلغ، روی بهای تمام‌شده‌ی کالاها "
                "تقسیم می‌شود:"));
    }

    // The two vectors run in parallel: entry k of one belongs to entry k of the other. Without
    // allocation both stay empty, and the comparison below then removes lines left from an
    // allocated preview.
    std::vector<int> indexes;
    std::vector<QString> texts;
    if (preview.allocated) {
        const std::vector<InvoiceFormLine>& lines = m_form.state().lines;
        const QString unit = currencyUnitLabel(m_money.unit());
        for (const auto& [index, cost] : preview.landedUnitCosts) {
            // Passes over an index with no line in the form: with three lines, 2 is kept and 3 is
            // skipped.
            if (index < 0 || std::size_t(index) >= lines.size())
                continue;
            indexes.push_back(index);
            texts.push_back(lines[std::size_t(index)].product.name + QStringLiteral(": ") +
                            m_money.format(cost) + u' ' + unit + QStringLiteral(" برای هر واحد"));
        }
    }
    // Each text carries the product name, the cost and the unit, so a change in any of them
    // rebuilds the labels.
    if (texts != m_costTexts) {
        clearLayout(m_costLines);
        const QFont font = currentOrvaneTheme().font(TextRole::bodySmall);
        for (std::size_t k = 0; k < texts.size(); ++k) {
            auto* line = new QLabel(texts[k], m_costPreview);
            line->setObjectName(costPreviewLineKey(indexes[k]));
            line->setFont(font);
            line->setWordWrap(true);
            m_costLines->addWidget(line);
        }
        // Moved only after the loop, which still reads the texts.
        m_costTexts = std::move(texts);
    }
    m_costPreview->show();
}

void InvoiceTotalsFooter::paintEvent(QPaintEvent*)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    QPainter p(this);
    // Painted first, as everything after it lies on top.
    p.fillRect(rect(), theme.cardColor);
    // The raised edge: a shadow falling from the top onto the band, as if the band stood over
    // the form that scrolls under it.
    const QColor shade = theme.tokens.elevatedShadow.empty()
                             ? QColor(0, 0, 0, 40)
                             : theme.tokens.elevatedShadow.front().color;
    QLinearGradient edge(0, 0, 0, 8);
    QColor start = shade;
    // Half as strong again as the theme's shadow, capped at full opacity: 0.2 becomes 0.3, while
    // 0.8 would give 1.2 and stops at 1.0.
    start.setAlphaF(std::min(1.0, shade.alphaF() * 1.5));
    // The same colour at zero alpha, so the gradient fades out without shifting its hue.
    QColor end = shade;
    end.setAlpha(0);
    edge.setColorAt(0, start);
    edge.setColorAt(1, end);
    p.fillRect(QRect(0, 0, width(), 8), edge);
    p.setPen(theme.scheme.outlineVariant);
    p.drawLine(0, 0, width(), 0);

    // The preview box, in a faint tint of the primary colour.
    if (m_costPreview->isVisible()) {
        p.setRenderHint(QPainter::Antialiasing);
        QColor tint = theme.scheme.primary;
        tint.setAlphaF(0.08);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        // The box sits inside nested widgets, so its corner is mapped into this widget's
        // coordinates before drawing. Child widgets paint after their parent, which leaves the
        // labels above the tint.
        const QRect box(m_costPreview->mapTo(this, QPoint(0, 0)), m_costPreview->size());
        p.drawRoundedRect(QRectF(box), 10, 10);
    }
}

} // namespace orvane

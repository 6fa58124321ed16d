/*
 * Picks the paper geometry, formats amounts and total rows, and renders the finished invoice to
 * bytes. Fonts are loaded first, then the faces, the layout and the builder object that refers to
 * them are made in that order. A roll becomes one stretched column, while a sheet gets a list of
 * blocks plus header, footer and, for some statuses, a watermark callback. Money stays in rials up
 * to the formatter, which converts it for display.
 */
#include "features/printing/invoice_pdf_builder.h"

#include "features/printing/invoice_pdf.h"
#include "formatting/amount_in_words.h"
#include "formatting/currency_unit.h"
#include "formatting/pdf_text.h"
#include "formatting/quantity_format.h"
#include "invoicing/invoice_print_summary.h"

#include <QLocale>
#include <QPainter>

#include <cmath>

namespace orvane {

using namespace pdf;

// Sizes are in points, 72 to the inch: A4 is 210 mm wide, and 210 / 25.4 * 72 = 595.2756. The
// terminal flag matters for thermal80 alone; A4 and A5 return before it is read.
InvoicePdfLayout invoicePdfLayout(InvoicePaperSize paper, bool onTerminal)
{
    switch (paper) {
    case InvoicePaperSize::a4:
        return {595.2756, 841.8898, QMarginsF(32, 28, 32, 28), 10.5, 8.5, 17, false, false, 0};
    case InvoicePaperSize::a5:
        return {419.5276, 595.2756, QMarginsF(20, 14, 20, 14), 8.5, 7, 13, false, false, 0};
    case InvoicePaperSize::thermal80:
        break;
    }
    if (onTerminal)
        return {136.2, 0, QMarginsF(10, 2, 1, 0), 8.5, 8, 11, true, true, 48};
    // 4 mm in points, the same margin on the four sides.
    const double m = 11.3386;
    return {226.7717, 0, QMarginsF(m, m, m, m), 8.5, 7, 11, true, false, 8};
}

QString printQuantity(double value)
{
    // The range test comes before the cast because converting an infinite or too large double to
    // qint64 is undefined. Below 1e15 a whole double is exact, so 3.0 prints as "3".
    if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 1e15)
        return QString::number(qint64(value));
    // The shortest digits that read back as the same double, without an exponent: 2.5 stays "2.5"
    // and 0.1 does not grow a tail of digits.
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

InvoicePdf::InvoicePdf(const InvoicePrintData& data, const InvoicePdfLayout& layout,
                       const PdfFaces& faces)
    : m_data(data), m_layout(layout), m_faces(faces)
{
    // Unpacks alpha, red, green and blue from the high byte down. For 0xFF336699 the red byte 0x33
    // is 51, and 51 / 255 = 0.2; green gives 0.4, blue 0.6 and alpha 1.
    const quint32 argb = invoiceAccentColorArgb(data.profile.accentColor);
    m_accent =
        QColor::fromRgbF(float(((argb >> 16) & 0xFF) / 255.0), float(((argb >> 8) & 0xFF) / 255.0),
                         float((argb & 0xFF) / 255.0), float(((argb >> 24) & 0xFF) / 255.0));
}

QColor InvoicePdf::defaultColour() const
{
    return m_layout.roll ? QColor(Qt::black) : kPdfText;
}

pdf::TextStyle InvoicePdf::style(bool bold, std::optional<QColor> colour,
                                 std::optional<double> size) const
{
    pdf::TextStyle style;
    // A missing size means the layout's base size, and a missing colour the default of the paper
    // kind.
    style.font = m_faces.font(size.value_or(m_layout.baseSize), bold);
    style.colour = colour.value_or(defaultColour());
    style.lineSpacing = m_layout.compact ? 0 : 2;
    return style;
}

NodePtr InvoicePdf::text(const QString& value, std::optional<double> size, bool bold,
                         std::optional<QColor> colour, Align align) const
{
    return pdf::text(measuringDevice(), pdfText(value), style(bold, colour, size), Direction::rtl,
                     align);
}

NodePtr InvoicePdf::ltr(const QString& value, std::optional<double> size, bool bold,
                        std::optional<QColor> colour, Align align) const
{
    // Direction is chosen from the prepared text, the same string that is drawn. Digits and codes
    // run left to right, but a value with Persian letters, such as the draft word from
    // numberText(), turns right to left.
    const QString prepared = pdfText(value);
    return pdf::text(measuringDevice(), prepared, style(bold, colour, size),
                     pdfHasPersianLetters(prepared) ? Direction::rtl : Direction::ltr, align);
}

bool InvoicePdf::has(const std::optional<QString>& value)
{
    return value && !value->trimmed().isEmpty();
}

QString InvoicePdf::amount(qint64 rials) const
{
    // Callers hand this result to ltr(), which runs pdfText() again, so pdfText() has to leave its
    // own output unchanged.
    return pdfText(m_data.formatter.format(rials));
}

NodePtr InvoicePdf::money(qint64 rials, std::optional<QColor> colour,
                          std::optional<double> size) const
{
    // Amount and unit are separate nodes so that each keeps its own direction.
    return row({{ltr(amount(rials), size, true, colour)},
                {text(currencyUnitLabel(m_data.formatter.unit()), size, true, colour)}},
               3);
}

QString InvoicePdf::title() const
{
    return invoicePrintTitle(m_data.invoice);
}

QString InvoicePdf::numberText() const
{
    return m_data.invoice.number.value_or(QStringLiteral("پیش‌نویس"));
}

NodePtr InvoicePdf::totalRow(const QString& label, const QString& value, bool strong) const
{
    const double size = strong ? m_layout.baseSize + 1.5 : m_layout.baseSize;
    const double pad = m_layout.compact ? 1 : 2;
    BoxStyle padding;
    padding.padding = QMarginsF(0, pad, 0, pad);
    // The label's flex of 1 takes the spare width and leaves the value its natural width at the
    // far edge.
    return box(row({{text(label, size, strong), 1}, {ltr(value, size, strong)}}, 4), padding);
}

std::vector<NodePtr> InvoicePdf::totalRows() const
{
    std::vector<NodePtr> rows;
    const InvoiceItemSummary summary = invoiceItemSummary(m_data.invoice);
    if (summary.rowCount > 0) {
        rows.push_back(totalRow(QStringLiteral("تعداد اقلام"),
                                QString::number(summary.rowCount) + QStringLiteral(" ردیف")));
    }
    if (summary.totalQuantity) {
        QString value = printQuantity(*summary.totalQuantity);
        if (summary.commonUnit)
            value += u' ' + *summary.commonUnit;
        rows.push_back(totalRow(QStringLiteral("جمع تعداد"), value));
    }
    // The temporary vector lives until the loop ends, so its nodes can be moved out.
    for (NodePtr& amountRow : amountRows())
        rows.push_back(std::move(amountRow));
    return rows;
}

std::vector<NodePtr> InvoicePdf::amountRows() const
{
    const Invoice& invoice = m_data.invoice;
    std::vector<NodePtr> rows;
    rows.push_back(totalRow(QStringLiteral("جمع اقلام"), amount(invoice.subtotal)));
    // discountTotal includes the invoice-wide discount, so subtracting that leaves the lines'
    // share: 50,000 - 20,000 prints 30,000 here and 20,000 in the next row. A zero or negative
    // remainder prints nothing.
    const qint64 lineDiscounts = invoice.discountTotal - invoice.invoiceDiscountAmount;
    if (lineDiscounts > 0) {
        rows.push_back(
            totalRow(QStringLiteral("تخفیف ردیف‌ها"), u'-' + amount(lineDiscounts)));
    }
    if (invoice.invoiceDiscountAmount > 0) {
        QString label = QStringLiteral("تخفیف کل فاکتور");
        if (invoice.invoiceDiscountType == DiscountType::percent && invoice.invoiceDiscountPercent)
            label += QStringLiteral(" (") + formatPercent(*invoice.invoiceDiscountPercent) +
                     QStringLiteral("٪)");
        rows.push_back(totalRow(label, u'-' + amount(invoice.invoiceDiscountAmount)));
    }
    // When tax is charged but hidden, this row is left out and totalsBlock() adds a sentence about
    // it instead.
    if (invoice.taxTotal > 0 && invoice.showTax)
        rows.push_back(totalRow(QStringLiteral("مالیات"), amount(invoice.taxTotal)));
    return rows;
}

std::vector<NodePtr> InvoicePdf::paymentRows() const
{
    std::vector<NodePtr> rows;
    // Without a payment summary the whole section is dropped, including the settlement lines.
    const std::optional<InvoicePaymentSummary> payment = invoicePaymentSummary(m_data.invoice);
    if (!payment)
        return rows;
    for (const InvoiceSettlementLine& line : invoiceSettlementLines(m_data.invoice))
        rows.push_back(totalRow(line.label, amount(line.amount)));
    rows.push_back(totalRow(QStringLiteral("پرداخت‌شده"), amount(payment->paid)));
    rows.push_back(totalRow(QStringLiteral("مانده"), amount(payment->remaining), true));
    return rows;
}

QString InvoicePdf::amountInWordsText() const
{
    // The total is converted from rials before it is spelled out, so the words agree with the unit
    // label after them.
    return amountInWords(m_data.formatter.fromRial(m_data.invoice.total)) + u' ' +
           currencyUnitLabel(m_data.formatter.unit());
}

void InvoicePdf::watermark(QPainter& painter, const QRectF& page, const QString& value,
                           const QFont& font)
{
    // Opacity, pen and transform are restored at the end, so they don't leak into the content
    // drawn after the background.
    painter.save();
    painter.setOpacity(0.09);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // Moving the origin to the page centre before rotating makes the text turn about that centre;
    // the bounds below are centred on the origin for the same reason.
    painter.translate(page.center());
    // QPainter takes degrees: 0.6 radians is about 34.4, and the minus sign makes the text rise to
    // the right.
    painter.rotate(-0.6 * 180.0 / M_PI);
    const QString prepared = pdfText(value);
    // QFontMetricsF wants a non-const device pointer, hence the cast; this is the device the text
    // nodes are measured with.
    const QFontMetricsF metrics(font, const_cast<QPaintDevice*>(measuringDevice()));
    const QRectF bounds(-metrics.horizontalAdvance(prepared) / 2, -metrics.height() / 2,
                        metrics.horizontalAdvance(prepared), metrics.height());
    painter.drawText(bounds, Qt::AlignCenter, prepared);
    painter.restore();
}

// The parameters are taken by value so that they live in the coroutine frame across the wait for
// the fonts.
QCoro::Task<QByteArray> buildInvoicePdf(InvoicePrintData data, InvoicePaperSize paper,
                                        bool onTerminal)
{
    const PdfFontFiles files = co_await pdfFontLoader();
    const PdfFaces faces(files);
    const InvoicePdfLayout layout = invoicePdfLayout(paper, onTerminal);
    // Refers to data and faces, and the header and footer lambdas below refer to it in turn. They
    // stay valid because renderFlow() is called while these locals still exist.
    const InvoicePdf document(data, layout, faces);

    DocumentInfo info;
    info.author = pdfText(data.sellerName());
    // "فاکتور فروش کالا ۱۰۴۵", or the draft word in place of the number.
    info.title = pdfText(document.title() + u' ' + document.numberText());

    Flow flow;
    flow.page = {layout.width, layout.height, layout.margins};
    if (layout.roll) {
        flow.blocks = {column(document.thermal(), ColumnFit::stretch)};
        co_return renderFlow(flow, info);
    }
    flow.blocks = document.body();
    // Page 0 gets no running header, since its body already opens with the full band.
    flow.header = [&](int page) { return page > 0 ? document.continuationHeader() : nullptr; };
    flow.footer = [&](int page, int count) { return document.pageFooter(page, count); };
    std::optional<QString> mark;
    // Drafts and cancelled invoices are marked across the page; other statuses set no background.
    if (data.invoice.status == InvoiceStatus::draft)
        mark = QStringLiteral("پیش‌نویس");
    else if (data.invoice.status == InvoiceStatus::cancelled)
        mark = QStringLiteral("باطل");
    if (mark) {
        const QFont markFont = faces.font(80, true);
        flow.background = [mark, markFont](QPainter& painter, const QRectF& page) {
            InvoicePdf::watermark(painter, page, *mark, markFont);
        };
    }
    co_return renderFlow(flow, info);
}

} // namespace orvane

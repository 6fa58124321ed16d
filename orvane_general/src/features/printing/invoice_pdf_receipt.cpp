// The 80 mm and 48 mm roll receipt: one narrow column as tall as its content.

#include "features/printing/invoice_pdf.h"

#include "formatting/pdf_text.h"
#include "invoicing/invoice_print_summary.h"

namespace orvane {

using namespace pdf;

namespace {

// The arguments run top, bottom, sides, while QMarginsF takes left, top, right, bottom, so `sides`
// fills both the first and third slots. Calls such as padded(node, 3, 0) therefore add space above
// only.
NodePtr padded(NodePtr child, double top, double bottom, double sides = 0)
{
    BoxStyle style;
    style.padding = QMarginsF(sides, top, sides, bottom);
    return box(std::move(child), style);
}

NodePtr centred(NodePtr child)
{
    return column({std::move(child)}, ColumnFit::centre);
}

} // namespace

// The padding is equal above and below the line, so separated sections keep the same distance on
// both sides; compact rolls use 2 instead of 3 to save length.
NodePtr InvoicePdf::receiptRule() const
{
    const double pad = m_layout.compact ? 2 : 3;
    return padded(rule(1, 0.5, Qt::black), pad, pad);
}

// The label keeps its natural width and the value's column carries the stretch factor 1, which
// pushes the value to the far end of the row. `leftToRight` picks ltr() for numbers and dates; a
// caller with a name in running text passes false to get text() instead.
NodePtr InvoicePdf::kv(const QString& label, const QString& value, bool leftToRight) const
{
    const double pad = m_layout.compact ? 0.5 : 1;
    NodePtr shown =
        leftToRight ? ltr(value, m_layout.smallSize, true) : text(value, m_layout.smallSize, true);
    return padded(row({{text(label, m_layout.smallSize)}, {column({shown}, ColumnFit::end), 1}}, 4),
                  pad, pad);
}

NodePtr InvoicePdf::lineAmounts(const InvoiceLine& line) const
{
    const double small = m_layout.smallSize;
    QString described = printQuantity(line.quantity);
    if (has(line.unit))
        described += u' ' + *line.unit;
    described += QStringLiteral(" × ") + amount(line.unitPrice);
    const QString total = amount(line.lineTotal);
    // This string is only measured, never printed. A line without a unit still contributes the
    // separating space here, so it counts one more than `described` shows.
    const QString measured = printQuantity(line.quantity) + u' ' + line.unit.value_or(QString()) +
                             QStringLiteral(" × ") + amount(line.unitPrice);
    // toUcs4() counts code points, so a character stored as a surrogate pair counts once. On a
    // compact roll 17 for the description plus 9 for the total makes 26 and stays on one row; 18
    // plus 9 makes 27 and puts the total on its own row below.
    const qsizetype measure = measured.toUcs4().size() + total.toUcs4().size();
    if (m_layout.compact && measure > 26) {
        return column({text(described, small), column({ltr(total, small, true)}, ColumnFit::end)},
                      ColumnFit::stretch);
    }
    return row({{text(described, small), 1}, {ltr(total, small, true)}}, 4);
}

// The nodes are returned in printing order, top to bottom, so moving a push_back moves that part
// on the paper. Optional parts are pushed together with their own spacing or rule, which leaves no
// gap when they are absent.
std::vector<NodePtr> InvoicePdf::thermal() const
{
    const Invoice& invoice = m_data.invoice;
    const InvoiceProfile& profile = m_data.profile;
    const double base = m_layout.baseSize;
    const double small = m_layout.smallSize;
    std::vector<NodePtr> items;
    if (invoice.status == InvoiceStatus::draft)
        items.push_back(
            text(QStringLiteral("*** پیش‌نویس ***"), base, true, {}, Align::centre));
    if (invoice.status == InvoiceStatus::cancelled)
        items.push_back(text(QStringLiteral("*** باطل ***"), base, true, {}, Align::centre));
    if (m_data.logo && profile.showLogo)
        items.push_back(centred(image(*m_data.logo, 90, 40)));
    const QString seller = m_data.sellerName();
    if (!seller.isEmpty())
        items.push_back(text(seller, m_layout.titleSize, true, {}, Align::centre));
    if (has(profile.phone))
        items.push_back(centred(ltr(*profile.phone, small)));
    if (has(profile.address))
        items.push_back(text(*profile.address, small, false, {}, Align::centre));
    if (has(profile.economicCode))
        items.push_back(text(QStringLiteral("کد اقتصادی: ") + *profile.economicCode, small, false,
                             {}, Align::centre));
    items.push_back(receiptRule());
    items.push_back(text(title(), base, true, {}, Align::centre));
    items.push_back(kv(QStringLiteral("شماره"), numberText()));
    items.push_back(kv(QStringLiteral("تاریخ"), printJalaliDate(invoice.date)));
    // The due date is dereferenced without a further check, so receiptShowsDueDate() may answer
    // true only for an invoice that has one.
    if (receiptShowsDueDate(invoice))
        items.push_back(kv(QStringLiteral("سررسید"), printJalaliDate(*invoice.dueDate)));
    if (has(invoice.vendorInvoiceNumber))
        items.push_back(kv(QStringLiteral("شماره فاکتور فروشنده"), *invoice.vendorInvoiceNumber));
    if (invoice.original && has(invoice.original->number))
        items.push_back(kv(QStringLiteral("فاکتور اصلی"), *invoice.original->number));
    if (invoice.party) {
        // On a purchase or a purchase return the other party is the seller; on any other type it
        // is labelled as the buyer.
        const bool purchase =
            invoice.type == InvoiceType::purchase || invoice.type == InvoiceType::purchaseReturn;
        items.push_back(kv(purchase ? QStringLiteral("فروشنده") : QStringLiteral("خریدار"),
                           invoice.party->name, false));
    }
    items.push_back(receiptRule());
    int n = 0;
    for (const InvoiceLine& line : invoice.lines) {
        ++n;
        items.push_back(text(QString::number(n) + QStringLiteral(". ") + line.description, base));
        items.push_back(lineAmounts(line));
        // The line's own discount and its share of the invoice-wide discount are printed as one
        // figure: 5000 and 2000 give 7000. A sum of zero prints no discount row.
        const qint64 discount = line.discount + line.invoiceDiscountShare;
        if (discount > 0)
            items.push_back(text(QStringLiteral("تخفیف: ") + amount(discount), small));
        items.push_back(space(0, m_layout.compact ? 2 : 3));
    }
    items.push_back(receiptRule());
    for (NodePtr& total : totalRows())
        items.push_back(std::move(total));
    items.push_back(space(0, 2));

    BoxStyle payable;
    payable.border = QColor(Qt::black);
    payable.borderWidth = 1;
    const double vertical = m_layout.compact ? 2 : 3;
    payable.padding = QMarginsF(4, vertical, 4, vertical);
    const QString payableLabel = QStringLiteral("قابل پرداخت");
    if (m_layout.compact) {
        // A compact roll stacks the label above the amount, and the amount's length picks its
        // size: up to 11 code points are set in the title size, 12 or more drop to the base size
        // to fit the narrow column.
        const double size = amount(invoice.total).toUcs4().size() <= 11 ? m_layout.titleSize : base;
        items.push_back(box(column({text(payableLabel, base, true, {}, Align::centre), space(0, 1),
                                    money(invoice.total, {}, size)},
                                   ColumnFit::centre),
                            payable));
    } else {
        items.push_back(
            box(row({{text(payableLabel, base, true)}, {money(invoice.total, {}, base)}}, 0,
                    CrossAlign::centre, RowSpread::ends),
                payable));
    }
    for (NodePtr& payment : paymentRows())
        items.push_back(std::move(payment));
    // When tax is charged but not shown separately, this sentence tells the buyer that the amounts
    // already include it. An invoice with zero tax prints nothing here.
    if (invoice.taxTotal > 0 && !invoice.showTax) {
        items.push_back(padded(
            text(QStringLiteral("مالیات بر ارزش افزوده در مبلغ لحاظ شده است."), small), 3, 0));
    }
    if (profile.showAmountInWords) {
        items.push_back(space(0, 4));
        items.push_back(text(amountInWordsText(), small));
    }
    if (invoice.note && !invoice.note->isEmpty()) {
        items.push_back(space(0, 4));
        items.push_back(text(*invoice.note, small));
    }
    // The reason is tied to the status, so one stored on an invoice that is not cancelled stays
    // off the paper.
    if (invoice.status == InvoiceStatus::cancelled && has(invoice.cancelReason)) {
        items.push_back(space(0, 4));
        items.push_back(text(QStringLiteral("دلیل ابطال: ") + *invoice.cancelReason, small, true));
    }
    if (has(invoice.mudianQrCode))
        items.push_back(padded(centred(qrCode(*invoice.mudianQrCode, 70)), 6, 0));
    if (has(profile.footerNote)) {
        items.push_back(receiptRule());
        items.push_back(text(*profile.footerNote, small, false, {}, Align::centre));
    }
    // This must remain the last node: the page is as tall as its content, so the space forms the
    // blank tail below whatever was printed last.
    items.push_back(space(0, m_layout.bottomSpace));
    return items;
}

} // namespace orvane

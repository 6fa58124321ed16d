// The A4 and A5 invoice: header band, parties, line table, totals and the closing boxes.

#include "features/printing/invoice_pdf.h"

#include "formatting/pdf_text.h"
#include "invoicing/invoice_print_summary.h"

namespace orvane {

using namespace pdf;

namespace {

// One table column. The header and the line rows read the same list, which keeps their widths and
// order in step.
struct Column
{
    Align align;
    int flex;
    QString title;
};

BoxStyle framed(double padding, double radius = 5)
{
    BoxStyle style;
    style.padding = QMarginsF(padding, padding, padding, padding);
    style.border = kPdfBorder;
    style.borderWidth = 0.6;
    style.radius = radius;
    return style;
}

// Adds space around a node with a box that has neither border nor fill.
NodePtr padded(NodePtr child, double left, double top, double right, double bottom)
{
    BoxStyle style;
    style.padding = QMarginsF(left, top, right, bottom);
    return box(std::move(child), style);
}

// On these types the business is the buyer, so body() swaps the headings of the two party boxes.
bool purchaseSide(InvoiceType type)
{
    return type == InvoiceType::purchase || type == InvoiceType::purchaseReturn;
}

} // namespace

double InvoicePdf::gap() const
{
    // 500 points separates the two sheets: A4 at about 595 wide gets 12, A5 at about 420 gets 6.
    // header() and signatures() use the same limit.
    return m_layout.width >= 500 ? 12 : 6;
}

bool InvoicePdf::showDiscountColumn() const
{
    for (const InvoiceLine& line : m_data.invoice.lines) {
        // One line with its own discount or a share of the invoice-wide one is enough to give the
        // whole table the column.
        if (line.discount > 0 || line.invoiceDiscountShare > 0)
            return true;
    }
    return false;
}

bool InvoicePdf::showTaxColumn() const
{
    // The same condition as the tax row in amountRows(), so the column and its total appear or
    // vanish together.
    return m_data.invoice.showTax && m_data.invoice.taxTotal > 0;
}

std::vector<NodePtr> InvoicePdf::body() const
{
    const double g = gap();
    std::vector<NodePtr> blocks;
    blocks.push_back(header());
    blocks.push_back(space(0, g));
    const bool purchase = purchaseSide(m_data.invoice.type);
    const QString sellerTitle = purchase ? QStringLiteral("خریدار") : QStringLiteral("فروشنده");
    const QString buyerTitle = purchase ? QStringLiteral("فروشنده") : QStringLiteral("خریدار");
    // The business stays in the first box and the other party in the second, whatever the invoice
    // type; what changes is the heading above each.
    blocks.push_back(row(
        {{partyBox(sellerTitle, tenantLines()), 1}, {partyBox(buyerTitle, buyerLines()), 1}}, g));
    blocks.push_back(space(0, g));
    blocks.push_back(tableHeader());
    // Each line is a block of its own, so a long table can continue on the next page between two
    // lines. Wrapping the rows in one box would take those break points away.
    for (NodePtr& line : lineRows())
        blocks.push_back(std::move(line));
    blocks.push_back(space(0, g));
    blocks.push_back(totalsBlock());
    if (m_data.profile.showAmountInWords) {
        blocks.push_back(space(0, g));
        blocks.push_back(amountInWordsBox());
    }
    // This test also guards noteBox(), which reads the note without checking it.
    if (m_data.invoice.note && !m_data.invoice.note->isEmpty()) {
        blocks.push_back(space(0, g));
        blocks.push_back(noteBox());
    }
    // A reason left on an invoice with another status is not printed.
    if (m_data.invoice.status == InvoiceStatus::cancelled && has(m_data.invoice.cancelReason)) {
        blocks.push_back(space(0, g));
        blocks.push_back(text(QStringLiteral("دلیل ابطال: ") + *m_data.invoice.cancelReason,
                              m_layout.smallSize, true));
    }
    if (m_data.profile.showSignatures) {
        blocks.push_back(space(0, 1.5 * g));
        blocks.push_back(signatures());
    }
    return blocks;
}

NodePtr InvoicePdf::header() const
{
    const Invoice& invoice = m_data.invoice;
    std::vector<RowItem> items;
    // Needs both an image and the profile's switch; otherwise the title column starts at the edge
    // of the band.
    if (m_data.logo && m_data.profile.showLogo) {
        const double side = m_layout.width >= 500 ? 52 : 38;
        BoxStyle frame;
        frame.fill = QColor(Qt::white);
        frame.radius = 6;
        frame.padding = QMarginsF(3, 3, 3, 3);
        frame.width = side;
        frame.height = side;
        // The image gives up 3 points of padding on each side: a frame of 52 holds an image of 46,
        // and one of 38 an image of 32.
        items.push_back({box(image(*m_data.logo, side - 6, side - 6), frame)});
        items.push_back({space(10, 0)});
    }
    std::vector<NodePtr> titleColumn{text(title(), m_layout.titleSize, true, QColor(Qt::white))};
    const QString seller = m_data.sellerName();
    if (!seller.isEmpty()) {
        titleColumn.push_back(space(0, 2));
        titleColumn.push_back(text(seller, m_layout.baseSize, false, QColor(Qt::white)));
    }
    // Flex 1 lets the titles take the width that the logo and the number block leave.
    items.push_back({column(std::move(titleColumn)), 1});

    std::vector<NodePtr> meta;
    // The value goes through ltr(), so numbers and dates keep their digit order while the draft
    // word still reads right to left.
    const auto metaRow = [&](const QString& label, const QString& value) {
        meta.push_back(padded(
            row({{text(label + QStringLiteral(": "), m_layout.smallSize, false, QColor(Qt::white))},
                 {ltr(value, m_layout.baseSize, true, QColor(Qt::white))}}),
            0, 1, 0, 1));
    };
    metaRow(QStringLiteral("شماره"), numberText());
    metaRow(QStringLiteral("تاریخ"), printJalaliDate(invoice.date));
    if (invoice.dueDate)
        metaRow(QStringLiteral("سررسید"), printJalaliDate(*invoice.dueDate));
    // A purchase can carry the vendor's own number; a blank one adds no row.
    if (has(invoice.vendorInvoiceNumber))
        metaRow(QStringLiteral("شماره فاکتور فروشنده"), *invoice.vendorInvoiceNumber);
    // Checks the link before its number, because an invoice may refer to no original at all.
    if (invoice.original && has(invoice.original->number))
        metaRow(QStringLiteral("فاکتور اصلی"), *invoice.original->number);
    items.push_back({column(std::move(meta))});

    BoxStyle band;
    band.fill = m_accent;
    band.radius = 6;
    band.padding = QMarginsF(12, 12, 12, 12);
    return box(row(std::move(items), 0, CrossAlign::centre), band);
}

std::vector<std::pair<QString, QString>> InvoicePdf::tenantLines() const
{
    const InvoiceProfile& profile = m_data.profile;
    return blockLines(m_data.sellerName(),
                      {{QStringLiteral("شناسه ملی"), profile.nationalId},
                       {QStringLiteral("کد اقتصادی"), profile.economicCode},
                       {QStringLiteral("شماره ثبت"), profile.registrationNumber},
                       {QStringLiteral("کد پستی"), profile.postalCode},
                       {QStringLiteral("تلفن"), profile.phone},
                       {QStringLiteral("نشانی"), profile.address}});
}

std::vector<std::pair<QString, QString>> InvoicePdf::buyerLines() const
{
    // An empty list tells partyBox() to print a dash. blockLines() can't give that result, as it
    // starts with the name entry.
    if (!m_data.invoice.party)
        return {};
    const InvoicePartySummary& party = *m_data.invoice.party;
    return blockLines(party.name, {{QStringLiteral("شناسه/کد ملی"), party.nationalId},
                                   {QStringLiteral("کد اقتصادی"), party.economicCode},
                                   {QStringLiteral("تلفن"), party.phone},
                                   {QStringLiteral("نشانی"), party.address}});
}

std::vector<std::pair<QString, QString>>
InvoicePdf::blockLines(const QString& name,
                       std::initializer_list<std::pair<QString, std::optional<QString>>> fields)
{
    // The empty label marks the name; partyBox() prints that entry bold and without a colon.
    std::vector<std::pair<QString, QString>> lines{{QString(), name}};
    for (const auto& [label, value] : fields)
        if (has(value))
            lines.emplace_back(label, *value);
    return lines;
}

NodePtr InvoicePdf::partyBox(const QString& boxTitle,
                             const std::vector<std::pair<QString, QString>>& lines) const
{
    std::vector<NodePtr> children{text(boxTitle, m_layout.smallSize, true, m_accent), space(0, 3)};
    // Keeps the box from looking unfinished when the invoice names no party.
    if (lines.empty())
        children.push_back(text(QStringLiteral("—"), m_layout.baseSize, false, kPdfSecondary));
    for (const auto& [label, value] : lines) {
        NodePtr line;
        if (label.isEmpty()) {
            line = text(value, m_layout.baseSize, true);
        } else {
            line =
                row({{text(label + QStringLiteral(": "), m_layout.smallSize, false, kPdfSecondary)},
                     {text(value, m_layout.smallSize), 1}});
        }
        children.push_back(padded(line, 0, 0, 0, 1.5));
    }
    return box(column(std::move(children), ColumnFit::stretch), framed(8));
}

namespace {

// The flex numbers are relative weights, not percentages. The five fixed columns add up to 87, so
// the description gets 32/87, about 37% of the width; with discount and tax the sum is 114 and its
// part falls to 28%.
std::vector<Column> tableColumns(bool discount, bool tax)
{
    std::vector<Column> columns{{Align::centre, 8, QStringLiteral("ردیف")},
                                {Align::start, 32, QStringLiteral("شرح کالا / خدمت")},
                                {Align::centre, 11, QStringLiteral("تعداد")},
                                {Align::centre, 17, QStringLiteral("مبلغ واحد")}};
    if (discount)
        columns.push_back({Align::centre, 14, QStringLiteral("تخفیف")});
    if (tax)
        columns.push_back({Align::centre, 13, QStringLiteral("مالیات")});
    columns.push_back({Align::centre, 19, QStringLiteral("مبلغ کل")});
    return columns;
}

} // namespace

NodePtr InvoicePdf::tableHeader() const
{
    std::vector<RowItem> cells;
    // Uses the same two flags as lineRows(), so header cells stand above the matching amounts.
    for (const Column& column : tableColumns(showDiscountColumn(), showTaxColumn())) {
        cells.push_back(
            {padded(text(column.title, m_layout.smallSize, true, QColor(Qt::white), column.align),
                    4, 4, 4, 4),
             column.flex});
    }
    BoxStyle band;
    band.fill = m_accent;
    return box(row(std::move(cells), 0, CrossAlign::start, RowSpread::packed, true), band);
}

std::vector<NodePtr> InvoicePdf::lineRows() const
{
    const bool discount = showDiscountColumn();
    const bool tax = showTaxColumn();
    // The cells below must be pushed in the order of this list and under the same conditions,
    // because each takes its width from columns[i]. A new column needs a change in tableColumns()
    // and in this loop together.
    const std::vector<Column> columns = tableColumns(discount, tax);
    const double small = m_layout.smallSize;
    std::vector<NodePtr> rows;
    int index = 0;
    for (const InvoiceLine& line : m_data.invoice.lines) {
        std::vector<NodePtr> cells;
        cells.push_back(ltr(QString::number(index + 1), small, false, {}, Align::centre));
        // The item code and the note sit under the description in the same cell, so switching them
        // on makes the row taller but adds no column.
        std::vector<NodePtr> description{text(line.description, m_layout.baseSize)};
        if (m_data.profile.showItemCode && has(line.itemCode))
            description.push_back(
                text(QStringLiteral("کد: ") + *line.itemCode, small, false, kPdfSecondary));
        if (m_data.profile.showLineNotes && has(line.note))
            description.push_back(text(*line.note, small, false, kPdfSecondary));
        cells.push_back(column(std::move(description), ColumnFit::stretch));
        QString quantity = printQuantity(line.quantity);
        if (has(line.unit))
            quantity += u' ' + *line.unit;
        cells.push_back(text(quantity, small, false, {}, Align::centre));
        cells.push_back(ltr(amount(line.unitPrice), small, false, {}, Align::centre));
        // A dash instead of a zero lets lines without a discount or tax stand out from those that
        // have one.
        const auto dashOr = [&](qint64 value) {
            return value > 0 ? ltr(amount(value), small, false, {}, Align::centre)
                             : text(QStringLiteral("—"), small, false, {}, Align::centre);
        };
        // Joins the line's own discount with its share of the invoice-wide one: 3,000 and 2,000
        // print as 5,000. showDiscountColumn() tests the same two fields.
        if (discount)
            cells.push_back(dashOr(line.discount + line.invoiceDiscountShare));
        if (tax)
            cells.push_back(dashOr(line.tax));
        cells.push_back(ltr(amount(line.lineTotal), small, true, {}, Align::centre));

        std::vector<RowItem> items;
        for (size_t i = 0; i < cells.size(); ++i)
            items.push_back({padded(cells[i], 4, 4, 4, 4), columns[i].flex});
        BoxStyle band;
        // index starts at zero, so the second, fourth and later even-numbered rows are shaded,
        // while the printed row number is index + 1.
        if (index % 2 == 1)
            band.fill = kPdfShade;
        band.border = kPdfBorder;
        band.borderWidth = 0.3;
        band.bottomBorderOnly = true;
        rows.push_back(
            box(row(std::move(items), 0, CrossAlign::start, RowSpread::packed, true), band));
        ++index;
    }
    return rows;
}

NodePtr InvoicePdf::totalsBlock() const
{
    // Order matters to the reader: the sums that lead to the total, the payable band, then what
    // was paid and what remains.
    std::vector<NodePtr> items = totalRows();
    BoxStyle band;
    band.fill = m_accent;
    band.radius = 4;
    band.padding = QMarginsF(6, 3, 6, 3);
    band.margin = QMarginsF(0, 3, 0, 0);
    items.push_back(box(
        row({{text(QStringLiteral("مبلغ قابل پرداخت"), m_layout.baseSize, true, QColor(Qt::white))},
             {money(m_data.invoice.total, QColor(Qt::white), m_layout.baseSize)}},
            0, CrossAlign::centre, RowSpread::ends),
        band));
    for (NodePtr& payment : paymentRows())
        items.push_back(std::move(payment));
    // The counterpart of the tax row in amountRows(): tax is part of the total but not shown, so
    // the reader is told that the payable amount includes it.
    if (m_data.invoice.taxTotal > 0 && !m_data.invoice.showTax) {
        items.push_back(
            padded(text(QStringLiteral("مالیات بر ارزش افزوده در مبلغ قابل پرداخت لحاظ شده است."),
                        m_layout.smallSize, false, kPdfSecondary),
                   0, 3, 0, 0));
    }
    // 46% of the whole page width, against the left edge.
    BoxStyle fixed;
    // On A4 this is about 274 points of the 531 between the margins, and on A5 about 193 of 380.
    fixed.width = m_layout.width * 0.46;
    return column({box(column(std::move(items), ColumnFit::stretch), fixed)}, ColumnFit::end);
}

NodePtr InvoicePdf::amountInWordsBox() const
{
    // Flex 1 on the words makes a long amount wrap beside its label.
    return box(row({{text(QStringLiteral("مبلغ به حروف: "), m_layout.smallSize, true)},
                    {text(amountInWordsText(), m_layout.smallSize), 1}}),
               framed(7));
}

NodePtr InvoicePdf::noteBox() const
{
    // Reads the note without a check; body() calls this only when the note is set and not empty.
    return box(column({text(QStringLiteral("توضیحات"), m_layout.smallSize, true), space(0, 2),
                       text(*m_data.invoice.note, m_layout.smallSize)},
                      ColumnFit::stretch),
               framed(7));
}

NodePtr InvoicePdf::signatures() const
{
    // A fixed height, since the box holds just a small label and has to leave room for a stamp and
    // a signature.
    const double height = m_layout.width >= 500 ? 58 : 28;
    const auto signatureBox = [&](const QString& label) {
        BoxStyle style = framed(5);
        // A side margin of 4 on each box leaves 8 points between the two, so the row itself needs
        // no gap.
        style.margin = QMarginsF(4, 0, 4, 0);
        style.height = height;
        return box(
            column({text(label, m_layout.smallSize, false, kPdfSecondary)}, ColumnFit::stretch),
            style);
    };
    return row({{signatureBox(QStringLiteral("مهر و امضای فروشنده")), 1},
                {signatureBox(QStringLiteral("امضای خریدار")), 1}},
               0, CrossAlign::start, RowSpread::packed, true);
}

NodePtr InvoicePdf::pageFooter(int page, int pageCount) const
{
    std::vector<NodePtr> items;
    // The rule belongs to the note and is left out with it; the row with the page caption is there
    // either way.
    if (has(m_data.profile.footerNote)) {
        items.push_back(rule(16, 0.5, kPdfBorder));
        items.push_back(text(*m_data.profile.footerNote, m_layout.smallSize, false, kPdfSecondary,
                             Align::centre));
    }
    items.push_back(space(0, 4));
    // Turns the zero-based page into a human count: page 0 of 3 reads as 1 of 3.
    const QString caption = QStringLiteral("صفحه ") + QString::number(page + 1) +
                            QStringLiteral(" از ") + QString::number(pageCount);
    // The zero-size space keeps two items in the row when there is no code, so the caption stays
    // at the far end instead of moving to the start.
    NodePtr qr =
        has(m_data.invoice.mudianQrCode) ? qrCode(*m_data.invoice.mudianQrCode, 44) : space(0, 0);
    items.push_back(row({{qr}, {text(caption, m_layout.smallSize, false, kPdfSecondary)}}, 0,
                        CrossAlign::start, RowSpread::ends));
    return column(std::move(items), ColumnFit::stretch);
}

NodePtr InvoicePdf::continuationHeader() const
{
    BoxStyle style;
    style.border = kPdfBorder;
    style.borderWidth = 0.5;
    style.bottomBorderOnly = true;
    style.padding = QMarginsF(0, 0, 0, 6);
    // Two nested boxes because padding lies inside the border: the inner one puts 6 points between
    // the text and its line, the outer one 8 points between that line and the page content.
    BoxStyle margin;
    margin.padding = QMarginsF(0, 0, 0, 8);
    return box(box(row({{text(title() + QStringLiteral(" · شماره ") + numberText(),
                              m_layout.smallSize, false, kPdfSecondary)},
                        {text(m_data.sellerName(), m_layout.smallSize, false, kPdfSecondary)}},
                       0, CrossAlign::start, RowSpread::ends),
                   style),
               margin);
}

} // namespace orvane

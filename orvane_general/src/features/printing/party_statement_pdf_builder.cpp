/*
 * Turns a party's statement into a list of layout blocks and hands them to renderFlow, which
 * spreads them over pages and returns the PDF bytes. StatementPdf builds the blocks: small helpers
 * make the texts, amounts and balances, table rows combine them, and body() puts everything in
 * reading order. It keeps references to the data and the faces, and renderFlow calls back into it
 * for the footer, so all three must live until rendering is done.
 */
#include "features/printing/party_statement_pdf_builder.h"

#include "features/printing/pdf_fonts.h"
#include "features/printing/pdf_layout.h"
#include "formatting/currency_unit.h"
#include "formatting/pdf_text.h"
#include "parties/models/party_balance_label.h"
#include "parties/party_statement_export.h"

namespace orvane {

using namespace pdf;

namespace {

const QColor kText{0x21, 0x21, 0x21};
const QColor kSecondary{0x61, 0x61, 0x61};
const QColor kBorder{0xBD, 0xBD, 0xBD};
const QColor kBrand{0x1F, 0x6F, 0x5C};
const QColor kHeaderBand{0xEE, 0xEE, 0xEE};

class StatementPdf
{
public:
    StatementPdf(const PartyStatementPrintData& data, const PdfFaces& faces)
        : m_data(data), m_faces(faces)
    {
    }

    pdf::TextStyle style(bool bold, QColor colour, double size) const
    {
        return {m_faces.font(size, bold), colour, 2};
    }

    NodePtr text(const QString& value, bool bold = false, QColor colour = kText,
                 double size = 10) const
    {
        return pdf::text(measuringDevice(), pdfText(value), style(bold, colour, size));
    }

    NodePtr ltr(const QString& value, bool bold = false, double size = 10) const
    {
        // Right-aligned like the Persian cells beside them, so a column reads as one edge.
        return pdf::text(measuringDevice(), pdfText(value), style(bold, kText, size),
                         Direction::ltr, Align::end);
    }

    // A zero debit or credit shows as a grey dash instead of a formatted 0.
    NodePtr amount(qint64 rials) const
    {
        if (rials == 0)
            return text(QStringLiteral("—"), false, kSecondary, 10);
        return ltr(m_data.formatter.format(rials));
    }

    // The side of the balance is told in words: the figure comes from the label, with the unit and
    // status 3 points to its left. A settled balance shows the status word alone.
    NodePtr balance(qint64 rials, bool bold = false, double size = 10) const
    {
        const PartyBalanceLabel label = *PartyBalanceLabel::from(rials);
        if (label.status == PartyBalanceStatus::settled)
            return text(partyBalanceStatusLabel(label.status), bold, kText, size);
        return pdf::row({{ltr(m_data.formatter.format(label.amount), bold, size)},
                         {text(currencyUnitLabel(m_data.formatter.unit()) + u' ' +
                                   partyBalanceStatusLabel(label.status),
                               bold, kText, size)}},
                        3);
    }

    NodePtr cells(std::vector<NodePtr> items, bool atomic = true) const
    {
        // Column weights, from the right edge to the left. They add up to 140, so on the
        // 531.28-point content width the description gets 531.28 * 36 / 140, about 136.6 points. A
        // row may have at most six cells.
        static const int flex[] = {20, 14, 36, 22, 22, 26};
        std::vector<RowItem> row;
        for (size_t i = 0; i < items.size(); ++i) {
            BoxStyle padding;
            // The 3-point side padding comes out of the column's share, so it does not shift the
            // columns.
            padding.padding = QMarginsF(3, 0, 3, 0);
            row.push_back({box(items[i], padding), flex[i]});
        }
        return pdf::row(std::move(row), 0, CrossAlign::start, RowSpread::packed, atomic);
    }

    NodePtr header() const
    {
        QString party = m_data.partyName;
        if (!m_data.shopName.isEmpty())
            party += QStringLiteral(" · نزد ") + m_data.shopName;
        BoxStyle band;
        band.fill = kBrand;
        band.radius = 6;
        band.padding = QMarginsF(12, 12, 12, 12);
        return box(column({text(QStringLiteral("صورت‌حساب طرف‌حساب"), true,
                                Qt::white, 17),
                           space(0, 4), text(party, false, Qt::white, 10), space(0, 2),
                           text(partyStatementRangeLabel(m_data.rangeStart, m_data.rangeEnd), false,
                                Qt::white, 9)}),
                   band);
    }

    // Emphasis changes the border and the label; the figure is bold either way. RowSpread::ends
    // pushes the label to the right edge and the balance to the left.
    NodePtr balanceBox(const QString& label, qint64 rials, bool emphasise = false) const
    {
        BoxStyle style;
        style.border = emphasise ? kBrand : kBorder;
        style.borderWidth = emphasise ? 1.2 : 0.6;
        style.radius = 4;
        style.padding = QMarginsF(10, 7, 10, 7);
        return box(pdf::row({{text(label, emphasise, kText, 10)}, {balance(rials, true, 10)}}, 0,
                            CrossAlign::start, RowSpread::ends, true),
                   style);
    }

    // Goes through cells() like the data rows, so titles and values share the same widths and
    // padding. The titles must keep the order used in row().
    NodePtr tableHeader() const
    {
        std::vector<NodePtr> titles;
        for (const char16_t* title : {u"تاریخ", u"سند", u"شرح", u"بدهکار", u"بستانکار", u"مانده"})
            titles.push_back(text(QString::fromUtf16(title), true, kText, 9));
        BoxStyle band;
        band.fill = kHeaderBand;
        band.padding = QMarginsF(0, 5, 0, 5);
        return box(cells(std::move(titles)), band);
    }

    // The cells are atomic, so a row that does not fit moves whole to the next page instead of
    // being cut. A missing description becomes an empty text.
    NodePtr row(const PartyStatementRow& line) const
    {
        BoxStyle style;
        style.padding = QMarginsF(0, 5, 0, 5);
        style.border = kBorder;
        style.borderWidth = 0.3;
        style.bottomBorderOnly = true;
        return box(
            cells({ltr(formatPartyDate(line.date), false, 9), ltr(line.entryNumber, false, 9),
                   text(line.description.value_or(QString()).trimmed(), false, kText, 9),
                   amount(line.debit), amount(line.credit),
                   balance(line.runningBalance, false, 9)}),
            style);
    }

    // The column titles are an ordinary block, so they appear once and are not repeated on later
    // pages. With no rows a notice takes their place, and the closing balance still follows.
    std::vector<NodePtr> body() const
    {
        std::vector<NodePtr> blocks{
            header(), space(0, 10),
            balanceBox(QStringLiteral("مانده ابتدای دوره"), m_data.openingBalance), space(0, 8),
            tableHeader()};
        for (const PartyStatementRow& line : m_data.rows)
            blocks.push_back(row(line));
        if (m_data.rows.empty()) {
            BoxStyle padding;
            padding.padding = QMarginsF(0, 14, 0, 14);
            blocks.push_back(
                box(text(QStringLiteral("در این بازه گردشی ثبت نشده است."), false, kSecondary, 10),
                    padding));
        }
        blocks.push_back(space(0, 8));
        blocks.push_back(
            balanceBox(QStringLiteral("مانده انتهای دوره"), m_data.closingBalance, true));
        return blocks;
    }

    // The page index counts from 0 and is printed from 1. renderFlow also calls this with (0, 1)
    // to reserve the height, so the footer must be equally tall for any numbers.
    NodePtr footer(int page, int count) const
    {
        return pdf::text(measuringDevice(),
                         pdfText(QStringLiteral("صفحه ") + QString::number(page + 1) +
                                 QStringLiteral(" از ") + QString::number(count)),
                         style(false, kSecondary, 8), Direction::rtl, Align::centre);
    }

private:
    const PartyStatementPrintData& m_data;
    const PdfFaces& m_faces;
};

} // namespace

// The data is taken by value so that it lives in the coroutine's frame across the co_await; the
// document refers to it until the end.
QCoro::Task<QByteArray> buildPartyStatementPdf(PartyStatementPrintData data)
{
    const PdfFontFiles files = co_await pdfFontLoader();
    // Must outlive renderFlow, since its destructor unregisters the fonts that the texts are laid
    // out and painted with.
    const PdfFaces faces(files);
    const StatementPdf document(data, faces);
    DocumentInfo info;
    info.author = pdfText(data.shopName);
    info.title = pdfText(QStringLiteral("صورت‌حساب ") + data.partyName);
    Flow flow;
    // A4 in points: 210 mm / 25.4 * 72 = 595.2756. The side margins leave 595.2756 - 64 = 531.2756
    // for the content.
    flow.page = {595.2756, 841.8898, QMarginsF(32, 28, 32, 28)};
    flow.blocks = document.body();
    // Captures by reference, which holds because renderFlow finishes before this frame ends.
    flow.footer = [&](int page, int count) { return document.footer(page, count); };
    co_return renderFlow(flow, info);
}

} // namespace orvane

/*
 * Turns one invoice into layout nodes that the renderer places on a sheet or a roll. Text helpers
 * take their font and colour from style(), row builders pair a label with a formatted amount, and
 * body() or thermal() stacks the results in reading order. Invoice data and fonts are held by
 * reference, so both have to stay alive until rendering ends.
 */
#pragma once

// The invoice document's builder object, shared by the page and the roll layouts.

#include "features/printing/invoice_pdf_builder.h"
#include "features/printing/pdf_fonts.h"
#include "features/printing/pdf_layout.h"

#include <QColor>

#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace orvane {

QString printQuantity(double value);

// The methods are const or static, so the header and footer callbacks can call one object again
// for each page.
class InvoicePdf
{
public:
    InvoicePdf(const InvoicePrintData& data, const InvoicePdfLayout& layout, const PdfFaces& faces);

    // Texts and amounts.
    pdf::TextStyle style(bool bold = false, std::optional<QColor> colour = {},
                         std::optional<double> size = {}) const;
    pdf::NodePtr text(const QString& value, std::optional<double> size = {}, bool bold = false,
                      std::optional<QColor> colour = {},
                      pdf::Align align = pdf::Align::start) const;
    pdf::NodePtr ltr(const QString& value, std::optional<double> size = {}, bool bold = false,
                     std::optional<QColor> colour = {}, pdf::Align align = pdf::Align::start) const;
    // False for a missing value and for one made of whitespace, so such a field leaves no bare
    // label behind.
    static bool has(const std::optional<QString>& value);
    // A party's block: its name, then each field that has a value, after its label.
    static std::vector<std::pair<QString, QString>>
    blockLines(const QString& name,
               std::initializer_list<std::pair<QString, std::optional<QString>>> fields);
    QString amount(qint64 rials) const;
    pdf::NodePtr money(qint64 rials, std::optional<QColor> colour,
                       std::optional<double> size) const;
    QString title() const;
    QString numberText() const;

    // The figures under the lines.
    pdf::NodePtr totalRow(const QString& label, const QString& value, bool strong = false) const;
    std::vector<pdf::NodePtr> totalRows() const;
    std::vector<pdf::NodePtr> amountRows() const;
    std::vector<pdf::NodePtr> paymentRows() const;
    QString amountInWordsText() const;

    // A4 and A5.
    std::vector<pdf::NodePtr> body() const;
    // Stands in for the full band of header() on pages after the first.
    pdf::NodePtr continuationHeader() const;
    // page counts from zero; the printed caption adds one.
    pdf::NodePtr pageFooter(int page, int pageCount) const;
    // Static with the font passed in, so a background callback can draw it without holding the
    // builder.
    static void watermark(QPainter& painter, const QRectF& page, const QString& text,
                          const QFont& font);

    // Rolls.
    std::vector<pdf::NodePtr> thermal() const;

    QColor defaultColour() const;
    const InvoicePdfLayout& layout() const { return m_layout; }
    const PdfFaces& faces() const { return m_faces; }

private:
    pdf::NodePtr header() const;
    pdf::NodePtr partyBox(const QString& title,
                          const std::vector<std::pair<QString, QString>>& lines) const;
    std::vector<std::pair<QString, QString>> tenantLines() const;
    std::vector<std::pair<QString, QString>> buyerLines() const;
    pdf::NodePtr tableHeader() const;
    std::vector<pdf::NodePtr> lineRows() const;
    pdf::NodePtr totalsBlock() const;
    pdf::NodePtr amountInWordsBox() const;
    pdf::NodePtr noteBox() const;
    pdf::NodePtr signatures() const;
    bool showDiscountColumn() const;
    bool showTaxColumn() const;
    double gap() const;

    pdf::NodePtr kv(const QString& label, const QString& value, bool leftToRight = true) const;
    pdf::NodePtr lineAmounts(const InvoiceLine& line) const;
    pdf::NodePtr receiptRule() const;

    // Not a copy: the caller's data must outlive this object.
    const InvoicePrintData& m_data;
    InvoicePdfLayout m_layout;
    const PdfFaces& m_faces;
    // Worked out once in the constructor; on the sheets it is the fill behind white text.
    QColor m_accent;
};

// Default text colour on sheets; rolls use pure black through defaultColour().
inline const QColor kPdfText{0x21, 0x21, 0x21};
inline const QColor kPdfSecondary{0x61, 0x61, 0x61};
inline const QColor kPdfBorder{0xBD, 0xBD, 0xBD};
inline const QColor kPdfShade{0xF5, 0xF5, 0xF5};

} // namespace orvane

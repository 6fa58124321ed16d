// The print module: PDFs read with Qt PDF, the system's printers with Qt Print Support. Its entry
// is all the printing code sees of it.

#include "features/printing/print_module.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace orvane {
namespace {

class QtPdfPages final : public PdfPages
{
public:
    explicit QtPdfPages(const QByteArray& bytes) : m_bytes(bytes), m_buffer(&m_bytes)
    {
        m_buffer.open(QIODevice::ReadOnly);
        m_document.load(&m_buffer);
    }

    bool isReadable() const override { return m_document.status() == QPdfDocument::Status::Ready; }
    int pageCount() const override { return isReadable() ? m_document.pageCount() : 0; }
    QSizeF pagePointSize(int page) const override { return m_document.pagePointSize(page); }
    QImage render(int page, QSize size) override { return m_document.render(page, size); }

private:
    // The document reads from the buffer for as long as it is open.
    QByteArray m_bytes;
    QBuffer m_buffer;
    QPdfDocument m_document;
};

PdfPages* openPdf(const QByteArray& bytes)
{
    return new QtPdfPages(bytes);
}

QPrinter* makePrinter(const QString& documentName, const QPageLayout& layout)
{
    auto* printer = new QPrinter(QPrinter::HighResolution);
    printer->setDocName(documentName);
    printer->setPageLayout(layout);
    return printer;
}

void deletePrinter(QPrinter* printer)
{
    delete printer;
}

QDialog* makePrintDialog(QPrinter* printer, QWidget* parent)
{
    return new QPrintDialog(printer, parent);
}

const char* drawOnPrinter(const QByteArray& pdf, QPrinter& printer)
{
    QtPdfPages document(pdf);
    if (document.pageCount() == 0)
        return "the document does not read as a PDF";
    // A roll is as long as its document; sheets keep the size the dialog chose.
    const QSizeF first = document.pagePointSize(0);
    if (printer.pageLayout().pageSize().id() == QPageSize::Custom)
        printer.setPageSize(QPageSize(first, QPageSize::Point));
    printer.setFullPage(true);
    // The document carries its own margins; a finer raster than 300 dpi only costs memory.
    const double dpi = std::min(300, printer.resolution());
    QPainter painter;
    if (!painter.begin(&printer))
        return "the printer does not accept pages";
    for (int page = 0; page < document.pageCount(); ++page) {
        if (page > 0 && !printer.newPage())
            return "the printer does not accept pages";
        const QSizeF points = document.pagePointSize(page);
        const QSize size(int(std::lround(points.width() * dpi / 72)),
                         int(std::lround(points.height() * dpi / 72)));
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            QPainter paper(&image);
            paper.drawImage(0, 0, document.render(page, size));
        }
        const QRectF target = painter.viewport();
        const QSizeF fitted = QSizeF(image.size()).scaled(target.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(target.topLeft(), fitted), image);
    }
    painter.end();
    return nullptr;
}

} // namespace
} // namespace orvane

extern "C" __attribute__((visibility("default"))) const orvane::PrintModule* orvane_print_module()
{
    static constexpr orvane::PrintModule module{&orvane::openPdf, &orvane::makePrinter,
                                                &orvane::deletePrinter, &orvane::makePrintDialog,
                                                &orvane::drawOnPrinter};
    return &module;
}

#include "features/printing/invoice_print_actions.h"

#include "printing/escpos.h"

#include <QBuffer>
#include <QImage>
#include <QPdfDocument>

#include <cmath>

namespace orvane {

std::vector<PageRaster> rasterisePdf(const QByteArray& pdf, double dpi)
{
    QByteArray bytes = pdf;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready)
        throw PdfRasterError("the document does not read as a PDF");
    std::vector<PageRaster> pages;
    pages.reserve(size_t(document.pageCount()));
    for (int page = 0; page < document.pageCount(); ++page) {
        const QSizeF points = document.pagePointSize(page);
        const QSize size(int(std::lround(points.width() * dpi / 72)),
                         int(std::lround(points.height() * dpi / 72)));
        // Rendered over white paper; straight (not premultiplied) alpha as the encoders expect.
        const QImage image = document.render(page, size).convertToFormat(QImage::Format_RGBA8888);
        if (image.isNull() || image.size() != size)
            throw PdfRasterError("a page did not render");
        PageRaster raster{image.width(), image.height(), {}};
        raster.pixels.reserve(qsizetype(raster.width) * raster.height * 4);
        for (int row = 0; row < image.height(); ++row)
            raster.pixels.append(reinterpret_cast<const char*>(image.constScanLine(row)),
                                 qsizetype(raster.width) * 4);
        pages.push_back(std::move(raster));
    }
    return pages;
}

QByteArray thermalPrintJob(const std::vector<PageRaster>& pages)
{
    QByteArray job;
    for (const PageRaster& page : pages)
        job.append(escPosRaster(page.pixels, page.width, page.height));
    job.append(escPosJobTrailer());
    return job;
}

InvoicePrintActions::InvoicePrintActions(ThermalPrinterClient thermalPrinter)
    : thermalPrinter(std::move(thermalPrinter))
{
}

QCoro::Task<> InvoicePrintActions::printToThermalPrinter(QByteArray pdf, QString address) const
{
    // The whole job is built before the connection opens; a page that does not render sends
    // nothing.
    const QByteArray job = thermalPrintJob(rasterisePdf(pdf, kThermalDpi));
    co_await thermalPrinter.send(std::move(address), job);
}

} // namespace orvane

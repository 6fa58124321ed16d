#pragma once

// Hands finished PDF bytes to a printer. Holds no document logic: callers pass ready bytes.

#include "printing/thermal_printer_client.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <stdexcept>
#include <vector>

namespace orvane {

// Receipt printers' head resolution, at which every page is rasterised.
inline constexpr double kThermalDpi = 203;

// One rendered page: 8-bit RGBA pixels, rows top to bottom with no gap bytes.
struct PageRaster
{
    int width = 0;
    int height = 0;
    QByteArray pixels;
};

class PdfRasterError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Every page of the document at the given resolution, in page order; PdfRasterError when the
// bytes do not read as a PDF or a page does not render.
std::vector<PageRaster> rasterisePdf(const QByteArray& pdf, double dpi);

// The page blocks of every page in order, then the job trailer.
QByteArray thermalPrintJob(const std::vector<PageRaster>& pages);

class InvoicePrintActions
{
public:
    explicit InvoicePrintActions(ThermalPrinterClient thermalPrinter = ThermalPrinterClient());

    // Completes once the printer took the job; fails with ThermalPrinterException or, before
    // anything is sent, PdfRasterError.
    QCoro::Task<> printToThermalPrinter(QByteArray pdf, QString address) const;

private:
    ThermalPrinterClient thermalPrinter;
};

} // namespace orvane

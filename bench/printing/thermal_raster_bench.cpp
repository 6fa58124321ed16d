// Times the receipt printer's job as the print page sends it: an 80 mm receipt of 60 lines
// (about 3,000 px tall) rasterised at 203 dpi and encoded as ESC/POS raster bands with its
// trailer. Target: under 100 ms.

#include "features/printing/invoice_print_actions.h"
#include "printing/sample_invoice.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    using namespace orvane;
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const QByteArray pdf = bench::builtPdf(bench::sampleInvoice(60), InvoicePaperSize::thermal80);
    const auto pages = rasterisePdf(pdf, kThermalDpi); // the first render loads the PDF engine
    int height = 0;
    for (const PageRaster& page : pages)
        height += page.height;
    std::vector<double> rasterise, encode, total;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        const auto rendered = rasterisePdf(pdf, kThermalDpi);
        const double rendering = double(timer.nsecsElapsed()) / 1e6;
        const QByteArray job = thermalPrintJob(rendered);
        const double all = double(timer.nsecsElapsed()) / 1e6;
        if (job.isEmpty())
            std::fprintf(stderr, "empty job\n");
        rasterise.push_back(rendering);
        encode.push_back(all - rendering);
        total.push_back(all);
    }
    std::printf("80 mm, 60 lines (%d page(s), %d px tall)\n", int(pages.size()), height);
    std::printf("rasterise at 203 dpi: %s ms\n", qPrintable(bench::spread(rasterise)));
    std::printf("encode: %s ms\n", qPrintable(bench::spread(encode)));
    std::printf("together: %s ms\n", qPrintable(bench::spread(total)));
    return 0;
}

// Times the receipt printer's job as the print page sends it: an 80 mm receipt of 60 lines
// (about 3,000 px tall) rasterised at 203 dpi and encoded as ESC/POS raster bands with its
// trailer. Target: under 100 ms.

#include "bench_timing.h"
#include "features/printing/invoice_pdf_builder.h"
#include "features/printing/invoice_print_actions.h"
#include "platform/ui/detached.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>

namespace orvane {
namespace {

InvoicePrintData invoiceOf(int lines)
{
    InvoicePrintData data;
    Invoice& invoice = data.invoice;
    invoice.type = InvoiceType::sales;
    invoice.status = InvoiceStatus::issued;
    invoice.number = QStringLiteral("10452");
    invoice.date = QDateTime(QDate(2024, 10, 1), QTime(10, 0));
    invoice.mudianQrCode = QStringLiteral("https://tp.tax.gov.ir/q/A11234567890123456789");
    for (int i = 1; i <= lines; ++i) {
        InvoiceLine line;
        line.description = QStringLiteral("کالای نمونه با شرح نسبتاً بلند شماره %1").arg(i);
        line.itemCode = QStringLiteral("SKU-%1").arg(i);
        line.quantity = 3;
        line.unit = QStringLiteral("عدد");
        line.unitPrice = 1'250'000;
        line.discount = i % 3 == 0 ? 50'000 : 0;
        line.tax = 337'500;
        line.lineTotal = 4'087'500;
        line.itemType = ProductType::goods;
        invoice.lines.push_back(line);
        invoice.subtotal += 3'750'000;
        invoice.taxTotal += 337'500;
        invoice.discountTotal += line.discount;
    }
    invoice.total = invoice.subtotal + invoice.taxTotal - invoice.discountTotal;
    InvoicePartySummary party;
    party.name = QStringLiteral("رضا کریمی");
    party.address = QStringLiteral("تهران، خیابان انقلاب، پلاک ۱۲");
    invoice.party = party;
    data.profile.displayName = QStringLiteral("فروشگاه نمونه");
    data.profile.address = QStringLiteral("تهران، میدان ونک");
    data.profile.footerNote = QStringLiteral("از خرید شما سپاسگزاریم");
    return data;
}

QByteArray receiptOf(int lines)
{
    auto pdf = std::make_shared<QByteArray>();
    runDetached([](InvoicePrintData data, std::shared_ptr<QByteArray> out) -> QCoro::Task<> {
        try {
            *out = co_await buildInvoicePdf(std::move(data), InvoicePaperSize::thermal80, false);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "failed: %s\n", error.what());
            *out = QByteArray("-");
        }
    }(invoiceOf(lines), pdf));
    bench::settle([pdf] { return !pdf->isEmpty(); }, 120000);
    return *pdf;
}

} // namespace
} // namespace orvane

int main(int argc, char** argv)
{
    using namespace orvane;
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const QByteArray pdf = receiptOf(60);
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

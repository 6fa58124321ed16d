// Times building invoice documents as the print page does for each paper size: fonts read,
// every block laid out, every page painted and saved. Targets: a 20-line A4 invoice under
// 150 ms, a 500-line one (about 20 pages) under 2 s, an 80 mm receipt under 50 ms.

#include "bench_timing.h"
#include "features/printing/invoice_pdf_builder.h"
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

double timeOne(const InvoicePrintData& data, InvoicePaperSize paper)
{
    auto done = std::make_shared<bool>(false);
    QElapsedTimer timer;
    timer.start();
    runDetached([](InvoicePrintData d, InvoicePaperSize p,
                   std::shared_ptr<bool> finished) -> QCoro::Task<> {
        try {
            const QByteArray bytes = co_await buildInvoicePdf(std::move(d), p, false);
            if (bytes.isEmpty())
                std::fprintf(stderr, "empty document\n");
        } catch (const std::exception& error) {
            std::fprintf(stderr, "failed: %s\n", error.what());
        }
        *finished = true;
    }(data, paper, done));
    bench::settle([done] { return *done; }, 120000);
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace
} // namespace orvane

int main(int argc, char** argv)
{
    using namespace orvane;
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    struct Case
    {
        const char* name;
        int lines;
        InvoicePaperSize paper;
        int rounds;
    };
    const Case cases[] = {{"A4, 20 lines", 20, InvoicePaperSize::a4, rounds},
                          {"A4, 500 lines", 500, InvoicePaperSize::a4, std::max(1, rounds / 5)},
                          {"80 mm, 20 lines", 20, InvoicePaperSize::thermal80, rounds}};
    for (const Case& c : cases) {
        const InvoicePrintData data = invoiceOf(c.lines);
        timeOne(data, c.paper); // the first build loads Qt's font machinery
        std::vector<double> times;
        for (int i = 0; i < c.rounds; ++i)
            times.push_back(timeOne(data, c.paper));
        std::printf("%s: %s ms\n", c.name, qPrintable(bench::spread(times)));
    }
    return 0;
}

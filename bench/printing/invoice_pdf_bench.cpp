// Times building invoice documents as the print page does for each paper size: fonts read,
// every block laid out, every page painted and saved. Targets: a 20-line A4 invoice under
// 150 ms, a 500-line one (about 20 pages) under 2 s, an 80 mm receipt under 50 ms.

#include "printing/sample_invoice.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>

namespace orvane {
namespace {

double timeOne(const InvoicePrintData& data, InvoicePaperSize paper)
{
    QElapsedTimer timer;
    timer.start();
    if (bench::builtPdf(data, paper).isEmpty())
        std::fprintf(stderr, "empty document\n");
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
        const InvoicePrintData data = bench::sampleInvoice(c.lines);
        timeOne(data, c.paper); // the first build loads Qt's font machinery
        std::vector<double> times;
        for (int i = 0; i < c.rounds; ++i)
            times.push_back(timeOne(data, c.paper));
        std::printf("%s: %s ms\n", c.name, qPrintable(bench::spread(times)));
    }
    return 0;
}

// Sending documents to a network receipt printer: every page rasterised at the head's resolution,
// encoded in page order on one connection and closed by one trailer; nothing sent when the
// document does not render.

#include "features/printing/invoice_print_actions.h"
#include "platform/testing/sync_await.h"
#include "printing/escpos.h"
#include "support/fake_smart_pos_channel.h"
#include "support/test_thermal_printer.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::syncAwait;
using testing::TestThermalPrinter;

// An 80 mm wide document, 40 mm tall pages; each page black over the rows its band names.
QByteArray rollDocument(const std::vector<std::pair<double, double>>& blackMm)
{
    // The PDF is written through the buffer into bytes. At 203 dots per inch one millimetre is
    // about 8 dots, so a band from 0 to 5 mm covers roughly the first 40 rows of the printed
    // raster.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(203);
    writer.setPageSize(QPageSize(QSizeF(80, 40), QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    const double dotsPerMm = 203 / 25.4;
    for (size_t page = 0; page < blackMm.size(); ++page) {
        // The painter starts on a page of its own, so newPage is called only between pages;
        // calling it for the first would put an empty page in front.
        if (page > 0)
            writer.newPage();
        const auto [top, bottom] = blackMm[page];
        painter.fillRect(QRectF(0, top * dotsPerMm, 80 * dotsPerMm, (bottom - top) * dotsPerMm),
                         Qt::black);
    }
    // Ending the painter completes the PDF. It has to happen before the return, or bytes would be
    // handed over while the document is still unfinished.
    painter.end();
    return bytes;
}

struct PrintedPage
{
    // Each entry is one line of dots, 72 bytes at one bit a dot: 576 dots across.
    std::vector<QByteArray> rows;
};

// Reads a job back: page blocks (initialise, bands, feed), then the trailer.
std::vector<PrintedPage> readJob(const QByteArray& job, bool* wellFormed)
{
    // Pages read so far are returned even when the job breaks off, with wellFormed left false. It
    // turns true only if the remainder after the last page is exactly the trailer, so extra bytes
    // at the end count as an error.
    std::vector<PrintedPage> pages;
    const QByteArray feed("\x1B\x64\x04", 3);
    // The length is given because the header contains zero bytes, at which a plain C string would
    // end. 0x48 is 72, the row length in bytes that the loop below steps by.
    const QByteArray bandHeader("\x1D\x76\x30\x00\x48\x00", 6);
    qsizetype at = 0;
    *wellFormed = false;
    // mid returns an empty array past the end of the job, so a job that is cut short ends the
    // loops without reading outside it.
    while (job.mid(at, 2) == QByteArray("\x1B\x40", 2)) {
        at += 2;
        PrintedPage page;
        while (job.mid(at, 6) == bandHeader) {
            // The row count is stored low byte first: 0x40 0x01 gives 64 + 256 = 320. The uchar
            // casts keep a byte of 0x80 or more from turning negative.
            const int rows = uchar(job[at + 6]) | uchar(job[at + 7]) << 8;
            at += 8;
            for (int row = 0; row < rows; ++row, at += 72)
                page.rows.push_back(job.mid(at, 72));
        }
        if (job.mid(at, 3) != feed)
            return pages;
        at += 3;
        pages.push_back(std::move(page));
    }
    *wellFormed = job.mid(at) == QByteArray("\x1B\x64\x04\x1D\x56\x42\x00", 7);
    return pages;
}

TEST(ThermalPrintJob, SendsEveryPageInOrderOnOneConnectionWithOneTrailer)
{
    // Stands in for the printer and collects what it receives. waitForJobs must come before jobs
    // is read, and the count of 1 shows that both pages travelled in a single job.
    TestThermalPrinter printer;
    // Page one black over its top 5 mm, page two over its bottom 5 mm.
    const QByteArray pdf = rollDocument({{0, 5}, {35, 40}});
    syncAwait(InvoicePrintActions().printToThermalPrinter(pdf, printer.address()));
    ASSERT_TRUE(printer.waitForJobs(1));
    ASSERT_EQ(printer.jobs().size(), 1);

    bool wellFormed = false;
    const auto pages = readJob(printer.jobs()[0], &wellFormed);
    EXPECT_TRUE(wellFormed);
    ASSERT_EQ(pages.size(), 2u);
    const QByteArray black(72, char(0xFF));
    const QByteArray white(72, '\0');
    for (const PrintedPage& page : pages) // 40 mm at 203 dpi, give or take the point rounding
        EXPECT_NEAR(double(page.rows.size()), 40 / 25.4 * 203, 1.0);
    // The pages are black at opposite ends, so these four checks also prove the order: swapped
    // pages would fail each of them.
    EXPECT_EQ(pages[0].rows.front(), black);
    EXPECT_EQ(pages[0].rows.back(), white);
    EXPECT_EQ(pages[1].rows.front(), white);
    EXPECT_EQ(pages[1].rows.back(), black);
}

// Both a damaged and an empty document must raise PdfRasterError. The empty job list shows that
// rendering comes before anything is sent, so no half-finished receipt is printed.
TEST(ThermalPrintJob, ADocumentThatDoesNotRenderSendsNothing)
{
    TestThermalPrinter printer;
    EXPECT_THROW(syncAwait(InvoicePrintActions().printToThermalPrinter(
                     QByteArray("%PDF-1.4 cut short"), printer.address())),
                 PdfRasterError);
    EXPECT_THROW(rasterisePdf(QByteArray(), kThermalDpi), PdfRasterError);
    EXPECT_TRUE(printer.jobs().isEmpty());
}

// A page taller than the encoder takes fails the whole job rather than sending part of it.
TEST(ThermalPrintJob, APageLongerThanARollFailsTheJob)
{
    const PageRaster fits{576, 2, QByteArray(576 * 2 * 4, char(0xFF))};
    // Has one row too many and no pixels at all, so the height must be rejected before pixel data
    // is touched. The page that fits goes first, to show that it is not returned by itself.
    const PageRaster tooLong{576, kEscPosMaxPageRows + 1, QByteArray()};
    EXPECT_FALSE(thermalPrintJob({fits}).isEmpty());
    EXPECT_THROW(thermalPrintJob({fits, tooLong}), PdfRasterError);
}

// The refusal of the terminal comes back unchanged, with or without a message, and stops the run.
// An empty document is a failure with its own text, not a success with nothing printed.
TEST(TerminalPrinting, PagesGoOneByOneUntilTheTerminalRefuses)
{
    const SepPrintResult refused{false, QStringLiteral("کاغذ تمام شده است.")};
    const SepPrintResult refusedSilently{false, std::nullopt};
    struct Case
    {
        const char* name;
        int pages;
        // Keyed by page index from 0; pages without an entry are accepted. With index 1 refused
        // out of three pages, sent is 2: the refused page was handed over, the third never was.
        std::map<int, SepPrintResult> answers;
        SepPrintResult expected;
        int sent;
    };
    const std::vector<Case> cases{
        {"all printed", 3, {}, {true, InvoicePrintActions::kTerminalPrintedText}, 3},
        {"second refused", 3, {{1, refused}}, refused, 2},
        {"refused without a message", 2, {{0, refusedSilently}}, refusedSilently, 1},
        {"no page", 0, {}, {false, InvoicePrintActions::kNoPageText}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto terminal = std::make_shared<testing::FakeSmartPosChannel>();
        terminal->printAnswers = c.answers;
        // Grey on the left half, a transparent right half: black and white, fully opaque, on
        // the terminal.
        std::vector<PageRaster> pages;
        for (int i = 0; i < c.pages; ++i) {
            QByteArray pixels;
            // Sixteen pixels in two rows of eight. The transparent ones have zero in their colour
            // bytes too, so merely dropping the alpha would turn them black; they have to be laid
            // over white.
            for (int px = 0; px < 8 * 2; ++px)
                pixels.append(px % 8 < 4 ? QByteArray("\x20\x20\x20\xFF", 4) : QByteArray(4, '\0'));
            pages.push_back({8, 2, pixels});
        }
        const InvoicePrintActions actions(ThermalPrinterClient(),
                                          InvoicePrintActions::systemDesktop(), terminal);
        EXPECT_EQ(syncAwait(actions.printPagesOnTerminal(pages)), c.expected);
        ASSERT_EQ(int(terminal->printed.size()), c.sent);
        for (const QByteArray& png : terminal->printed) {
            const QImage page =
                QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGBA8888);
            ASSERT_EQ(page.size(), QSize(8, 2));
            // QColor's comparison includes alpha, so this also proves the pixel opaque. The dark
            // grey must have become full black, and the two points lie in different rows and
            // halves.
            EXPECT_EQ(page.pixelColor(0, 1), QColor(Qt::black));
            EXPECT_EQ(page.pixelColor(7, 0), QColor(Qt::white));
        }
    }
}

// Takes the whole path from PDF to terminal, where the test above starts from finished pixels. The
// first page is sampled in its middle column: black in the top row, white in the bottom one.
TEST(TerminalPrinting, ARenderedDocumentReachesTheTerminalPageByPage)
{
    auto terminal = std::make_shared<testing::FakeSmartPosChannel>();
    const InvoicePrintActions actions(ThermalPrinterClient(), InvoicePrintActions::systemDesktop(),
                                      terminal);
    const SepPrintResult result =
        syncAwait(actions.printOnTerminal(rollDocument({{0, 5}, {35, 40}})));
    EXPECT_TRUE(result.success);
    ASSERT_EQ(terminal->printed.size(), 2u);
    const QImage first = QImage::fromData(terminal->printed[0], "PNG");
    EXPECT_EQ(first.pixelColor(first.width() / 2, 0), QColor(Qt::black));
    EXPECT_EQ(first.pixelColor(first.width() / 2, first.height() - 1), QColor(Qt::white));
}

} // namespace
} // namespace orvane

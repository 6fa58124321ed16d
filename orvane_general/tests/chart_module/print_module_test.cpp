// The print module loaded as the program loads it, beside the application image: PDFs read and
// drawn, printers made and printed to, without the image or the test linking Qt PDF.

#include "features/printing/print_module.h"
#include "image_module_loading.h"

#include <QBuffer>
#include <QDialog>
#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace orvane {
namespace {

const PrintModule* loadedModule()
{
    static const PrintModule* const module =
        testing::loadedModuleEntry<PrintModule>("libapp_printing.so", "orvane_print_module");
    return module;
}

// A document of `pages` A6 pages, each with a black band across its top.
QByteArray document(int pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A6));
    // Without margins the band starts at the paper's edge, and the writer's height is the whole
    // page's.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
        // The writer opens with its first page, so newPage comes before the later ones:
        // document(3) calls it twice.
        if (page > 0)
            writer.newPage();
        painter.fillRect(QRect(0, 0, writer.width(), writer.height() / 4), Qt::black);
    }
    // Finishes the PDF; before this the bytes are not a complete document.
    painter.end();
    return bytes;
}

TEST(PrintModuleTest, ReadsADocumentsPagesAndDrawsThem)
{
    const PrintModule* module = loadedModule();
    ASSERT_NE(module, nullptr);
    const std::unique_ptr<PdfPages> pages(module->readPdf(document(2)));
    ASSERT_EQ(pages->pageCount(), 2);
    // A6 is 105 × 148 mm: 297.6 × 419.5 points.
    const QSizeF points = pages->pagePointSize(1);
    // 105 / 25.4 × 72 = 297.6 and 148 / 25.4 × 72 = 419.5; the tolerance of one point allows for
    // sizes rounded to whole points.
    EXPECT_NEAR(points.width(), 297.6, 1);
    EXPECT_NEAR(points.height(), 419.5, 1);
    // One pixel per millimetre: the band, a quarter of 148, covers rows 0 to 36, so row 10 is
    // inside it and row 120 well below.
    const QImage drawn = pages->render(1, QSize(105, 148));
    ASSERT_EQ(drawn.size(), QSize(105, 148));
    EXPECT_EQ(qAlpha(drawn.pixel(50, 10)), 255) << "the band is inked";
    EXPECT_EQ(qGray(drawn.pixel(50, 10)), 0);
    EXPECT_EQ(qAlpha(drawn.pixel(50, 120)), 0) << "the rest is bare paper";

    EXPECT_TRUE(pages->isReadable());
    // Bytes that are no PDF still give an object, not null; the caller has to ask isReadable().
    const std::unique_ptr<PdfPages> notAPdf(module->readPdf("not a document"));
    EXPECT_FALSE(notAPdf->isReadable());
    EXPECT_EQ(notAPdf->pageCount(), 0);
}

TEST(PrintModuleTest, APrinterTakesTheDocumentsLayoutAndItsPages)
{
    const PrintModule* module = loadedModule();
    ASSERT_NE(module, nullptr);
    // Four different margins, so two swapped sides would show.
    const QPageLayout layout(QPageSize(QPageSize::A5), QPageLayout::Portrait, QMarginsF(5, 6, 7, 8),
                             QPageLayout::Point);
    // The module's own function deletes the printer it made, so it is passed as the deleter.
    const std::unique_ptr<QPrinter, void (*)(QPrinter*)> printer(
        module->makePrinter(QStringLiteral("فاکتور ۱۲"), layout), module->deletePrinter);
    EXPECT_EQ(printer->docName(), QStringLiteral("فاکتور ۱۲"));
    EXPECT_EQ(printer->pageLayout().pageSize().id(), QPageSize::A5);
    EXPECT_EQ(printer->pageLayout().margins(QPageLayout::Point), QMarginsF(5, 6, 7, 8));

    const std::unique_ptr<QDialog> dialog(module->makePrintDialog(printer.get(), nullptr));
    EXPECT_NE(dialog, nullptr);

    QTemporaryDir folder;
    // Printing to a PDF file needs no real printer, and the file can be read back to count its
    // pages.
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(folder.filePath(QStringLiteral("printed.pdf")));
    // Null means success; a failure comes back as text, as the last check shows.
    EXPECT_EQ(module->drawOnPrinter(document(3), *printer), nullptr);
    QFile printed(printer->outputFileName());
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_EQ(std::unique_ptr<PdfPages>(module->readPdf(printed.readAll()))->pageCount(), 3);

    EXPECT_STREQ(module->drawOnPrinter("not a document", *printer),
                 "the document does not read as a PDF");
}

} // namespace
} // namespace orvane

/*
 * Takes finished PDF bytes to the system printer, a saved file, a thermal roll printer or a card
 * terminal, and also opens the SMS composer. Both roll routes first turn the pages into pixels at
 * one fixed resolution; after that the thermal route joins them into a single job, while the
 * terminal route sends one PNG at a time and waits for each answer. The dialog route needs the
 * print module, which makes, fills and deletes the printer. A user who cancels yields false,
 * whereas a document or file that fails raises an exception. The dialogs, launcher and terminal
 * channel are handed in, so the actions run without a real desktop.
 */
#include "features/printing/invoice_print_actions.h"

#include "features/printing/print_module.h"
#include "links/links_providers.h"
#include "platform/async/resume_later.h"
#include "platform/ui/dialog_fitting.h"
#include "platform/ui/focus_return.h"
#include "pos_terminal/pos_terminal_providers.h"
#include "printing/escpos.h"

#include <QBuffer>
#include <QDialog>
#include <QImage>
#include <QPageLayout>
#include <QPointer>
#include <QSaveFile>

#include <cmath>
#include <memory>

namespace orvane {

std::vector<PageRaster> rasterisePdf(const QByteArray& pdf, double dpi)
{
    const std::unique_ptr<PdfPages> document = readPdf(pdf);
    if (!document || !document->isReadable())
        throw PdfRasterError("the document does not read as a PDF");
    std::vector<PageRaster> pages;
    pages.reserve(size_t(document->pageCount()));
    for (int page = 0; page < document->pageCount(); ++page) {
        const QSizeF points = document->pagePointSize(page);
        // Points become pixels at dpi / 72, rounded to the nearest. At 203 dpi the terminal roll's
        // 136.2 points give 384 pixels, and an 80 mm roll's 226.77 points give 639.
        const QSize size(int(std::lround(points.width() * dpi / 72)),
                         int(std::lround(points.height() * dpi / 72)));
        // Rendered over white paper; straight (not premultiplied) alpha as the encoders expect.
        const QImage image = document->render(page, size).convertToFormat(QImage::Format_RGBA8888);
        // The size check also protects the row copy below, which relies on the image having
        // exactly the requested width and height.
        if (image.isNull() || image.size() != size)
            throw PdfRasterError("a page did not render");
        PageRaster raster{image.width(), image.height(), {}};
        raster.pixels.reserve(qsizetype(raster.width) * raster.height * 4);
        // Copying width * 4 bytes per row, not the image's own stride, keeps the promise that
        // PageRaster has no gap bytes between rows.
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
    for (const PageRaster& page : pages) {
        // An empty block is the encoder's refusal of the page. Throwing here drops the blocks
        // already joined, so a caller never receives part of a job.
        const QByteArray block = escPosRaster(page.pixels, page.width, page.height);
        if (block.isEmpty())
            throw PdfRasterError("a page is longer than a roll");
        job.append(block);
    }
    job.append(escPosJobTrailer());
    return job;
}

PdfPageFormat invoicePageFormat(InvoicePaperSize size, bool terminalMode)
{
    // An inch is 25.4 mm and 72 points, so 80 mm becomes about 226.77 points. The values in each
    // returned list follow the struct's order: width, height, top, bottom, left, right.
    constexpr double kPointsPerMm = 72 / 25.4;
    switch (size) {
    case InvoicePaperSize::a5:
        return {148 * kPointsPerMm, 210 * kPointsPerMm, 20 * kPointsPerMm,
                20 * kPointsPerMm,  20 * kPointsPerMm,  20 * kPointsPerMm};
    case InvoicePaperSize::thermal80:
        // These figures are already in points and are not scaled: 136.2 is about 48 mm, with
        // margins of 2 above, 0 below, 10 left and 1 right. `terminalMode` changes no other paper
        // size.
        if (terminalMode)
            return {136.2, std::nullopt, 2, 0, 10, 1};
        return {80 * kPointsPerMm, std::nullopt,     5 * kPointsPerMm,
                5 * kPointsPerMm,  5 * kPointsPerMm, 5 * kPointsPerMm};
    case InvoicePaperSize::a4:
    default:
        return {210 * kPointsPerMm, 297 * kPointsPerMm, 20 * kPointsPerMm,
                20 * kPointsPerMm,  20 * kPointsPerMm,  20 * kPointsPerMm};
    }
}

void renderPdfToPrinter(const QByteArray& pdf, QPrinter& printer)
{
    const PrintModule* module = printModule();
    if (!module)
        throw PdfRasterError("printing is not available");
    // drawOnPrinter() answers null on success and otherwise the failure text, which becomes the
    // exception's message.
    if (const char* failure = module->drawOnPrinter(pdf, printer))
        throw PdfRasterError(failure);
}

namespace {

// The dialog opened with open(), never exec(); the caller resumes on a later turn once it closed.
QCoro::Task<bool> askSystemPrinter(QWidget* parent, QPrinter& printer)
{
    // Both values are shared because the dialog's handlers may still run after this coroutine has
    // ended and its locals are gone.
    auto closed = std::make_shared<Latch>();
    auto accepted = std::make_shared<bool>(false);
    const PrintModule* module = printModule();
    if (!module)
        co_return false;
    QDialog* dialog = module->makePrintDialog(&printer, parent ? parent->window() : nullptr);
    dialog->setObjectName(QStringLiteral("invoice-print-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, [closed, accepted](int result) {
        // The first result counts; a later finished() finds the latch open and cannot change the
        // answer.
        if (closed->isOpen())
            return;
        *accepted = result == QDialog::Accepted;
        closed->open();
    });
    // A dialog destroyed before it finished, for instance along with its parent window, would
    // otherwise leave the caller waiting for good. `accepted` is still false then, so it reads as
    // a cancel.
    QObject::connect(dialog, &QObject::destroyed, [closed] {
        if (!closed->isOpen())
            closed->open();
    });
    giveFocusBackWhenClosed(dialog, parent);
    dialog->open();
    fitPrintDialogToContent(dialog);
    co_await closed->wait();
    co_return *accepted;
}

} // namespace

InvoicePrintActions::Desktop InvoicePrintActions::systemDesktop()
{
    return {&askSystemPrinter, &chooseSaveFile, PortalShareLauncher()};
}

InvoicePrintActions::InvoicePrintActions(ThermalPrinterClient thermalPrinter, Desktop desktop,
                                         std::shared_ptr<const SepSmartPosChannel> terminal)
    : thermalPrinter(std::move(thermalPrinter)), desktop(std::move(desktop)),
      terminal(std::move(terminal))
{
}

QCoro::Task<bool> InvoicePrintActions::print(QWidget* parent, QByteArray pdf, PdfPageFormat format,
                                             QString name) const
{
    // The callback is copied into the coroutine so that it outlives the suspension even if this
    // object does not; nothing after the co_await reads a member.
    const auto askPrinter = desktop.askPrinter;
    const PrintModule* module = printModule();
    if (!module)
        throw PdfRasterError("printing is not available");
    // A roll has no height, so its width stands in and the paper starts out square. ExactMatch
    // keeps that size from being taken for a nearby standard one, while FuzzyMatch lets the
    // computed A4 and A5 sizes match despite rounding.
    const QSizeF paper(format.width, format.height.value_or(format.width));
    const QPageLayout layout(
        format.height ? QPageSize(paper, QPageSize::Point, QString(), QPageSize::FuzzyMatch)
                      : QPageSize(paper, QPageSize::Point, QString(), QPageSize::ExactMatch),
        QPageLayout::Portrait, QMarginsF(format.left, format.top, format.right, format.bottom),
        QPageLayout::Point);
    // The module that made the printer also supplies its deleter. The printer is held here across
    // the dialog, which works on it by reference until it closes.
    const std::unique_ptr<QPrinter, void (*)(QPrinter*)> printer(module->makePrinter(name, layout),
                                                                 module->deletePrinter);
    if (!co_await askPrinter(parent, *printer))
        co_return false;
    renderPdfToPrinter(pdf, *printer);
    co_return true;
}

QCoro::Task<bool> InvoicePrintActions::sharePdf(QWidget* parent, QByteArray pdf,
                                                QString fileName) const
{
    const auto choose = desktop.chooseSaveFile;
    const std::optional<QString> path =
        co_await choose(parent, SaveFileRequest{kSaveTitle, QStringLiteral("PDF (*.pdf)"), fileName,
                                                QStringLiteral("pdf")});
    if (!path)
        co_return false;
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // open or a short write leaves an existing file as it was.
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit())
        throw std::runtime_error("the file could not be written");
    co_return true;
}

bool InvoicePrintActions::composeSms(const QString& text) const
{
    return desktop.launcher.sms(text);
}

QCoro::Task<> InvoicePrintActions::printToThermalPrinter(QByteArray pdf, QString address) const
{
    // The whole job is built before the connection opens; a page that does not render sends
    // nothing.
    const QByteArray job = thermalPrintJob(rasterisePdf(pdf, kThermalDpi));
    co_await thermalPrinter.send(std::move(address), job);
}

QCoro::Task<SepPrintResult> InvoicePrintActions::printOnTerminal(QByteArray pdf) const
{
    co_return co_await printPagesOnTerminal(rasterisePdf(pdf, kThermalDpi));
}

QCoro::Task<SepPrintResult>
InvoicePrintActions::printPagesOnTerminal(std::vector<PageRaster> pages) const
{
    // This copy of the pointer keeps the channel alive through every wait in the loop.
    const std::shared_ptr<const SepSmartPosChannel> channel = terminal;
    int sent = 0;
    for (const PageRaster& page : pages) {
        const QByteArray pixels = rgbaToBlackAndWhite(page.pixels);
        // QImage wraps the buffer without copying it, so `pixels` has to live until the page is
        // encoded.
        const QImage image(reinterpret_cast<const uchar*>(pixels.constData()), page.width,
                           page.height, page.width * 4, QImage::Format_RGBA8888);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
            throw PdfRasterError("a page did not encode");
        // The next page goes only once the terminal answered for this one.
        SepPrintResult answer = co_await channel->printBitmap(png);
        // Pages sent before a refusal are already on paper: if the second of three is refused, the
        // first stays printed and the third is never sent.
        if (!answer.success)
            co_return answer;
        ++sent;
    }
    // A refusal has returned by now, so `sent` is zero only when there were no pages at all.
    if (sent > 0)
        co_return SepPrintResult{true, kTerminalPrintedText};
    co_return SepPrintResult{false, kNoPageText};
}

// The launcher and the terminal channel are taken from their own providers, so overriding either
// one reaches this service too; the two dialogs stay those of systemDesktop().
const Provider<InvoicePrintActions> invoicePrintActionsProvider{[](Ref& ref) {
    InvoicePrintActions::Desktop desktop = InvoicePrintActions::systemDesktop();
    desktop.launcher = ref.watch(portalShareLauncherProvider);
    return InvoicePrintActions(ThermalPrinterClient(), std::move(desktop),
                               ref.watch(sepSmartPosChannelProvider));
}};

} // namespace orvane

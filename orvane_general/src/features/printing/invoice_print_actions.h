#pragma once

// Hands finished PDF bytes to a printer. Holds no document logic: callers pass ready bytes.

#include "invoicing/models/invoice_profile.h"
#include "links/portal_share_launcher.h"
#include "platform/providers/provider_entries.h"
#include "platform/ui/file_dialogs.h"
#include "pos_terminal/sep_smart_pos_channel.h"
#include "printing/thermal_printer_client.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class QPrinter;
class QWidget;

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

// The page blocks of every page in order, then the job trailer; PdfRasterError when a page is
// taller than the encoder takes.
QByteArray thermalPrintJob(const std::vector<PageRaster>& pages);

// The paper a document is printed on, in points (72 per inch); a roll has no fixed height.
struct PdfPageFormat
{
    double width = 0;
    std::optional<double> height;
    double top = 0;
    double bottom = 0;
    double left = 0;
    double right = 0;

    friend bool operator==(const PdfPageFormat&, const PdfPageFormat&) = default;
};

// The paper of a size; thermal80 on a card terminal is its 48 mm roll.
PdfPageFormat invoicePageFormat(InvoicePaperSize size, bool terminalMode);

// Draws every page of the document onto the printer's pages, each scaled to fit its page; the
// printer's page size follows a roll's document. PdfRasterError when the bytes do not render.
void renderPdfToPrinter(const QByteArray& pdf, QPrinter& printer);

class InvoicePrintActions
{
public:
    // What the actions ask of the desktop; tests answer them.
    struct Desktop
    {
        // Shows the system print dialog for `printer`; true when the user chose to print.
        std::function<QCoro::Task<bool>(QWidget* parent, QPrinter& printer)> askPrinter;
        std::function<QCoro::Task<std::optional<QString>>(QWidget* parent, SaveFileRequest request)>
            chooseSaveFile;
        PortalShareLauncher launcher;
    };

    static inline const QString kSaveTitle = QStringLiteral("ذخیره فایل PDF");
    static inline const QString kTerminalPrintedText = QStringLiteral("فاکتور چاپ شد.");
    static inline const QString kNoPageText =
        QStringLiteral("صفحه‌ای برای چاپ نبود.");

    explicit InvoicePrintActions(ThermalPrinterClient thermalPrinter = ThermalPrinterClient(),
                                 Desktop desktop = systemDesktop(),
                                 std::shared_ptr<const SepSmartPosChannel> terminal =
                                     std::make_shared<DesktopSmartPosChannel>());

    static Desktop systemDesktop();

    // The system print dialog for a document on `format`, named `name`; whether it was handed to
    // a printer.
    QCoro::Task<bool> print(QWidget* parent, QByteArray pdf, PdfPageFormat format,
                            QString name) const;
    // The native save dialog proposing `fileName`; true once the file was written, false when
    // the dialog was cancelled. A file that cannot be written throws.
    QCoro::Task<bool> sharePdf(QWidget* parent, QByteArray pdf, QString fileName) const;
    // The SMS composer with `text` as the body and no recipient; whether it opened.
    bool composeSms(const QString& text) const;
    // Completes once the printer took the job; fails with ThermalPrinterException or, before
    // anything is sent, PdfRasterError.
    QCoro::Task<> printToThermalPrinter(QByteArray pdf, QString address) const;
    // Every page in black and white as a PNG to the card terminal's printer, one after another;
    // the first refusal stops the run and is answered as it came. PdfRasterError when the
    // document does not render.
    QCoro::Task<SepPrintResult> printOnTerminal(QByteArray pdf) const;
    QCoro::Task<SepPrintResult> printPagesOnTerminal(std::vector<PageRaster> pages) const;

private:
    ThermalPrinterClient thermalPrinter;
    Desktop desktop;
    std::shared_ptr<const SepSmartPosChannel> terminal;
};

// The service the print page and the share sheet use; tests override it.
extern const Provider<InvoicePrintActions> invoicePrintActionsProvider;

} // namespace orvane

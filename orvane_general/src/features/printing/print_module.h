#pragma once

// Reading PDFs (Qt PDF) and the system's printers (Qt Print Support) live in a module of their own
// beside the application image, loaded with the first document read or printed: a start does not
// load either library (about 1.5 ms of every start). The printing code reaches them through these
// interfaces only, so the image has no symbol of theirs to resolve.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <memory>

class QDialog;
class QPageLayout;
class QPrinter;
class QWidget;

namespace orvane {

// A PDF read from bytes.
class PdfPages
{
public:
    virtual ~PdfPages() = default;

    // Whether the bytes read as a PDF; one may still have no page.
    virtual bool isReadable() const = 0;
    // 0 when the bytes do not read as a PDF.
    virtual int pageCount() const = 0;
    virtual QSizeF pagePointSize(int page) const = 0;
    // The page drawn `size` pixels large, transparent where it has no ink.
    virtual QImage render(int page, QSize size) = 0;
};

struct PrintModule
{
    PdfPages* (*readPdf)(const QByteArray& bytes);
    QPrinter* (*makePrinter)(const QString& documentName, const QPageLayout& layout);
    void (*deletePrinter)(QPrinter* printer);
    // The system's print dialog for `printer`, not yet shown.
    QDialog* (*makePrintDialog)(QPrinter* printer, QWidget* parent);
    // Draws every page of `pdf` onto the printer's pages; what went wrong, or null.
    const char* (*drawOnPrinter)(const QByteArray& pdf, QPrinter& printer);
};

// The module's functions, loaded on the first call; null (with a warning logged) when the
// module is missing or cannot be loaded. Programs that link it in (the tests) get it without it.
const PrintModule* printModule();

// `bytes` read as a PDF; null when the module cannot be loaded.
std::unique_ptr<PdfPages> readPdf(const QByteArray& bytes);

} // namespace orvane

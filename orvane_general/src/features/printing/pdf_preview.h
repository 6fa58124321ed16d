#pragma once

// The print page's preview of a PDF: its pages one under another, fitted to the width of the
// window and at most 760 pixels wide, without controls of its own (the page has its buttons).

#include "features/printing/invoice_print_actions.h"
#include "features/printing/print_module.h"
#include "platform/providers/provider_entries.h"

#include <QByteArray>
#include <QScrollArea>
#include <QString>

#include <functional>
#include <memory>

class QVBoxLayout;

namespace orvane {

class PdfPreview : public QScrollArea
{
    Q_OBJECT

public:
    static constexpr int kMaxPageWidth = 760;
    static inline const QString kKey = QStringLiteral("invoice-print-preview");

    explicit PdfPreview(QByteArray pdf, QWidget* parent = nullptr);
    ~PdfPreview() override;

    int pageCount() const;
    // The most a page is drawn wide in the current width, a scroll bar's room kept; narrower
    // paper is drawn narrower.
    int pageWidth() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void renderPages();

    // Null when documents cannot be read here: the preview then shows no page.
    std::unique_ptr<PdfPages> m_document;
    QVBoxLayout* m_pages = nullptr;
    int m_renderedWidth = -1;
};

// Makes the preview of `pdf` as a child of `parent`; the format and file name are there for a
// component that prints or shares by itself.
using InvoicePdfPreviewBuilder = std::function<QWidget*(QWidget* parent, QByteArray pdf,
                                                        PdfPageFormat format, QString fileBase)>;
extern const Provider<InvoicePdfPreviewBuilder> invoicePdfPreviewBuilderProvider;

} // namespace orvane

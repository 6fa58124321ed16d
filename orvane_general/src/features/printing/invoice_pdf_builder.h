#pragma once

// An invoice with the business's letterhead as PDF bytes on A4, A5, an 80 mm roll or the 48 mm
// roll of a card terminal.

#include "invoicing/invoice_print_data.h"
#include "invoicing/models/invoice_profile.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QMarginsF>
#include <QString>

namespace orvane {

struct InvoicePdfLayout
{
    double width = 0;
    double height = 0; // 0 on rolls: as tall as the receipt
    QMarginsF margins; // left, top, right, bottom
    double baseSize = 0;
    double smallSize = 0;
    double titleSize = 0;
    bool roll = false;
    bool compact = false;
    double bottomSpace = 0;
};

// A4 and A5 for their paper sizes; thermal80 is the 80 mm roll, or the 48 mm roll on a terminal.
InvoicePdfLayout invoicePdfLayout(InvoicePaperSize paper, bool onTerminal);

// Fails with the font loader's error, or with pdf::PdfLayoutError when a table row or another
// block that cannot be cut is taller than a page.
QCoro::Task<QByteArray> buildInvoicePdf(InvoicePrintData data, InvoicePaperSize paper,
                                        bool onTerminal);

} // namespace orvane

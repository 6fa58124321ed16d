#pragma once

// A party's statement of account over a date range as A4 PDF bytes.

#include "parties/party_statement_print_data.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

namespace orvane {

// Fails with the font loader's error, or pdf::PdfLayoutError for a row taller than a page.
QCoro::Task<QByteArray> buildPartyStatementPdf(PartyStatementPrintData data);

} // namespace orvane

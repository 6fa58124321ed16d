#include "features/printing/invoice_print_file.h"

#include "formatting/latin_digits.h"

#include <QRegularExpression>

namespace orvane {

QString invoicePrintFileBase(const Invoice& invoice)
{
    static const QRegularExpression notAllowed(QStringLiteral("[^A-Za-z0-9_\\-]+"));
    const QString number = invoice.number && !invoice.number->isEmpty()
                               ? *invoice.number
                               : QString::number(invoice.id);
    // Digits turn Latin first, so a number written in Persian keeps its number.
    return QStringLiteral("invoice-") +
           toLatinDigits(number).replace(notAllowed, QStringLiteral("-"));
}

} // namespace orvane

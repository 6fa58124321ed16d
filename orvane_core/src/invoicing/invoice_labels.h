#pragma once

// The words and addresses every screen that lists invoices shares: the display title, the
// status label and the locations of an invoice's pages.

#include "invoicing/models/invoice.h"
#include "invoicing/models/invoice_enums.h"

#include <QString>

namespace orvane {

// The type word ("فاکتور" for sales and unknown); "پیش‌نویس " before it without a number,
// else the number after a blank.
QString invoiceTitle(const Invoice& invoice);

QString invoiceStatusLabel(InvoiceStatus status);

// The title of a new document of the type: "فاکتور جدید" for sales and unknown, else the type's
// word and " جدید" ("برگشت از فروش جدید").
QString newInvoiceTitle(InvoiceType type);

// "/invoices/new" for sales; the other types add "?type=" and their wire value.
QString newInvoiceRoute(InvoiceType type);
// "/invoices/<id>/edit" for a sales invoice; the other types add "?type=" and their wire value.
QString editInvoiceRoute(const Invoice& invoice);

// "/invoices/<id>" for sales; the other types add "?type=" and their wire value.
QString invoiceDetailRouteOf(qint64 id, InvoiceType type);
inline QString invoiceDetailRoute(const Invoice& invoice)
{
    return invoiceDetailRouteOf(invoice.id, invoice.type);
}
// "/invoices/<id>/print" for sales; the other types add "?type=" and their wire value.
QString invoicePrintRoute(const Invoice& invoice);

// The location with its "type" parameter naming `type` (none for sales) and its other parameters
// kept; the location itself for an unknown type. The shell files a page under sales or purchases
// by it.
QString withInvoiceType(const QString& location, InvoiceType type);

} // namespace orvane

#pragma once

// An invoice's pages (detail, print) are filed by the shell under sales or purchases from the
// "type" of their address. A link that knew only the invoice's id (a statement row, an import, a
// breadcrumb) leaves it out, so a page that has read its invoice puts the invoice's own type in
// its address.

#include "invoicing/models/invoice_enums.h"

class QWidget;

namespace orvane {

class Router;

// When `page` is the router's top page and its address says another type than `type`, replaces
// the address by the one that says it; the page itself stays (same path) and so does the push
// that opened it.
void followInvoiceType(QWidget* page, Router& router, InvoiceType type);

} // namespace orvane

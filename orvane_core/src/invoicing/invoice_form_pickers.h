#pragma once

// The reads and the one write behind the pickers of the invoice form: the original of a return,
// and the service of a purchase's side cost. Each takes what it needs of the container before
// its first suspension, so a picker closed meanwhile leaves nothing behind.

#include "catalog/models/product.h"
#include "invoicing/models/invoice.h"
#include "invoicing/models/invoice_enums.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <vector>

namespace orvane {

// Only these may be returned from: drafts and cancelled invoices never are.
bool offeredAsOriginal(InvoiceStatus status);

// The party's invoices of `type` that a return may refer to, from the first page. Throws
// InvoicingException.
QCoro::Task<std::vector<Invoice>> readOriginalsToPick(ProviderContainer& container,
                                                      InvoiceType type, qint64 partyId);
// The active services, from the first page. Throws CatalogException.
QCoro::Task<std::vector<Product>> readSideCostServices(ProviderContainer& container);
// A new service named `name`, free and taxed as any. Throws CatalogException.
QCoro::Task<Product> createSideCostService(ProviderContainer& container, QString name);

} // namespace orvane

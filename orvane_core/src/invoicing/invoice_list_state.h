#pragma once

#include "api/paged_items.h"
#include "invoicing/models/invoice.h"

#include <QString>

#include <variant>
#include <vector>

namespace orvane {

struct InvoiceListLoading
{
    bool operator==(const InvoiceListLoading&) const = default;
};

// Every page loaded so far, in the server's order.
struct InvoiceListLoaded
{
    PagedItems<Invoice> invoices;
    bool hasMore = false;
    // The last attempt at the next page failed; only an explicit retry tries again.
    bool loadMoreFailed = false;

    bool operator==(const InvoiceListLoaded& other) const = default;
};

struct InvoiceListError
{
    QString message;

    bool operator==(const InvoiceListError& other) const = default;
};

// A paged invoice list: the four invoice lists and a party's invoice history.
using InvoiceListState = std::variant<InvoiceListLoading, InvoiceListLoaded, InvoiceListError>;

} // namespace orvane

/*
 * The three states of the product list: loading, loaded with the pages so far, or failed with a
 * message. Each alternative compares by value, which lets the variant itself be compared.
 */
#pragma once

#include "api/paged_items.h"
#include "catalog/models/product.h"

#include <QString>

#include <variant>
#include <vector>

namespace orvane {

struct ProductListLoading
{
    friend bool operator==(const ProductListLoading&, const ProductListLoading&) = default;
};

// Pages appended in the server's order.
struct ProductListLoaded
{
    PagedItems<Product> items;
    bool hasMore = false;
    // Set when a further page fails while the items stay; the next page is then requested only on
    // an explicit retry.
    bool loadMoreFailed = false;

    friend bool operator==(const ProductListLoaded&, const ProductListLoaded&) = default;
};

struct ProductListError
{
    QString message;

    friend bool operator==(const ProductListError&, const ProductListError&) = default;
};

using ProductListState = std::variant<ProductListLoading, ProductListLoaded, ProductListError>;

} // namespace orvane

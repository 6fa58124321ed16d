#pragma once

#include "api/json_read.h"

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <optional>

namespace orvane {

// One category of the business's product tree, as the server lists it (flat, naming its parent).
struct ProductCategory
{
    qint64 id = 0;
    QString name;
    // None for a top-level category.
    std::optional<qint64> parentId;
    // Products filed directly here; those of subcategories are not included.
    qint64 productsCount = 0;

    // `id` (integer) and `name` (text) are required; `parent_id` null or absent means top level;
    // `products_count` may be any number or numeric text, truncated toward zero, null or absent
    // giving 0. Anything else throws MalformedAnswer.
    static ProductCategory fromJson(const Json& json);
    Json toJson() const;

    friend bool operator==(const ProductCategory&, const ProductCategory&) = default;
};

size_t qHash(const ProductCategory& category, size_t seed = 0) noexcept;

} // namespace orvane

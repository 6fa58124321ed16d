#pragma once

#include "api/json_read.h"

#include <QDateTime>
#include <QString>

#include <iosfwd>
#include <optional>
#include <vector>

namespace orvane {

// One purchase invoice line of a product, for its purchase history.
struct ProductPurchase
{
    qint64 invoiceId = 0;
    std::optional<QString> number;
    QDateTime date;
    QString supplierName;
    double quantity = 0;
    qint64 unitPrice = 0;
    // Unit cost with the allocated side costs, when known.
    std::optional<qint64> landedUnitCost;

    // `party` must be an object with an integer `id` (not kept) and a text `name`; `net_total`
    // must be an integer (not kept); `date` an ISO-8601 text. Throws MalformedAnswer.
    static ProductPurchase fromJson(const Json& json);

    friend bool operator==(const ProductPurchase&, const ProductPurchase&) = default;
};

void PrintTo(const ProductPurchase& purchase, std::ostream* out);

struct ProductPurchasePage
{
    std::vector<ProductPurchase> data;
    bool hasMore = false;

    static ProductPurchasePage fromJson(const Json& body);

    friend bool operator==(const ProductPurchasePage&, const ProductPurchasePage&) = default;
};

} // namespace orvane

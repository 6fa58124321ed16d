#pragma once

// Reading a price from another shop's product page: structured data first (JSON-LD products and
// their offers), then the price meta tags, then a `price` microdata attribute. Works on the raw
// text with patterns and a JSON decoder; builds no document and runs nothing.

#include "platform/http/json.h"

#include <QString>

#include <optional>

namespace orvane {

struct PageReading
{
    // In the page's own unit.
    std::optional<qint64> price;
    std::optional<bool> available;
    // At most kMaxTitleLength UTF-16 units, never ending in half of a surrogate pair.
    std::optional<QString> title;
    // As the page gives it, not made absolute.
    std::optional<QString> imageUrl;
    // "rial" or "toman" when the page names one.
    std::optional<QString> currency;

    static constexpr qsizetype kMaxTitleLength = 250;

    // "IRR", "RIAL", "RIALS" → "rial"; "IRT", "TOMAN", "TOMANS" → "toman"; only texts count.
    static std::optional<QString> currencyFrom(const Json& value);
    // 1 for a reading in rials, 10 for one in toman; without a currency the site's unit decides
    // ("rial" is 1, anything else 10).
    qint64 rialMultiplier(const QString& sitePriceUnit) const;
    // The price in rials; nothing without a price, or for one that would hold more rials than any
    // amount may (json_read::kLargestAmount either way): a shop's page is no reason to overflow.
    std::optional<qint64> rials(const QString& sitePriceUnit) const;

    bool operator==(const PageReading&) const = default;
};

class PricePageParser
{
public:
    // Never fails: whatever the page lacks stays absent.
    PageReading parse(const QString& html) const;

    // A positive number rounded half away from zero (a number that rounds to 0 still reads 0),
    // or a text whose first decimal number, after Persian and Arabic digits are mapped and
    // thousands separators and spaces dropped, is positive once rounded. Nothing otherwise.
    static std::optional<qint64> toInt(const Json& value);

    // The page's character references decoded as shops write them (decimal, hex with a lower-case
    // x, and five named ones, "&amp;" last).
    static QString decodeReferences(const QString& text);
};

// The one shop read through its product API instead of its pages.
class DigikalaReader
{
public:
    struct Plan
    {
        QString apiUrl;
        std::optional<qint64> variantId;
        bool operator==(const Plan&) const = default;
    };

    static inline const QString kApiHost = QStringLiteral("api.digikala.com");

    // The API request for a product page address; nothing for an address without a product id.
    static std::optional<Plan> plan(const QString& url);
    // A reading with a price from the API's answer; nothing for any shape it does not know.
    static std::optional<PageReading> parse(const Json& answer, std::optional<qint64> variantId);
};

} // namespace orvane

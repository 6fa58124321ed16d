/*
 * Turns the raw texts and switches of the form into either a set of field errors or a
 * ProductCreate, and looks up products that resemble the typed name. Validation and request
 * building apply the same trimming to optional fields and share quickProductTracksStock, so a
 * field that is not checked is not sent either. Validation has to come first, because the request
 * builder reports no parse failure. The similar search is separate from both and turns its own
 * failures into an empty result.
 */
#include "catalog/quick_product_form.h"

#include "catalog/catalog_providers.h"
#include "formatting/quantity_format.h"

namespace orvane {

namespace {

std::optional<QString> trimmedOrNone(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Text made only of blanks becomes nullopt, so the request leaves the field out instead of
    // carrying an empty string.
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

} // namespace

bool quickProductTracksStock(const QuickProductChoices& choices)
{
    return choices.type == ProductType::goods && choices.trackStock;
}

QuickProductErrors validateQuickProduct(const QuickProductTexts& texts,
                                        const QuickProductChoices& choices,
                                        const MoneyFormatter& money)
{
    QuickProductErrors errors;
    if (texts.name.trimmed().isEmpty())
        errors.name = kQuickProductRequired;
    if (texts.salePrice.trimmed().isEmpty())
        errors.salePrice = kQuickProductRequired;
    else if (!money.parseInput(texts.salePrice))
        errors.salePrice = kQuickProductSaleNotNumber;
    // Blank is allowed here, unlike the sale price: only text that was typed and does not parse is
    // an error.
    if (!texts.purchasePrice.trimmed().isEmpty() &&
        !money.parseInput(texts.purchasePrice.trimmed()))
        errors.purchasePrice = kQuickProductPurchaseNotNumber;
    // A minimum stock left over from before the type or switch changed is ignored: with type
    // service, "abc" here raises no error.
    if (quickProductTracksStock(choices) && !texts.minStock.trimmed().isEmpty() &&
        !parseQuantity(texts.minStock.trimmed()))
        errors.minStock = kQuickProductQuantityInvalid;
    return errors;
}

ProductCreate quickProductRequest(const QuickProductTexts& texts,
                                  const QuickProductChoices& choices, const MoneyFormatter& money,
                                  const ProductCategoryTree& tree)
{
    ProductCreate request;
    request.name = texts.name.trimmed();
    request.type = choices.type;
    if (choices.categoryId && tree.contains(*choices.categoryId))
        request.categoryId = choices.categoryId;
    request.unit = trimmedOrNone(texts.unit);
    request.code = trimmedOrNone(texts.code);
    request.description = trimmedOrNone(texts.description);
    // After a passed validation the text parses, so the 0 is reached only when validation was
    // skipped.
    request.salePrice = money.parseInput(texts.salePrice).value_or(0);
    if (const auto purchase = trimmedOrNone(texts.purchasePrice))
        request.purchasePrice = money.parseInput(*purchase);
    request.isTaxExempt = choices.taxExempt;
    const bool tracked = quickProductTracksStock(choices);
    // Set in every case, so a service sends false even while the trackStock switch is still on.
    request.trackStock = tracked;
    if (tracked && !texts.minStock.trimmed().isEmpty())
        request.minStock = parseQuantity(texts.minStock.trimmed());
    if (!choices.barcodes.isEmpty())
        request.barcodes = choices.barcodes;
    return request;
}

ProductListQuery quickProductSimilarQuery(const QString& name)
{
    ProductListQuery query;
    query.q = name.trimmed();
    query.isActive = true;
    query.page = 1;
    return query;
}

QCoro::Task<std::vector<Product>> findSimilarProducts(ProviderContainer& container, QString name)
{
    try {
        const auto repository = container.read(productRepositoryProvider);
        ProductPage page = co_await repository->listProducts(quickProductSimilarQuery(name));
        // A member of a local is not moved implicitly; without std::move the product list would be
        // copied.
        co_return std::move(page.data);
    } catch (...) {
    }
    // Reached only after the empty handler has swallowed an exception from the provider read or
    // from the request.
    co_return std::vector<Product>{};
}

QString quickProductSimilarLine(const Product& product, const MoneyFormatter& money)
{
    QStringList parts;
    // The blank check trims but the code is shown as stored; a product without one gets a line
    // with just the price.
    if (product.code && !product.code->trimmed().isEmpty())
        parts << *product.code;
    parts << money.formatWithUnit(product.salePrice);
    return parts.join(QStringLiteral(" · "));
}

} // namespace orvane

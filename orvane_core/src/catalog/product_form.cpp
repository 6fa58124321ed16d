/*
 * Holds the rules of the product form apart from its screen: what the fields start with, which
 * stock fields apply, what is wrong with the input, and which request the input becomes. The texts
 * and choices are passed in on each call; the form itself keeps only its mode, the product being
 * edited and the money formatter. Validation should come before building a request, because the
 * builders replace or leave out input they cannot use instead of reporting it.
 */
#include "catalog/product_form.h"

#include "formatting/quantity_format.h"

namespace orvane {

namespace {

// Removes grouping before a price is compared or parsed: " 1,250,000 " becomes "1250000". A text
// of only commas and blanks becomes empty and so counts as not entered.
QString withoutCommas(const QString& text)
{
    QString cleaned = text;
    cleaned.remove(u',');
    return cleaned.trimmed();
}

// A quantity field passes when empty or a quantity that is not negative.
std::optional<QString> quantityError(const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    // Zero passes; a negative number and a text that does not parse get the same message.
    const std::optional<double> value = parseQuantity(text);
    if (!value || *value < 0)
        return ProductForm::kQuantityInvalid;
    return std::nullopt;
}

// Turns blank input into none, which the update request then uses to decide whether a field is to
// be cleared.
std::optional<QString> nonEmpty(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

} // namespace

QString debugName(ProductFormMode mode)
{
    return mode == ProductFormMode::create ? QStringLiteral("ProductFormMode.create")
                                           : QStringLiteral("ProductFormMode.edit");
}

std::optional<ProductType> rememberedProductType(const std::optional<QString>& remembered)
{
    if (!remembered)
        return std::nullopt;
    // The match is exact, and any text other than these two wire names leaves the type open, so a
    // stale remembered value cannot preselect a wrong type.
    if (*remembered == toWire(ProductType::goods))
        return ProductType::goods;
    if (*remembered == toWire(ProductType::service))
        return ProductType::service;
    return std::nullopt;
}

// A product given in create mode is dropped. A set `m_product` therefore implies edit mode, and
// the other methods rely on that when they test it.
ProductForm::ProductForm(ProductFormMode mode, std::optional<Product> product, MoneyFormatter money)
    : m_mode(mode), m_product(mode == ProductFormMode::edit ? std::move(product) : std::nullopt),
      m_money(money)
{
}

ProductFormTexts ProductForm::initialTexts() const
{
    ProductFormTexts texts;
    if (!m_product)
        return texts;
    const Product& p = *m_product;
    texts.name = p.name;
    texts.code = p.code.value_or(QString());
    texts.description = p.description.value_or(QString());
    // `salePrice()` formats the stored amount the same way to recognise an untouched field, so the
    // two must keep using the same formatter call.
    texts.salePrice = m_money.inputText(p.salePrice);
    texts.purchasePrice = p.purchasePrice ? m_money.inputText(*p.purchasePrice) : QString();
    texts.mudianItemId = p.mudianItemId.value_or(QString());
    texts.minStock = p.minStock ? formatQuantity(*p.minStock) : QString();
    return texts;
}

ProductFormChoices
ProductForm::initialChoices(const std::optional<QString>& rememberedType,
                            const std::optional<QString>& rememberedCategory) const
{
    ProductFormChoices choices;
    if (m_product) {
        // An unknown type starts as no choice, so `validate()` asks the user for one instead of
        // `unknown` being sent back.
        choices.type =
            m_product->type == ProductType::unknown ? std::nullopt : std::optional(m_product->type);
        choices.categoryId = m_product->categoryId;
        choices.taxExempt = m_product->isTaxExempt;
        choices.active = m_product->isActive;
        choices.barcodes = m_product->barcodes;
        return choices;
    }
    // Without a remembered type the user picks one; saving asks for it.
    choices.type = rememberedProductType(rememberedType);
    if (rememberedCategory) {
        bool ok = false;
        // "12" preselects category 12; a text that is not an integer leaves the category empty.
        // The id is not checked against the tree here; the request builders do that.
        const qint64 id = rememberedCategory->trimmed().toLongLong(&ok);
        if (ok)
            choices.categoryId = id;
    }
    return choices;
}

bool ProductForm::moreInitiallyOpen() const
{
    // Opens the extra section when it already holds something, so an existing description or
    // barcode is not hidden from the user.
    return m_product && ((m_product->description && !m_product->description->isEmpty()) ||
                         !m_product->barcodes.isEmpty());
}

// The tests run from strongest to weakest: anything but goods is never tracked, then the user's
// explicit choice wins, then a new product defaults to tracked, and an edited one follows
// `current`. A service with the choice set to true is therefore still untracked.
bool ProductForm::trackStockInEffect(const ProductFormChoices& choices,
                                     const std::optional<Product>& current) const
{
    if (choices.type != ProductType::goods)
        return false;
    if (choices.trackStockChoice)
        return *choices.trackStockChoice;
    if (m_mode == ProductFormMode::create)
        return true;
    return current && current->trackStock;
}

// Opening stock is for a product whose tracking is only now starting. Switching tracking on for an
// untracked product allows it; a product that `current` already shows as tracked does not.
bool ProductForm::openingStockAllowed(const ProductFormChoices& choices,
                                      const std::optional<Product>& current) const
{
    return trackStockInEffect(choices, current) &&
           (m_mode == ProductFormMode::create || !current || !current->trackStock);
}

ProductFormErrors ProductForm::validate(const ProductFormTexts& texts,
                                        const ProductFormChoices& choices,
                                        bool openingAllowed) const
{
    ProductFormErrors errors;
    if (texts.name.trimmed().isEmpty())
        errors.name = kRequired;
    if (!choices.type)
        errors.type = kRequired;
    const QString sale = withoutCommas(texts.salePrice);
    if (sale.isEmpty())
        errors.salePrice = kRequired;
    else if (!m_money.parseInput(sale))
        errors.salePrice = kSalePriceNotNumber;
    // Stock fields that do not apply are not checked, so text left in a field from an earlier
    // choice cannot block saving.
    if (openingAllowed)
        errors.openingQuantity = quantityError(texts.openingQuantity);
    if (trackStockInEffect(choices, m_product))
        errors.minStock = quantityError(texts.minStock);
    return errors;
}

std::optional<qint64> ProductForm::salePrice(const QString& text) const
{
    const QString cleaned = withoutCommas(text);
    // An untouched field returns the stored amount itself, not its text parsed again, so an amount
    // the display text cannot fully express survives an edit elsewhere in the form. Commas are
    // dropped on both sides, so regrouping the digits does not count as a change.
    if (m_product && cleaned == withoutCommas(m_money.inputText(m_product->salePrice)))
        return m_product->salePrice;
    return m_money.parseInput(cleaned);
}

std::optional<qint64> ProductForm::purchasePrice(const QString& text) const
{
    const QString cleaned = withoutCommas(text);
    if (cleaned.isEmpty())
        return std::nullopt;
    // Same protection as for the sale price, but only when a purchase price is stored.
    if (m_product && m_product->purchasePrice &&
        cleaned == withoutCommas(m_money.inputText(*m_product->purchasePrice)))
        return m_product->purchasePrice;
    return m_money.parseInput(cleaned);
}

std::optional<qint64> ProductForm::openingCost(const QString& text) const
{
    const QString cleaned = withoutCommas(text);
    if (cleaned.isEmpty())
        return std::nullopt;
    return m_money.parseInput(cleaned);
}

std::optional<double> ProductForm::openingQuantity(const ProductFormTexts& texts,
                                                   bool openingAllowed) const
{
    if (!openingAllowed || texts.openingQuantity.trimmed().isEmpty())
        return std::nullopt;
    return parseQuantity(texts.openingQuantity);
}

// Relies on earlier validation: a missing type falls back to goods and a sale price that does not
// parse to 0.
ProductCreate ProductForm::createRequest(const ProductFormTexts& texts,
                                         const ProductFormChoices& choices,
                                         const ProductCategoryTree& tree,
                                         const std::optional<Product>& current) const
{
    const bool tracking = trackStockInEffect(choices, current);
    ProductCreate values;
    values.type = choices.type.value_or(ProductType::goods);
    values.code = nonEmpty(texts.code);
    values.name = texts.name;
    values.categoryId = tree.knownIdOrNone(choices.categoryId);
    values.salePrice = salePrice(texts.salePrice).value_or(0);
    values.purchasePrice = purchasePrice(texts.purchasePrice);
    values.isTaxExempt = choices.taxExempt;
    values.mudianItemId = nonEmpty(texts.mudianItemId);
    values.description = nonEmpty(texts.description);
    if (tracking && !texts.minStock.trimmed().isEmpty())
        values.minStock = parseQuantity(texts.minStock);
    values.trackStock = tracking;
    const std::optional<double> opening =
        openingQuantity(texts, openingStockAllowed(choices, current));
    // A quantity of 0 is treated as no opening stock. The cost is read only inside this branch, so
    // it is never sent without a quantity.
    if (opening && *opening > 0) {
        values.openingQuantity = opening;
        values.openingUnitCost = openingCost(texts.openingCost);
    }
    values.barcodes = choices.barcodes;
    return values;
}

ProductUpdate ProductForm::updateRequest(const ProductFormTexts& texts,
                                         const ProductFormChoices& choices,
                                         const ProductCategoryTree& tree,
                                         const std::optional<Product>& current) const
{
    const bool tracking = trackStockInEffect(choices, current);
    ProductUpdate changes;
    changes.type = choices.type;
    changes.code = nonEmpty(texts.code);
    // A none value alone cannot tell "leave as it is" from "erase", so the flag states the
    // erasing.
    changes.clearCode = !changes.code;
    changes.name = texts.name;
    // An id the current tree does not hold is neither shown nor sent; "no category" clears.
    changes.categoryId = tree.knownIdOrNone(choices.categoryId);
    // With category 7 chosen but absent from the tree, the id is not sent and this stays false,
    // because a choice exists. It is true only when the choice is empty and the product had a
    // category.
    changes.clearCategory = !choices.categoryId && m_product && m_product->categoryId;
    changes.salePrice = salePrice(texts.salePrice);
    changes.purchasePrice = purchasePrice(texts.purchasePrice);
    // Requires a blank field, not just a missing amount: a text that does not parse also gives
    // none, and must not erase the stored price.
    changes.clearPurchasePrice = !changes.purchasePrice &&
                                 withoutCommas(texts.purchasePrice).isEmpty() && m_product &&
                                 m_product->purchasePrice;
    changes.isTaxExempt = choices.taxExempt;
    changes.mudianItemId = nonEmpty(texts.mudianItemId);
    changes.description = nonEmpty(texts.description);
    changes.clearDescription = !changes.description;
    changes.trackStock = tracking;
    if (tracking && !texts.minStock.trimmed().isEmpty())
        changes.minStock = parseQuantity(texts.minStock);
    // Turning tracking off also clears the minimum, since it is read only while tracking is in
    // effect.
    changes.clearMinStock = !changes.minStock;
    changes.barcodes = choices.barcodes;
    return changes;
}

} // namespace orvane

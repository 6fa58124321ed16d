#pragma once

// What the product form starts with, checks and sends. The page holds the texts and switches;
// this answers every question about them.

#include "catalog/category_tree.h"
#include "catalog/models/product.h"
#include "catalog/product_repository.h"
#include "formatting/money_format.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace orvane {

enum class ProductFormMode { create, edit };

QString debugName(ProductFormMode mode);

// The nine texts of the form.
struct ProductFormTexts
{
    QString name;
    QString code;
    QString description;
    QString salePrice;
    QString purchasePrice;
    QString mudianItemId;
    QString minStock;
    QString openingQuantity;
    QString openingCost;

    friend bool operator==(const ProductFormTexts&, const ProductFormTexts&) = default;
};

// Everything the form holds besides its texts.
struct ProductFormChoices
{
    std::optional<ProductType> type;
    // As chosen, remembered or stored; only an id of the current tree is shown or sent.
    std::optional<qint64> categoryId;
    bool taxExempt = false;
    bool active = true;
    QStringList barcodes;
    std::optional<bool> trackStockChoice; // none until the user flips the switch
};

struct ProductFormErrors
{
    std::optional<QString> name;
    std::optional<QString> type;
    std::optional<QString> salePrice;
    std::optional<QString> openingQuantity;
    std::optional<QString> minStock;

    bool ok() const { return !name && !type && !salePrice && !openingQuantity && !minStock; }
    friend bool operator==(const ProductFormErrors&, const ProductFormErrors&) = default;
};

// The remembered choices of a create, under these purpose keys.
inline constexpr QStringView kProductTypeChoiceKey = u"product_type";

// A remembered type name ("goods" or "service"); anything else is none.
std::optional<ProductType> rememberedProductType(const std::optional<QString>& remembered);

class ProductForm
{
public:
    static inline const QString kRequired = QStringLiteral("این فیلد الزامی است.");
    static inline const QString kSalePriceNotNumber = QStringLiteral("قیمت فروش باید عدد باشد.");
    static inline const QString kQuantityInvalid = QStringLiteral("عدد معتبر وارد کنید.");

    // `product` only in edit mode.
    ProductForm(ProductFormMode mode, std::optional<Product> product, MoneyFormatter money);

    ProductFormMode mode() const { return m_mode; }
    const std::optional<Product>& product() const { return m_product; }
    const MoneyFormatter& money() const { return m_money; }

    ProductFormTexts initialTexts() const;
    // Create: the remembered type and category (ids the tree does not hold are kept but never
    // shown or sent); edit: the product's.
    ProductFormChoices initialChoices(const std::optional<QString>& rememberedType,
                                      const std::optional<QString>& rememberedCategory) const;
    // The "more" section starts open for a product with a description or a barcode.
    bool moreInitiallyOpen() const;

    // Only goods track stock: the user's choice, else always for a new product and the stored
    // flag for an existing one. `current` is the product as last known (after adjustments).
    bool trackStockInEffect(const ProductFormChoices& choices,
                            const std::optional<Product>& current) const;
    // While stock is tracked, for a new product or one that did not track stock before.
    bool openingStockAllowed(const ProductFormChoices& choices,
                             const std::optional<Product>& current) const;

    ProductFormErrors validate(const ProductFormTexts& texts, const ProductFormChoices& choices,
                               bool openingAllowed) const;

    // Money fields filled from the server and left as they were send the stored rials: the
    // display unit may have rounded them.
    std::optional<qint64> salePrice(const QString& text) const;
    std::optional<qint64> purchasePrice(const QString& text) const;
    std::optional<qint64> openingCost(const QString& text) const;
    // The opening quantity when opening stock is allowed and one was typed.
    std::optional<double> openingQuantity(const ProductFormTexts& texts, bool openingAllowed) const;

    // Assume validate() passed. `tree` is the current business's category tree.
    ProductCreate createRequest(const ProductFormTexts& texts, const ProductFormChoices& choices,
                                const ProductCategoryTree& tree,
                                const std::optional<Product>& current) const;
    ProductUpdate updateRequest(const ProductFormTexts& texts, const ProductFormChoices& choices,
                                const ProductCategoryTree& tree,
                                const std::optional<Product>& current) const;

private:
    ProductFormMode m_mode;
    std::optional<Product> m_product;
    MoneyFormatter m_money;
};

} // namespace orvane

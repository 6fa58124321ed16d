#pragma once

// What the quick product form (opened from an invoice) checks and sends. The widget holds the
// texts and switches; this answers every question about them.

#include "catalog/category_tree.h"
#include "catalog/models/product.h"
#include "catalog/product_repository.h"
#include "formatting/money_format.h"
#include "platform/providers/providers.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace orvane {

// What the form hands back to the invoice that opened it.
struct QuickProductResult
{
    Product product;
    bool addToInvoice = false;
    // False when an existing product was picked from the similar ones.
    bool created = false;

    friend bool operator==(const QuickProductResult&, const QuickProductResult&) = default;
};

struct QuickProductTexts
{
    QString name;
    QString unit;
    QString salePrice;
    QString purchasePrice;
    QString code;
    QString minStock;
    QString description;

    friend bool operator==(const QuickProductTexts&, const QuickProductTexts&) = default;
};

struct QuickProductChoices
{
    std::optional<qint64> categoryId;
    QStringList barcodes;
    ProductType type = ProductType::goods;
    bool trackStock = true;
    bool taxExempt = false;
};

struct QuickProductErrors
{
    std::optional<QString> name;
    std::optional<QString> salePrice;
    std::optional<QString> purchasePrice;
    std::optional<QString> minStock;

    bool ok() const { return !name && !salePrice && !purchasePrice && !minStock; }
    friend bool operator==(const QuickProductErrors&, const QuickProductErrors&) = default;
};

inline const QString kQuickProductDefaultUnit = QStringLiteral("عدد");
inline const QString kQuickProductRequired = QStringLiteral("این فیلد الزامی است.");
inline const QString kQuickProductSaleNotNumber = QStringLiteral("قیمت فروش باید عدد باشد.");
inline const QString kQuickProductPurchaseNotNumber = QStringLiteral("قیمت خرید باید عدد باشد.");
inline const QString kQuickProductQuantityInvalid = QStringLiteral("عدد معتبر وارد کنید.");

// Whether the minimum stock is asked for and sent: goods that track stock.
bool quickProductTracksStock(const QuickProductChoices& choices);

// The rules that stop a save before any request. A minimum stock that is not a number stops it
// too (while it is asked for), rather than failing the create later.
QuickProductErrors validateQuickProduct(const QuickProductTexts& texts,
                                        const QuickProductChoices& choices,
                                        const MoneyFormatter& money);

// Assumes validateQuickProduct passed. `tree` is the current business's category tree: a chosen
// id it does not hold (deleted meanwhile, or of another business) is not sent.
ProductCreate quickProductRequest(const QuickProductTexts& texts,
                                  const QuickProductChoices& choices, const MoneyFormatter& money,
                                  const ProductCategoryTree& tree);

// The search for products the user may mean instead: active ones matching the trimmed name,
// first page.
ProductListQuery quickProductSimilarQuery(const QString& name);

// Those products as the server lists them; none when the search fails, since a failed search
// must not stop the save. Never throws; the container must outlive it.
QCoro::Task<std::vector<Product>> findSimilarProducts(ProviderContainer& container, QString name);

// The line under a similar product's name: its code when it has one and its sale price with
// the unit, joined by " · ".
QString quickProductSimilarLine(const Product& product, const MoneyFormatter& money);

} // namespace orvane

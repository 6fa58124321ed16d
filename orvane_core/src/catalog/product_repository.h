#pragma once

#include "api/hub_api_client.h"
#include "catalog/catalog_exception.h"
#include "catalog/catalog_export.h"
#include "catalog/models/product.h"
#include "catalog/models/product_purchase.h"
#include "catalog/models/stock_movement.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace orvane {

// The filters of a product list request; each is sent only when given.
struct ProductListQuery
{
    std::optional<QString> q;
    std::optional<qint64> categoryId;
    std::optional<ProductType> type;
    std::optional<bool> isActive;
    std::optional<ProductStockFilter> stock;
    bool frequent = false;
    std::optional<QString> barcode;
    int page = 1;

    // In the server's order: q, category_id, type, is_active, stock, frequent (=1), barcode,
    // then always page.
    QueryParameters toQuery() const;
};

// A new product. Fields in the order of the request body; every optional one is sent only when
// given, never as null.
struct ProductCreate
{
    ProductType type = ProductType::goods;
    std::optional<QString> code;
    QString name;
    std::optional<qint64> categoryId;
    std::optional<QString> unit;
    qint64 salePrice = 0;
    std::optional<qint64> purchasePrice;
    bool isTaxExempt = false;
    std::optional<QString> mudianItemId;
    std::optional<QString> description;
    std::optional<bool> trackStock;
    std::optional<double> minStock;
    // The opening stock.
    std::optional<double> openingQuantity;
    std::optional<qint64> openingUnitCost;
    std::optional<QStringList> barcodes;

    Json toJson() const;
};

// Changes to a product. A value left out keeps the server's value; a clear flag sends null so
// the server drops the value (and wins over a value given with it). Barcodes, when given,
// replace the whole list.
struct ProductUpdate
{
    std::optional<ProductType> type;
    std::optional<QString> code;
    bool clearCode = false;
    std::optional<QString> name;
    std::optional<qint64> categoryId;
    // "No category".
    bool clearCategory = false;
    std::optional<qint64> salePrice;
    std::optional<qint64> purchasePrice;
    bool clearPurchasePrice = false;
    std::optional<bool> isTaxExempt;
    std::optional<QString> mudianItemId;
    std::optional<QString> description;
    bool clearDescription = false;
    std::optional<bool> trackStock;
    std::optional<double> minStock;
    bool clearMinStock = false;
    std::optional<QStringList> barcodes;

    // `is_active` is always sent, after `mudian_item_id`.
    Json toJson(bool isActive) const;
};

// The stateless client of "/api/products" on the general API. Every HTTP failure becomes a
// CatalogException; an answer of the wrong shape throws MalformedAnswer.
class ProductRepository
{
public:
    explicit ProductRepository(std::shared_ptr<HubApiClient> client);

    QCoro::Task<ProductPage> listProducts(ProductListQuery query = {});
    QCoro::Task<Product> getProduct(qint64 id);
    QCoro::Task<Product> createProduct(ProductCreate values);
    QCoro::Task<Product> updateProduct(qint64 id, bool isActive, ProductUpdate changes = {});
    // Any success status counts.
    QCoro::Task<> deleteProduct(qint64 id);
    // Sets the stock to `newQuantity`; the unit cost prices an increase.
    QCoro::Task<Product> adjustStock(qint64 id, double newQuantity,
                                     std::optional<qint64> unitCost = std::nullopt,
                                     std::optional<QString> note = std::nullopt);
    QCoro::Task<StockMovementPage> listStockMovements(qint64 id, int page);
    QCoro::Task<ProductPurchasePage> listPurchases(qint64 id, int page);
    // The first product carrying the barcode, or nothing.
    QCoro::Task<std::optional<Product>> findByBarcode(QString barcode);
    // The catalog spreadsheet of "/api/products/export" ("products.xlsx" unless the server
    // names it), filtered as the list is: q, category_id, stock, in that order, each when given.
    QCoro::Task<CatalogExportFile>
    exportProducts(std::optional<qint64> categoryId = std::nullopt,
                   std::optional<QString> q = std::nullopt,
                   std::optional<ProductStockFilter> stock = std::nullopt);

private:
    std::shared_ptr<HubApiClient> m_client;
};

} // namespace orvane

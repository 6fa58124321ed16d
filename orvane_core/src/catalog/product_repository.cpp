/*
 * Translates the catalog's calls into HTTP requests and their JSON answers back into models. Query
 * and body builders come first; the repository methods combine them with a path, send them through
 * the shared client and parse what returns. Every request sent here hands over
 * CatalogException::fromFailure, so a failed one reaches the caller as the catalog's own error.
 * Nothing is cached, so each call asks the server again.
 */
#include "catalog/product_repository.h"

#include "api/answer_data.h"
#include "api/api_request.h"
#include "catalog/models/product_fields.h"

#include <stdexcept>
#include <utility>

namespace orvane {

namespace {

const QString kProductsPath = QStringLiteral("/api/products");

QString productPath(qint64 id)
{
    return kProductsPath + u'/' + QString::number(id);
}

// For example, id 7 with "purchases" gives /api/products/7/purchases. The tail is inserted without
// escaping, so pass only plain path literals.
QString productSubPath(qint64 id, const char* tail)
{
    return productPath(id) + u'/' + QLatin1String(tail);
}

// Single-product answers carry the product inside an envelope, which is opened here; the page
// types parse the whole body instead.
Product productFromEnvelope(const Json& body)
{
    return Product::fromJson(json_read::answerData(body, "product answer"));
}

Json barcodeListJson(const QStringList& barcodes)
{
    // Created as an array up front, so that no barcodes are sent as [] and not as null.
    Json list = Json::array();
    for (const QString& barcode : barcodes)
        list.push_back(barcode.toStdString());
    return list;
}

Json textJson(const QString& text)
{
    // toStdString gives UTF-8, so Persian text survives the conversion.
    return text.toStdString();
}

QueryParameters pageQuery(int page)
{
    return {{QStringLiteral("page"), QString::number(page)}};
}

} // namespace

// Leaves out every unset filter, but a filter holding an empty text is still sent. The page number
// always goes along: category 5 on page 2 gives category_id=5 and page=2.
QueryParameters ProductListQuery::toQuery() const
{
    QueryParameters query;
    if (q)
        query.emplace_back(QStringLiteral("q"), *q);
    if (categoryId)
        query.emplace_back(QStringLiteral("category_id"), QString::number(*categoryId));
    if (type)
        query.emplace_back(QStringLiteral("type"), toWire(*type));
    // Three cases: unset asks for both kinds, while true and false are each sent. The frequent
    // flag below has only two, and false sends nothing.
    if (isActive)
        query.emplace_back(QStringLiteral("is_active"),
                           *isActive ? QStringLiteral("true") : QStringLiteral("false"));
    if (stock)
        query.emplace_back(QStringLiteral("stock"), toWire(*stock));
    if (frequent)
        query.emplace_back(QStringLiteral("frequent"), QStringLiteral("1"));
    if (barcode)
        query.emplace_back(QStringLiteral("barcode"), *barcode);
    query.emplace_back(QStringLiteral("page"), QString::number(page));
    return query;
}

// Type, name, sale price and tax exemption are always written; the rest only when set. The checks
// test presence, not value, so a minimum stock of 0 is sent while an unset one leaves its key out.
Json ProductCreate::toJson() const
{
    Json body = Json::object();
    body["type"] = textJson(toWire(type));
    if (code)
        body["code"] = textJson(*code);
    body["name"] = textJson(name);
    if (categoryId)
        body["category_id"] = *categoryId;
    if (unit)
        body["unit"] = textJson(*unit);
    body["sale_price"] = salePrice;
    if (purchasePrice)
        body["purchase_price"] = *purchasePrice;
    body["is_tax_exempt"] = isTaxExempt;
    if (mudianItemId)
        body["mudian_item_id"] = textJson(*mudianItemId);
    if (description)
        body["description"] = textJson(*description);
    if (trackStock)
        body["track_stock"] = *trackStock;
    if (minStock)
        body["min_stock"] = *minStock;
    if (openingQuantity)
        body["opening_quantity"] = *openingQuantity;
    if (openingUnitCost)
        body["opening_unit_cost"] = *openingUnitCost;
    if (barcodes)
        body["barcodes"] = barcodeListJson(*barcodes);
    return body;
}

// Builds a partial change in which a missing key, an explicit null and a value are three different
// things: not mentioned, cleared, and set. Where a field has a clear flag, the flag wins over a
// value given with it.
Json ProductUpdate::toJson(bool isActive) const
{
    Json body = Json::object();
    if (type)
        body["type"] = textJson(toWire(*type));
    if (clearCode)
        body["code"] = nullptr;
    else if (code)
        body["code"] = textJson(*code);
    if (name)
        body["name"] = textJson(*name);
    if (clearCategory)
        body["category_id"] = nullptr;
    else if (categoryId)
        body["category_id"] = *categoryId;
    if (salePrice)
        body["sale_price"] = *salePrice;
    if (clearPurchasePrice)
        body["purchase_price"] = nullptr;
    else if (purchasePrice)
        body["purchase_price"] = *purchasePrice;
    if (isTaxExempt)
        body["is_tax_exempt"] = *isTaxExempt;
    if (mudianItemId)
        body["mudian_item_id"] = textJson(*mudianItemId);
    // Written even when nothing else changes, so every caller must pass the product's intended
    // active state: an empty change with false sends just is_active false.
    body["is_active"] = isActive;
    if (clearDescription)
        body["description"] = nullptr;
    else if (description)
        body["description"] = textJson(*description);
    if (trackStock)
        body["track_stock"] = *trackStock;
    if (clearMinStock)
        body["min_stock"] = nullptr;
    else if (minStock)
        body["min_stock"] = *minStock;
    // The list is sent whole, not as additions, and an empty one is still sent, as [].
    if (barcodes)
        body["barcodes"] = barcodeListJson(*barcodes);
    return body;
}

ProductRepository::ProductRepository(std::shared_ptr<HubApiClient> client)
    : m_client(std::move(client))
{
}

// The query is taken by value because a coroutine keeps its own parameters across suspension,
// where a reference could outlive the caller's object.
QCoro::Task<ProductPage> ProductRepository::listProducts(ProductListQuery query)
{
    const HttpResponse response =
        co_await sendApi(m_client, apiRequest("GET", kProductsPath, query.toQuery()),
                         &CatalogException::fromFailure);
    co_return ProductPage::fromJson(response.data);
}

QCoro::Task<Product> ProductRepository::getProduct(qint64 id)
{
    const HttpResponse response = co_await sendApi(m_client, apiRequest("GET", productPath(id)),
                                                   &CatalogException::fromFailure);
    co_return productFromEnvelope(response.data);
}

QCoro::Task<Product> ProductRepository::createProduct(ProductCreate values)
{
    const HttpResponse response =
        co_await sendApi(m_client, apiRequest("POST", kProductsPath, {}, values.toJson()),
                         &CatalogException::fromFailure);
    co_return productFromEnvelope(response.data);
}

// Answers with the product parsed from the server's reply, not one patched together from the
// changes.
QCoro::Task<Product> ProductRepository::updateProduct(qint64 id, bool isActive,
                                                      ProductUpdate changes)
{
    const HttpResponse response = co_await sendApi(
        m_client, apiRequest("PATCH", productPath(id), {}, changes.toJson(isActive)),
        &CatalogException::fromFailure);
    co_return productFromEnvelope(response.data);
}

QCoro::Task<> ProductRepository::deleteProduct(qint64 id)
{
    co_await sendApi(m_client, apiRequest("DELETE", productPath(id)),
                     &CatalogException::fromFailure);
}

QCoro::Task<Product> ProductRepository::adjustStock(qint64 id, double newQuantity,
                                                    std::optional<qint64> unitCost,
                                                    std::optional<QString> note)
{
    Json body = Json::object();
    // The quantity goes out as given, as the new total and not as a difference: to move from 10 to
    // 12, pass 12.
    body["new_quantity"] = newQuantity;
    if (unitCost)
        body["unit_cost"] = *unitCost;
    if (note)
        body["note"] = textJson(*note);
    const HttpResponse response = co_await sendApi(
        m_client, apiRequest("POST", productSubPath(id, "stock-adjustments"), {}, std::move(body)),
        &CatalogException::fromFailure);
    co_return productFromEnvelope(response.data);
}

QCoro::Task<StockMovementPage> ProductRepository::listStockMovements(qint64 id, int page)
{
    const HttpResponse response = co_await sendApi(
        m_client, apiRequest("GET", productSubPath(id, "stock-movements"), pageQuery(page)),
        &CatalogException::fromFailure);
    co_return StockMovementPage::fromJson(response.data);
}

QCoro::Task<ProductPurchasePage> ProductRepository::listPurchases(qint64 id, int page)
{
    const HttpResponse response = co_await sendApi(
        m_client, apiRequest("GET", productSubPath(id, "purchases"), pageQuery(page)),
        &CatalogException::fromFailure);
    co_return ProductPurchasePage::fromJson(response.data);
}

// Looks the code up through the product list with the barcode as the only filter set here. No
// match is an empty result, while a failed request still throws.
QCoro::Task<std::optional<Product>> ProductRepository::findByBarcode(QString barcode)
{
    ProductListQuery query;
    query.barcode = std::move(barcode);
    ProductPage page = co_await listProducts(std::move(query));
    if (page.data.empty())
        co_return std::nullopt;
    // Should several products come back, the first in the server's order is taken.
    co_return std::move(page.data.front());
}

QCoro::Task<CatalogExportFile>
ProductRepository::exportProducts(std::optional<qint64> categoryId, std::optional<QString> q,
                                  std::optional<ProductStockFilter> stock)
{
    // Built by hand because ProductListQuery::toQuery always adds a page, and the export has none.
    // The keys must stay the same as there, or the file would not match the filtered list.
    QueryParameters query;
    if (q)
        query.emplace_back(QStringLiteral("q"), *q);
    if (categoryId)
        query.emplace_back(QStringLiteral("category_id"), QString::number(*categoryId));
    if (stock)
        query.emplace_back(QStringLiteral("stock"), toWire(*stock));
    // Not a coroutine itself: it hands on the download's task, so the query is moved into that
    // call.
    return downloadCatalogExport(m_client, kProductsPath + QStringLiteral("/export"),
                                 QStringLiteral("products.xlsx"), std::move(query));
}

} // namespace orvane

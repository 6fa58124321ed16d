#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace orvane::standin {

// A product or service of one business. Money in whole rials, quantities as decimals.
struct CatalogProduct
{
    std::int64_t id = 0;
    std::string type = "goods"; // "goods" or "service"
    std::optional<std::string> code;
    std::string name;
    std::optional<std::int64_t> categoryId;
    std::string unit = "عدد";
    std::int64_t salePrice = 0;
    std::optional<std::int64_t> purchasePrice;
    bool taxExempt = false;
    std::optional<std::string> mudianItemId;
    bool active = true;
    std::optional<std::string> description;
    bool trackStock = false; // only goods track stock
    double stockQuantity = 0;
    std::optional<double> minStock;
    std::int64_t averageCost = 0; // moving average per unit of the stock on hand
    std::vector<std::string> barcodes;
    int timesSold = 0; // orders the product picker's "frequent" list

    bool isGoods() const { return type == "goods"; }
    // Low at or below the minimum; a product without a minimum is never low.
    bool isLowStock() const { return trackStock && minStock && stockQuantity <= *minStock; }
    bool isOutOfStock() const { return trackStock && stockQuantity <= 0; }
    std::int64_t stockValue() const;
};

// A category names its parent; the tree is at most three levels deep.
struct CatalogCategory
{
    std::int64_t id = 0;
    std::string name;
    std::optional<std::int64_t> parentId;
};

// One change of a product's stock, signed: positive enters, negative leaves.
struct StockMovementRecord
{
    std::int64_t id = 0;
    std::int64_t productId = 0;
    // opening, adjustment, sale, sale_reversal, purchase, purchase_reversal, purchase_return,
    // purchase_return_reversal, sales_return, sales_return_reversal
    std::string type;
    double quantity = 0;
    double quantityAfter = 0;
    std::int64_t unitCost = 0;
    std::int64_t value = 0; // signed, as the quantity
    std::string date;       // "YYYY-MM-DD"
    std::optional<std::int64_t> invoiceId;
    std::optional<std::string> note;
};

// One purchase invoice line of a product, as its purchase history lists it.
struct ProductPurchaseRecord
{
    std::int64_t productId = 0;
    std::int64_t invoiceId = 0;
    std::optional<std::string> number;
    std::string date; // ISO-8601 date-time, e.g. "2025-01-05T10:30:00+03:30"
    std::int64_t partyId = 0;
    std::string partyName;
    double quantity = 0;
    std::int64_t unitPrice = 0;
    std::optional<std::int64_t> landedUnitCost;
    std::int64_t netTotal = 0;
};

// An ordered column mapping: source column → target field wire value, or none when ignored.
using ImportMapping = std::vector<std::pair<std::string, std::optional<std::string>>>;

struct ImportMappingPreset
{
    std::int64_t id = 0;
    std::string name;
    ImportMapping mapping;
};

// An uploaded spreadsheet from analysis to the end of its job.
struct CatalogImport
{
    std::int64_t id = 0;
    std::string kind = "products"; // or "categories"
    bool ownExport = false;
    bool failJob = false;    // the file asked for a job that fails
    bool instantJob = false; // the file asked for a job finished by the commit itself
    std::string fileName;
    std::vector<std::string> headers;
    std::vector<std::vector<std::string>> rows; // data rows, cells as text
    std::vector<std::int64_t> rowNumbers;       // of each data row; the header is row 1
    ImportMapping suggestedMapping;
    // analyzing → validated → queued → processing → completed / failed
    std::string status = "analyzing";
    ImportMapping mapping;
    std::string strategy = "create_only";
    // When the job was queued; its status follows the server's clock from there.
    std::chrono::system_clock::time_point committedAt;
    // Counts and findings of the last validation, then of the finished job.
    std::int64_t totalRows = 0, validRows = 0, errorRows = 0;
    std::int64_t createdCount = 0, updatedCount = 0, skippedCount = 0;
    std::int64_t categoriesCreated = 0, categoriesMatched = 0;
    struct Issue
    {
        std::int64_t row = 0;
        std::string field, message, type; // type: error, skip, warning
    };
    std::vector<Issue> issues;
};

// One business's catalog: products, categories, stock, purchases and spreadsheet imports.
// Ids are per business.
struct CatalogData
{
    std::map<std::int64_t, CatalogProduct> products; // by id
    std::vector<CatalogCategory> categories;         // in the order they are listed
    std::vector<StockMovementRecord> movements;      // oldest first
    std::vector<ProductPurchaseRecord> purchases;    // oldest first
    // Products that an invoice names, drafts included: they cannot be deleted.
    std::set<std::int64_t> productsOnInvoices;
    std::map<std::int64_t, CatalogImport> imports;
    std::vector<ImportMappingPreset> mappingPresets;
    std::int64_t nextProductId = 1, nextCategoryId = 1, nextMovementId = 1, nextImportId = 1,
                 nextPresetId = 1;

    CatalogProduct* product(std::int64_t id);
    const CatalogProduct* product(std::int64_t id) const;
    const CatalogCategory* category(std::int64_t id) const;
    int categoryDepth(std::int64_t id) const;  // 0 for a top-level category
    bool isUsed(std::int64_t productId) const; // on an invoice or in a purchase

    // Moves a stock-tracking product's stock by `quantity` (negative leaves) and records the
    // movement. Entering goods are valued at `unitCost` and move the average cost; leaving goods
    // go at the average cost. Invoices call it when they issue, change or cancel goods lines.
    const StockMovementRecord& moveStock(CatalogProduct& product, const std::string& type,
                                         double quantity, std::int64_t unitCost,
                                         const std::string& date,
                                         std::optional<std::int64_t> invoiceId = std::nullopt,
                                         std::optional<std::string> note = std::nullopt);
    // A purchase invoice line for the product's purchase history (issued purchase invoices).
    void recordPurchase(ProductPurchaseRecord purchase);
};

} // namespace orvane::standin

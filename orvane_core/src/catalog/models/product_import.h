#pragma once

#include "api/json_read.h"
#include "api/wire_enum.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace orvane {

// The records of a spreadsheet import. Readers take the `data` object of an answer; a required
// key that is absent or of another JSON type throws MalformedAnswer. Enumerations read a
// text they do not know as their fallback member. Equality is by value; each record hashes the
// fields it compares (maps without regard to order).

enum class ProductImportKind { products, categories };
enum class ProductImportJobStatus {
    analyzing,
    validated,
    queued,
    processing,
    completed,
    failed,
    unknown
};
enum class ProductImportDuplicateStrategy { createOnly, upsert };
enum class ProductImportRowErrorType { error, skip, warning };
// The catalog field a column fills, in the order the mapping screen offers them.
enum class ProductImportTargetField {
    code,
    name,
    type,
    category,
    unit,
    salePrice,
    purchasePrice,
    isTaxExempt,
    mudianItemId,
    isActive,
    minStock,
    openingQuantity,
    barcode,
    categoryPath,
    categoryParentPath,
    unknown
};

// The wire tables, read by toWire, fromWire, findWire, debugName ("ProductImportKind.products")
// and the stream operator. An unknown text reads as the fallback (products, unknown, error,
// unknown).
template<> struct WireNames<ProductImportKind>
{
    static constexpr auto wire = wireEnum<ProductImportKind>(
        "ProductImportKind", ProductImportKind::products,
        {{ProductImportKind::products, "products"}, {ProductImportKind::categories, "categories"}});
};

template<> struct WireNames<ProductImportJobStatus>
{
    static constexpr auto wire =
        wireEnum<ProductImportJobStatus>("ProductImportJobStatus", ProductImportJobStatus::unknown,
                                         {{ProductImportJobStatus::analyzing, "analyzing"},
                                          {ProductImportJobStatus::validated, "validated"},
                                          {ProductImportJobStatus::queued, "queued"},
                                          {ProductImportJobStatus::processing, "processing"},
                                          {ProductImportJobStatus::completed, "completed"},
                                          {ProductImportJobStatus::failed, "failed"},
                                          {ProductImportJobStatus::unknown, "unknown"}});
};

template<> struct WireNames<ProductImportDuplicateStrategy>
{
    // Only written: no answer carries it.
    static constexpr auto wire = wireEnum<ProductImportDuplicateStrategy>(
        "ProductImportDuplicateStrategy", ProductImportDuplicateStrategy::createOnly,
        {{ProductImportDuplicateStrategy::createOnly, "create_only", "createOnly"},
         {ProductImportDuplicateStrategy::upsert, "upsert"}});
};

template<> struct WireNames<ProductImportRowErrorType>
{
    static constexpr auto wire = wireEnum<ProductImportRowErrorType>(
        "ProductImportRowErrorType", ProductImportRowErrorType::error,
        {{ProductImportRowErrorType::error, "error"},
         {ProductImportRowErrorType::skip, "skip"},
         {ProductImportRowErrorType::warning, "warning"}});
};

template<> struct WireNames<ProductImportTargetField>
{
    static constexpr auto wire = wireEnum<ProductImportTargetField>(
        "ProductImportTargetField", ProductImportTargetField::unknown,
        {{ProductImportTargetField::code, "code"},
         {ProductImportTargetField::name, "name"},
         {ProductImportTargetField::type, "type"},
         {ProductImportTargetField::category, "category"},
         {ProductImportTargetField::unit, "unit"},
         {ProductImportTargetField::salePrice, "sale_price", "salePrice"},
         {ProductImportTargetField::purchasePrice, "purchase_price", "purchasePrice"},
         {ProductImportTargetField::isTaxExempt, "is_tax_exempt", "isTaxExempt"},
         {ProductImportTargetField::mudianItemId, "mudian_item_id", "mudianItemId"},
         {ProductImportTargetField::isActive, "is_active", "isActive"},
         {ProductImportTargetField::minStock, "min_stock", "minStock"},
         {ProductImportTargetField::openingQuantity, "opening_quantity", "openingQuantity"},
         {ProductImportTargetField::barcode, "barcode"},
         {ProductImportTargetField::categoryPath, "path", "categoryPath"},
         {ProductImportTargetField::categoryParentPath, "parent_path", "categoryParentPath"},
         {ProductImportTargetField::unknown, "unknown"}});
};

// The label the mapping screen shows; empty for the fields it never offers.
QString productImportTargetFieldLabel(ProductImportTargetField field);
// The fields a user may pick, in member order (not the two path fields, not unknown).
std::vector<ProductImportTargetField> offeredProductImportTargetFields();

// Source column (a header of the file) to target field, or none for an ignored column. Keeps
// the order in which columns were first set; equality ignores that order.
class ProductImportColumnMapping
{
public:
    using Target = std::optional<ProductImportTargetField>;
    using Entry = std::pair<QString, Target>;

    ProductImportColumnMapping() = default;
    explicit ProductImportColumnMapping(std::vector<Entry> entries);

    // A column already present keeps its position; a new one goes at the end.
    void set(const QString& column, Target target);
    bool contains(const QString& column) const;
    // None both for an ignored column and for a column that is not in the mapping.
    Target target(const QString& column) const;
    const std::vector<Entry>& entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.empty(); }

    // Each element must be an object with a `source_column` text; `target_field` null or absent
    // means ignored. A repeated column keeps its first position and its last target.
    static ProductImportColumnMapping fromWireList(const Json& list);
    // One {source_column, target_field} object per entry, in order; ignored columns send null.
    Json toWireList() const;

    friend bool operator==(const ProductImportColumnMapping& a,
                           const ProductImportColumnMapping& b);

private:
    std::vector<Entry> m_entries;
};

struct ProductImportMappingPreset
{
    qint64 id = 0;
    QString name;
    ProductImportColumnMapping mapping;

    static ProductImportMappingPreset fromJson(const Json& json);
    Json toJson() const;

    friend bool operator==(const ProductImportMappingPreset&,
                           const ProductImportMappingPreset&) = default;
};

struct ProductImportAnalysis
{
    qint64 importId = 0;
    ProductImportKind kind = ProductImportKind::products;
    // The file is one of this system's own exports: no mapping needed.
    bool isOwnExport = false;
    QStringList headers;
    // Cells in column order, any JSON values, compared by value.
    std::vector<std::vector<Json>> sampleRows;
    ProductImportColumnMapping suggestedMapping;
    std::vector<ProductImportMappingPreset> mappingPresets;

    static ProductImportAnalysis fromJson(const Json& json);

    friend bool operator==(const ProductImportAnalysis&, const ProductImportAnalysis&) = default;
};

struct ProductImportRowError
{
    qint64 row = 0;
    QString field;
    QString message;
    ProductImportRowErrorType type = ProductImportRowErrorType::error;

    static ProductImportRowError fromJson(const Json& json);

    friend bool operator==(const ProductImportRowError&, const ProductImportRowError&) = default;
};

struct ProductImportPreview
{
    qint64 createdCount = 0;
    qint64 updatedCount = 0;
    qint64 skippedCount = 0;
    qint64 categoriesCreated = 0;
    qint64 categoriesMatched = 0;

    // Every count 0 when absent or null; the category counts come from `summary`.
    static ProductImportPreview fromJson(const Json& json);

    friend bool operator==(const ProductImportPreview&, const ProductImportPreview&) = default;
};

struct ProductImportValidationResult
{
    qint64 totalRows = 0;
    qint64 validRows = 0;
    qint64 errorRows = 0;
    ProductImportKind kind = ProductImportKind::products;
    bool isOwnExport = false;
    std::optional<ProductImportPreview> preview;
    std::vector<ProductImportRowError> errors;

    static ProductImportValidationResult fromJson(const Json& json);

    friend bool operator==(const ProductImportValidationResult&,
                           const ProductImportValidationResult&) = default;
};

struct ProductImportJob
{
    qint64 id = 0;
    ProductImportKind kind = ProductImportKind::products;
    qint64 categoriesCreated = 0;
    qint64 categoriesMatched = 0;
    ProductImportJobStatus status = ProductImportJobStatus::unknown;
    std::optional<qint64> totalRows;
    std::optional<qint64> validRows;
    std::optional<qint64> errorRows;
    qint64 createdCount = 0;
    qint64 updatedCount = 0;
    qint64 skippedCount = 0;
    std::vector<ProductImportRowError> errorReport;

    static ProductImportJob fromJson(const Json& json);

    friend bool operator==(const ProductImportJob&, const ProductImportJob&) = default;
};

// A finished import that the category list must be read again for: a category file, or a
// product file that created categories.
bool importChangesCategories(const ProductImportJob& job);

size_t qHash(const ProductImportColumnMapping& mapping, size_t seed = 0) noexcept;
size_t qHash(const ProductImportMappingPreset& preset, size_t seed = 0) noexcept;
size_t qHash(const ProductImportAnalysis& analysis, size_t seed = 0) noexcept;
size_t qHash(const ProductImportRowError& error, size_t seed = 0) noexcept;
size_t qHash(const ProductImportPreview& preview, size_t seed = 0) noexcept;
size_t qHash(const ProductImportValidationResult& result, size_t seed = 0) noexcept;
size_t qHash(const ProductImportJob& job, size_t seed = 0) noexcept;

} // namespace orvane

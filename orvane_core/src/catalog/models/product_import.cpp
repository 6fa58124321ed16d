/*
 * Decodes the server's answers about a product import (analysis, validation, job) and holds the
 * mapping from source columns to target fields, which it also encodes for the wire. The fromJson
 * methods build on the small import readers at the top, which report failures under the record
 * name "import". Mappings occur in presets and in the analysis, and both go through fromWireList.
 * Mapping equality ignores the order of entries, so the mapping's hash has to ignore it too, and
 * the hashes of the records holding a mapping build on that one.
 */
#include "catalog/models/product_import.h"

#include "api/json_read.h"
#include "api/wire_enum.h"

#include <QByteArrayView>
#include <QHash>
#include <QHashFunctions>

#include <array>
#include <string>

namespace orvane {

namespace {

constexpr const char* kImportRecord = "import";

// Callers here use this for the check alone and drop the returned reference; it must run before
// any key is read.
const Json& importObject(const Json& json, const char* what)
{
    return json_read::object(json, kImportRecord, what);
}

// Nothing when the key is absent or null.
const Json* importField(const Json& object, const char* key)
{
    return json_read::present(object, key);
}

const Json& importRequired(const Json& object, const char* key)
{
    return json_read::required(object, kImportRecord, key);
}

// A JSON integer; also a whole number written as a decimal or as a text, as some servers do.
qint64 importInteger(const Json& value, const char* key)
{
    // A text is trimmed first, so " 42 " reads as 42. One that holds no whole number fails here
    // instead of reaching the JSON number reader.
    if (const auto text = json_read::textIfText(&value)) {
        if (const auto whole = json_read::integerFromText(text->trimmed().toStdString()))
            return *whole;
        json_read::fail(kImportRecord, key, "is not a whole number");
    }
    return json_read::integer(value, kImportRecord, key, json_read::Integer::whole);
}

// Absent or null counts as 0, but a value that is present and not a whole number still fails.
qint64 importCount(const Json& object, const char* key)
{
    const Json* value = importField(object, key);
    return value ? importInteger(*value, key) : 0;
}

// Keeps an absent count apart from a real 0, which importCount cannot do. The job's row totals
// need that difference.
std::optional<qint64> importOptionalCount(const Json& object, const char* key)
{
    const Json* value = importField(object, key);
    if (!value)
        return std::nullopt;
    return importInteger(*value, key);
}

QString importText(const Json& value, const char* key)
{
    return json_read::text(value, kImportRecord, key);
}

// Takes a JSON boolean or the integers 1 and 0. Absent or null is false; another integer, such as
// 2, fails.
bool importFlag(const Json& object, const char* key)
{
    const Json* value = importField(object, key);
    if (!value)
        return false;
    if (const auto flag = json_read::booleanIfBoolean(value))
        return *flag;
    // An empty optional equals neither 0 nor 1, so a value that is no integer skips this branch
    // and fails below.
    if (const auto number = json_read::integerIfInteger(value); number == 0 || number == 1)
        return number == 1;
    json_read::fail(kImportRecord, key, "is not a flag");
}

// Only a text is looked up in the wire table; an absent, null or non-text kind counts as a product
// import and does not fail.
ProductImportKind importKind(const Json& object)
{
    const auto wire = json_read::textIfText(importField(object, "kind"));
    return wire ? fromWire<ProductImportKind>(*wire) : ProductImportKind::products;
}

const Json& importArray(const Json& value, const char* key)
{
    return json_read::list(value, kImportRecord, key);
}

// Serves the validation's errors and the job's error_report; the key is passed along so that a
// failure names the right list.
std::vector<ProductImportRowError> importRowErrors(const Json& list, const char* key)
{
    return json_read::listOf<ProductImportRowError>(list, kImportRecord, key);
}

// (summary.categories_created, summary.categories_matched); the summary may be absent.
std::pair<qint64, qint64> importCategorySummary(const Json& object)
{
    const Json* summary = importField(object, "summary");
    if (!summary)
        return {0, 0};
    // A summary that is present must be an object, yet either count may be missing from it and
    // then reads as 0.
    importObject(*summary, "summary");
    return {importCount(*summary, "categories_created"),
            importCount(*summary, "categories_matched")};
}

using Target = ProductImportTargetField;

// Hashes a cell as it compares: numbers by value (1 equals 1.0), objects without regard to
// key order.
size_t importCellHash(const Json& cell, size_t seed)
{
    switch (cell.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        return ::qHash(0, seed);
    case Json::value_t::boolean:
        // The altered seed sets false apart from null, which hashes the integer 0 with the plain
        // seed.
        return ::qHash(cell.get<bool>(), seed ^ 0x9e37u);
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        // Json compares integers and floats with each other, so every number is hashed as a
        // double. Large integers that round to the same double collide, which costs speed but not
        // correctness.
        return ::qHash(cell.get<double>(), seed);
    case Json::value_t::string: {
        const std::string& text = cell.get_ref<const std::string&>();
        // Hashes the string's bytes through a view, without building a QString.
        return ::qHash(QByteArrayView(text.data(), qsizetype(text.size())), seed);
    }
    case Json::value_t::array: {
        size_t hash = seed;
        // Chaining makes the order count, as it does in array equality: [1, 2] and [2, 1] feed
        // different input.
        for (const Json& item : cell)
            hash = qHashMulti(hash, importCellHash(item, 0));
        return hash;
    }
    case Json::value_t::object: {
        size_t hash = seed;
        // Adding the members' hashes removes the order of keys. Each member starts from 0, not
        // from the running hash, or the order would come back in.
        for (auto it = cell.begin(); it != cell.end(); ++it)
            hash += qHashMulti(0, QByteArrayView(it.key().data(), qsizetype(it.key().size())),
                               importCellHash(it.value(), 0));
        return hash;
    }
    case Json::value_t::binary:
        break;
    }
    // Binary cells all get the bare seed. They collide, which a hash may do, and equality still
    // tells them apart.
    return seed;
}

// Depends on the order: each item is hashed from 0 and then chained onto the running hash. An
// empty list gives the seed back unchanged.
template<typename T> size_t importListHash(const std::vector<T>& items, size_t seed)
{
    size_t hash = seed;
    for (const T& item : items)
        hash = qHashMulti(hash, qHash(item, 0));
    return hash;
}

// The extra true marks presence, so a stored 0 and a missing value feed different input.
size_t importOptionalHash(const std::optional<qint64>& value, size_t seed)
{
    return value ? qHashMulti(seed, true, *value) : ::qHash(false, seed);
}

} // namespace

// The two category path targets and unknown have no label and give an empty string, so a caller
// listing labels must leave them out.
QString productImportTargetFieldLabel(ProductImportTargetField field)
{
    switch (field) {
    case ProductImportTargetField::code:
        return QStringLiteral("کد کالا");
    case ProductImportTargetField::name:
        return QStringLiteral("نام کالا");
    case ProductImportTargetField::type:
        return QStringLiteral("نوع (کالا/خدمت)");
    case ProductImportTargetField::category:
        return QStringLiteral("دسته‌بندی");
    case ProductImportTargetField::unit:
        return QStringLiteral("واحد");
    case ProductImportTargetField::salePrice:
        return QStringLiteral("قیمت فروش");
    case ProductImportTargetField::purchasePrice:
        return QStringLiteral("قیمت خرید");
    case ProductImportTargetField::isTaxExempt:
        return QStringLiteral("معافیت مالیاتی");
    case ProductImportTargetField::mudianItemId:
        return QStringLiteral("شناسه کالای مؤدیان");
    case ProductImportTargetField::isActive:
        return QStringLiteral("وضعیت (فعال/غیرفعال)");
    case ProductImportTargetField::minStock:
        return QStringLiteral("حداقل موجودی");
    case ProductImportTargetField::openingQuantity:
        return QStringLiteral("موجودی اول دوره");
    case ProductImportTargetField::barcode:
        return QStringLiteral("بارکد");
    // Named one by one instead of under a default, so that a compiler that checks switches can
    // point out a new enumerator without a label.
    case ProductImportTargetField::categoryPath:
    case ProductImportTargetField::categoryParentPath:
    case ProductImportTargetField::unknown:
        break;
    }
    return {};
}

std::vector<ProductImportTargetField> offeredProductImportTargetFields()
{
    std::vector<ProductImportTargetField> fields;
    // Walks the enumerators by number from 0 to barcode. The enum must therefore stay without gaps
    // up to barcode, and fields not meant to be offered must come after it; one inserted before it
    // is offered at once.
    for (int i = 0; i <= int(ProductImportTargetField::barcode); ++i)
        fields.push_back(ProductImportTargetField(i));
    return fields;
}

// ---- column mapping ----

ProductImportColumnMapping::ProductImportColumnMapping(std::vector<Entry> entries)
{
    // Going through set drops repeated columns: (A, name), (B, unit), (A, code) leaves A with
    // code, still in first place, then B with unit.
    for (auto& [column, target] : entries)
        set(column, target);
}

// Overwrites the target of a known column in place, or appends a new one at the end. This keeps
// columns unique, which the equality operator relies on. Names must match exactly, including case
// and spaces.
void ProductImportColumnMapping::set(const QString& column, Target target)
{
    for (auto& entry : m_entries) {
        if (entry.first == column) {
            entry.second = target;
            return;
        }
    }
    m_entries.emplace_back(column, target);
}

bool ProductImportColumnMapping::contains(const QString& column) const
{
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&column](const Entry& entry) { return entry.first == column; });
}

// Returns nothing both for a column that is not in the mapping and for one stored without a
// target; contains tells the two apart.
ProductImportColumnMapping::Target ProductImportColumnMapping::target(const QString& column) const
{
    for (const auto& entry : m_entries) {
        if (entry.first == column)
            return entry.second;
    }
    return std::nullopt;
}

// A source_column listed twice ends up with its last target, since entries go through set. An
// absent or null target_field is stored as no target, while a value that is not text becomes
// unknown, so the column stays in the mapping and the answer still loads.
ProductImportColumnMapping ProductImportColumnMapping::fromWireList(const Json& list)
{
    ProductImportColumnMapping mapping;
    for (const Json& item : importArray(list, "mapping")) {
        importObject(item, "a mapping entry");
        const QString column = importText(importRequired(item, "source_column"), "source_column");
        const Json* target = importField(item, "target_field");
        if (!target)
            mapping.set(column, std::nullopt);
        else if (const auto wire = json_read::textIfText(target))
            mapping.set(column, fromWire<ProductImportTargetField>(*wire));
        else
            mapping.set(column, ProductImportTargetField::unknown);
    }
    return mapping;
}

Json ProductImportColumnMapping::toWireList() const
{
    Json list = Json::array();
    for (const auto& [column, target] : m_entries) {
        Json entry = Json::object();
        entry["source_column"] = column.toStdString();
        // A column without a target is written with null instead of being left out, so it survives
        // a round trip through fromWireList.
        entry["target_field"] = target ? Json(toWire(*target).toStdString()) : Json(nullptr);
        list.push_back(std::move(entry));
    }
    return list;
}

// Ignores the order of entries. As columns are unique on both sides, equal sizes plus a one-way
// check of a against b are enough: no column of b can be left over.
bool operator==(const ProductImportColumnMapping& a, const ProductImportColumnMapping& b)
{
    if (a.m_entries.size() != b.m_entries.size())
        return false;
    QHash<QString, ProductImportColumnMapping::Target> targets;
    targets.reserve(qsizetype(b.m_entries.size()));
    for (const auto& [column, target] : b.m_entries)
        targets.insert(column, target);
    for (const auto& [column, target] : a.m_entries) {
        const auto it = targets.constFind(column);
        // The end test must come first, as the end iterator may not be dereferenced. A column
        // without a target is found and compares as an empty optional, so it differs from a column
        // that b lacks.
        if (it == targets.cend() || *it != target)
            return false;
    }
    return true;
}

// ---- records ----

ProductImportMappingPreset ProductImportMappingPreset::fromJson(const Json& json)
{
    importObject(json, "a preset");
    ProductImportMappingPreset preset;
    preset.id = importInteger(importRequired(json, "id"), "id");
    preset.name = importText(importRequired(json, "name"), "name");
    preset.mapping = ProductImportColumnMapping::fromWireList(importRequired(json, "mapping"));
    return preset;
}

// Writes the same three keys that fromJson requires, with the mapping in its wire form.
Json ProductImportMappingPreset::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["name"] = name.toStdString();
    json["mapping"] = mapping.toWireList();
    return json;
}

ProductImportAnalysis ProductImportAnalysis::fromJson(const Json& json)
{
    importObject(json, "the analysis");
    ProductImportAnalysis analysis;
    analysis.importId = importInteger(importRequired(json, "import_id"), "import_id");
    analysis.kind = importKind(json);
    analysis.isOwnExport = importFlag(json, "is_orvane_export");
    // Headers must be texts, whereas the sample cells below stay raw Json of whatever type was
    // sent. Row lengths are not compared with the number of headers, so code that indexes a row by
    // column must check its size.
    for (const Json& header : importArray(importRequired(json, "headers"), "headers"))
        analysis.headers.append(importText(header, "a header"));
    for (const Json& row : importArray(importRequired(json, "sample_rows"), "sample_rows")) {
        // Needed before the iteration: Json also lets an object or a single value be iterated, so
        // a malformed row would otherwise pass as a list of cells.
        importArray(row, "a sample row");
        analysis.sampleRows.emplace_back(row.begin(), row.end());
    }
    analysis.suggestedMapping =
        ProductImportColumnMapping::fromWireList(importRequired(json, "suggested_mapping"));
    analysis.mappingPresets = json_read::listOf<ProductImportMappingPreset>(
        importRequired(json, "mapping_presets"), kImportRecord, "presets");
    return analysis;
}

ProductImportRowError ProductImportRowError::fromJson(const Json& json)
{
    importObject(json, "a row error");
    ProductImportRowError error;
    error.row = importInteger(importRequired(json, "row"), "row");
    error.field = importText(importRequired(json, "field"), "field");
    error.message = importText(importRequired(json, "message"), "message");
    // A type that is absent, null or not text counts as an error; only a text goes through the
    // wire table.
    const auto type = json_read::textIfText(importField(json, "type"));
    error.type =
        type ? fromWire<ProductImportRowErrorType>(*type) : ProductImportRowErrorType::error;
    return error;
}

ProductImportPreview ProductImportPreview::fromJson(const Json& json)
{
    importObject(json, "the preview");
    ProductImportPreview preview;
    // Counts missing from a preview read as 0, whereas a job must carry its created, updated and
    // skipped counts.
    preview.createdCount = importCount(json, "created_count");
    preview.updatedCount = importCount(json, "updated_count");
    preview.skippedCount = importCount(json, "skipped_count");
    // importCategorySummary returns created first, then matched. The order in std::tie must follow
    // it, because both are plain integers and a swap would still compile.
    std::tie(preview.categoriesCreated, preview.categoriesMatched) = importCategorySummary(json);
    return preview;
}

ProductImportValidationResult ProductImportValidationResult::fromJson(const Json& json)
{
    importObject(json, "the validation");
    ProductImportValidationResult result;
    // The three counts are taken as sent; valid and error rows are not checked against the total.
    result.totalRows = importInteger(importRequired(json, "total_rows"), "total_rows");
    result.validRows = importInteger(importRequired(json, "valid_rows"), "valid_rows");
    result.errorRows = importInteger(importRequired(json, "error_rows"), "error_rows");
    result.kind = importKind(json);
    result.isOwnExport = importFlag(json, "is_orvane_export");
    // Without a preview the field stays empty, which differs from a preview whose counts are all
    // 0.
    if (const Json* preview = importField(json, "preview"))
        result.preview = ProductImportPreview::fromJson(*preview);
    result.errors = importRowErrors(importRequired(json, "errors"), "errors");
    return result;
}

ProductImportJob ProductImportJob::fromJson(const Json& json)
{
    importObject(json, "the job");
    ProductImportJob job;
    job.id = importInteger(importRequired(json, "id"), "id");
    job.kind = importKind(json);
    std::tie(job.categoriesCreated, job.categoriesMatched) = importCategorySummary(json);
    job.status =
        fromWire<ProductImportJobStatus>(importText(importRequired(json, "status"), "status"));
    // These totals may be absent and then stay empty, so a reader can tell an unknown total from
    // 0.
    job.totalRows = importOptionalCount(json, "total_rows");
    job.validRows = importOptionalCount(json, "valid_rows");
    job.errorRows = importOptionalCount(json, "error_rows");
    job.createdCount = importInteger(importRequired(json, "created_count"), "created_count");
    job.updatedCount = importInteger(importRequired(json, "updated_count"), "updated_count");
    job.skippedCount = importInteger(importRequired(json, "skipped_count"), "skipped_count");
    // A missing report leaves the list empty, so it looks the same as a report without entries.
    if (const Json* report = importField(json, "error_report"))
        job.errorReport = importRowErrors(*report, "error_report");
    return job;
}

// A categories import counts even if it created none. A products import counts only when its
// summary reports new categories: 0 created and 5 matched gives false.
bool importChangesCategories(const ProductImportJob& job)
{
    return job.kind == ProductImportKind::categories || job.categoriesCreated > 0;
}

// ---- hashes ----

size_t qHash(const ProductImportColumnMapping& mapping, size_t seed) noexcept
{
    // A sum: the same entries in another order hash alike.
    size_t hash = seed;
    // -1 stands for no target and so stays apart from the first target field, whose number is 0.
    for (const auto& [column, target] : mapping.entries())
        hash += qHashMulti(0, column, target ? int(*target) : -1);
    return hash;
}

size_t qHash(const ProductImportMappingPreset& preset, size_t seed) noexcept
{
    // The mapping enters through its own hash, so presets that differ only in the order of mapping
    // entries hash alike, as their equality requires.
    return qHashMulti(seed, preset.id, preset.name, qHash(preset.mapping));
}

size_t qHash(const ProductImportAnalysis& analysis, size_t seed) noexcept
{
    size_t rows = 0;
    // Cells are chained within a row and rows within the list, so [[1], [2]] and [[1, 2]] feed
    // different input.
    for (const auto& row : analysis.sampleRows) {
        size_t cells = 0;
        for (const Json& cell : row)
            cells = qHashMulti(cells, importCellHash(cell, 0));
        rows = qHashMulti(rows, cells);
    }
    return qHashMulti(seed, analysis.importId, int(analysis.kind), analysis.isOwnExport,
                      analysis.headers, rows, qHash(analysis.suggestedMapping),
                      importListHash(analysis.mappingPresets, 0));
}

size_t qHash(const ProductImportRowError& error, size_t seed) noexcept
{
    return qHashMulti(seed, error.row, error.field, error.message, int(error.type));
}

size_t qHash(const ProductImportPreview& preview, size_t seed) noexcept
{
    return qHashMulti(seed, preview.createdCount, preview.updatedCount, preview.skippedCount,
                      preview.categoriesCreated, preview.categoriesMatched);
}

size_t qHash(const ProductImportValidationResult& result, size_t seed) noexcept
{
    // A present preview is hashed from seed 1 and a missing one gives 0, so an all-zero preview
    // does not start out like no preview.
    return qHashMulti(seed, result.totalRows, result.validRows, result.errorRows, int(result.kind),
                      result.isOwnExport, result.preview ? qHash(*result.preview, 1) : 0,
                      importListHash(result.errors, 0));
}

size_t qHash(const ProductImportJob& job, size_t seed) noexcept
{
    // The row totals get the seeds 0, 1 and 2, so the same number is hashed differently in each of
    // them before it is mixed in.
    return qHashMulti(seed, job.id, int(job.kind), job.categoriesCreated, job.categoriesMatched,
                      int(job.status), importOptionalHash(job.totalRows, 0),
                      importOptionalHash(job.validRows, 1), importOptionalHash(job.errorRows, 2),
                      job.createdCount, job.updatedCount, job.skippedCount,
                      importListHash(job.errorReport, 0));
}

} // namespace orvane

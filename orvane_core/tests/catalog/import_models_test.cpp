/*
 * Checks how the product import records turn JSON into values, which input they replace with a
 * default and which they reject with MalformedAnswer, and how enums and column mappings are
 * written back. Most tests are tables: a row holds an input and the expected result, and one loop
 * runs the rows and prints the row's name or text on failure. One sample analysis document feeds
 * the record and state tests, either as it stands or edited by a helper on a fresh copy. The later
 * tests pin equality, hashing and copying, which have to agree about what counts as the same
 * value.
 */
#include "api/json_read.h"
#include "catalog/models/product_import.h"
#include "catalog/models/product_import_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace orvane {
namespace {

using Target = ProductImportTargetField;
using Mapping = ProductImportColumnMapping;

// The rejected samples below are all well-formed JSON, so a MalformedAnswer in those checks comes
// from a record's reader and not from this parse.
Json parsed(const char* json)
{
    return Json::parse(json);
}

// Shared by several tests, so a changed value here moves their expectations too. The kind and the
// flag hold the opposite of their fallbacks (products, false), which lets a test tell a value that
// was read from one that was defaulted. The second sample row has two cells under three headers,
// and one suggested target is null.
constexpr const char* kAnalysisJson = R"({
    "import_id": 41, "kind": "categories", "is_orvane_export": true,
    "headers": ["کد", "نام", "قیمت"],
    "sample_rows": [["A1", "چای", 120000], ["A2", null]],
    "suggested_mapping": [
        {"source_column": "کد", "target_field": "code"},
        {"source_column": "نام", "target_field": null},
        {"source_column": "قیمت", "target_field": "sale_price"}],
    "mapping_presets": [{"id": 3, "name": "فروشگاه", "mapping": [
        {"source_column": "x", "target_field": "barcode"}]}]
})";

// Feeds each text to four enum readers at once. A reader that does not know the text gives its
// fallback: products for the kind, unknown for the status, error for the row error type, unknown
// for the target. So "queued" must come out as products, queued, error, unknown. "Completed" shows
// that case matters, and "salePrice" that the C++ member name is not accepted in place of
// "sale_price".
TEST(ProductImportEnums, WireValuesAndFallbacks)
{
    const struct
    {
        QString wire;
        ProductImportKind kind;
        ProductImportJobStatus status;
        ProductImportRowErrorType type;
        Target target;
    } cases[] = {
        {"products", ProductImportKind::products, ProductImportJobStatus::unknown,
         ProductImportRowErrorType::error, Target::unknown},
        {"categories", ProductImportKind::categories, ProductImportJobStatus::unknown,
         ProductImportRowErrorType::error, Target::unknown},
        {"queued", ProductImportKind::products, ProductImportJobStatus::queued,
         ProductImportRowErrorType::error, Target::unknown},
        {"skip", ProductImportKind::products, ProductImportJobStatus::unknown,
         ProductImportRowErrorType::skip, Target::unknown},
        {"warning", ProductImportKind::products, ProductImportJobStatus::unknown,
         ProductImportRowErrorType::warning, Target::unknown},
        {"sale_price", ProductImportKind::products, ProductImportJobStatus::unknown,
         ProductImportRowErrorType::error, Target::salePrice},
        {"path", ProductImportKind::products, ProductImportJobStatus::unknown,
         ProductImportRowErrorType::error, Target::categoryPath},
        {"parent_path", ProductImportKind::products, ProductImportJobStatus::unknown,
         ProductImportRowErrorType::error, Target::categoryParentPath},
        {"Completed", ProductImportKind::products, ProductImportJobStatus::unknown,
         ProductImportRowErrorType::error, Target::unknown},
        {"salePrice", ProductImportKind::products, ProductImportJobStatus::unknown,
         ProductImportRowErrorType::error, Target::unknown},
        {"", ProductImportKind::products, ProductImportJobStatus::unknown,
         ProductImportRowErrorType::error, Target::unknown},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fromWire<ProductImportKind>(c.wire), c.kind) << c.wire.toStdString();
        EXPECT_EQ(fromWire<ProductImportJobStatus>(c.wire), c.status) << c.wire.toStdString();
        EXPECT_EQ(fromWire<ProductImportRowErrorType>(c.wire), c.type) << c.wire.toStdString();
        EXPECT_EQ(fromWire<ProductImportTargetField>(c.wire), c.target) << c.wire.toStdString();
    }
    // Every member survives the trip to the wire and back.
    for (int i = 0; i <= int(Target::unknown); ++i)
        EXPECT_EQ(fromWire<ProductImportTargetField>(toWire(Target(i))), Target(i)) << i;
    // Both loops count from 0 to unknown, so they cover an enum only while unknown stays its last
    // member and the values have no gaps. A member placed after unknown would go unchecked.
    for (int i = 0; i <= int(ProductImportJobStatus::unknown); ++i)
        EXPECT_EQ(fromWire<ProductImportJobStatus>(toWire(ProductImportJobStatus(i))),
                  ProductImportJobStatus(i));
    // The strategy is checked in the writing direction only, so its two texts are spelled out here
    // instead of going through a round trip.
    EXPECT_EQ(toWire(ProductImportDuplicateStrategy::createOnly), "create_only");
    EXPECT_EQ(toWire(ProductImportDuplicateStrategy::upsert), "upsert");
}

// The debug form joins the type name and the C++ member name, which can differ from the wire text:
// categoryParentPath prints under that name here but travels as "parent_path".
TEST(ProductImportEnums, TextFormsAndOfferedFields)
{
    EXPECT_EQ(debugName(ProductImportKind::products), "ProductImportKind.products");
    EXPECT_EQ(debugName(ProductImportDuplicateStrategy::createOnly),
              "ProductImportDuplicateStrategy.createOnly");
    EXPECT_EQ(debugName(Target::categoryParentPath), "ProductImportTargetField.categoryParentPath");
    EXPECT_EQ(debugName(ProductImportJobStatus::processing), "ProductImportJobStatus.processing");
    EXPECT_EQ(debugName(ProductImportRowErrorType::skip), "ProductImportRowErrorType.skip");

    const std::vector<Target> offered = offeredProductImportTargetFields();
    // Asserted, not just expected, because front() and back() below are undefined on an empty
    // vector. Offering another field means raising this count.
    ASSERT_EQ(offered.size(), 13u);
    EXPECT_EQ(offered.front(), Target::code);
    EXPECT_EQ(offered.back(), Target::barcode);
    for (const Target field : offered)
        EXPECT_FALSE(productImportTargetFieldLabel(field).isEmpty())
            << debugName(field).toStdString();
    // An offered field must have a label and these three must not, so the two checks together also
    // keep them out of the offered list. "path" and "parent_path" are still understood when they
    // arrive on the wire.
    for (const Target hidden : {Target::categoryPath, Target::categoryParentPath, Target::unknown})
        EXPECT_TRUE(productImportTargetFieldLabel(hidden).isEmpty());
    EXPECT_EQ(productImportTargetFieldLabel(Target::type), QStringLiteral("نوع (کالا/خدمت)"));
}

// Reads a list, then writes it back, and the result may differ from the input. A null target and a
// missing one both become nullopt and are written as null. An unrecognised target such as "colour"
// becomes unknown and is written as "unknown", so the original text is lost.
TEST(ProductImportMapping, ReadsAndWritesTheWireList)
{
    const struct
    {
        const char* name;
        const char* wire;
        // Compared as a vector so that order counts. Comparing two mappings directly would hide a
        // wrong position, since their equality ignores order.
        std::vector<Mapping::Entry> entries;
        // The exact dumped text, so source_column has to be written before target_field whatever
        // the order in the input.
        std::string written;
    } cases[] = {
        {"empty", "[]", {}, "[]"},
        {"ignored and unknown targets",
         R"([{"source_column":"a","target_field":"code"},{"source_column":"b","target_field":null},)"
         R"({"source_column":"c","target_field":"colour"},{"source_column":"d"}])",
         {{"a", Target::code}, {"b", std::nullopt}, {"c", Target::unknown}, {"d", std::nullopt}},
         R"([{"source_column":"a","target_field":"code"},{"source_column":"b","target_field":null},)"
         R"({"source_column":"c","target_field":"unknown"},{"source_column":"d","target_field":null}])"},
        {"a repeated column keeps its first place and its last target",
         R"([{"source_column":"a","target_field":"code"},{"source_column":"b","target_field":"name"},)"
         R"({"source_column":"a","target_field":"barcode"}])",
         {{"a", Target::barcode}, {"b", Target::name}},
         R"([{"source_column":"a","target_field":"barcode"},{"source_column":"b","target_field":"name"}])"},
        {"keys in any order, extra keys ignored",
         R"([{"target_field":"path","note":1,"source_column":"مسیر"}])",
         {{QStringLiteral("مسیر"), Target::categoryPath}},
         R"([{"source_column":"مسیر","target_field":"path"}])"},
    };
    for (const auto& c : cases) {
        const Mapping mapping = Mapping::fromWireList(parsed(c.wire));
        EXPECT_EQ(mapping.entries(), c.entries) << c.name;
        EXPECT_EQ(mapping.toWireList().dump(), c.written) << c.name;
    }

    // A missing target is tolerated, but a source column that is missing or not a text rejects the
    // whole list, as does an item that is not an object or a top level that is not a list.
    for (const char* bad : {R"({})", R"([1])", R"([{"target_field":"code"}])",
                            R"([{"source_column":3,"target_field":"code"}])", R"(null)"})
        EXPECT_THROW(Mapping::fromWireList(parsed(bad)), MalformedAnswer) << bad;
}

TEST(ProductImportMapping, SetKeepsPositionsAndEqualityIgnoresOrder)
{
    Mapping mapping({{"a", Target::code}, {"b", std::nullopt}});
    // "b" already exists, so its target is replaced where it stands; "c" on the next line is new
    // and goes to the end.
    mapping.set("b", Target::name);
    mapping.set("c", std::nullopt);
    EXPECT_EQ(mapping.entries(),
              (std::vector<Mapping::Entry>{{"a", Target::code}, {"b", Target::name}, {"c", {}}}));
    EXPECT_EQ(mapping.target("b"), Target::name);
    EXPECT_EQ(mapping.target("zzz"), std::nullopt);
    // target() gives nullopt both for a column without a target, like "c", and for an absent one,
    // like "zzz". Only contains() tells the two apart.
    EXPECT_TRUE(mapping.contains("c"));

    // The same three pairs in another order. As they compare equal, their hashes must match too,
    // so the hash cannot depend on position.
    const Mapping reordered({{"c", std::nullopt}, {"a", Target::code}, {"b", Target::name}});
    EXPECT_EQ(mapping, reordered);
    EXPECT_EQ(qHash(mapping), qHash(reordered));
    // Each differs from the mapping in one respect: a column short, another target for "c", "d" in
    // place of "c", a column too many. The third has the same size and its odd column has no
    // target, so a comparison that merely looked up targets would find nullopt on both sides and
    // wrongly call them equal.
    const Mapping others[] = {
        Mapping({{"a", Target::code}, {"b", Target::name}}),
        Mapping({{"a", Target::code}, {"b", Target::name}, {"c", Target::unit}}),
        Mapping({{"a", Target::code}, {"b", Target::name}, {"d", std::nullopt}}),
        Mapping({{"a", Target::code}, {"b", Target::name}, {"c", std::nullopt}, {"d", {}}}),
    };
    for (const Mapping& other : others)
        EXPECT_NE(mapping, other) << other.toWireList().dump();
}

TEST(ProductImportRecords, AnAnalysisReadsEveryField)
{
    const ProductImportAnalysis analysis = ProductImportAnalysis::fromJson(parsed(kAnalysisJson));
    EXPECT_EQ(analysis.importId, 41);
    EXPECT_EQ(analysis.kind, ProductImportKind::categories);
    EXPECT_TRUE(analysis.isOwnExport);
    EXPECT_EQ(analysis.headers, (QStringList{"کد", "نام", "قیمت"}));
    // Stops the test before the indexing below could run past the end.
    ASSERT_EQ(analysis.sampleRows.size(), 2u);
    // Cells stay raw JSON values: the price remains a number and is not turned into text.
    EXPECT_EQ(analysis.sampleRows[0][2], Json(120000));
    // The short row keeps its two cells; it is not padded to the three headers, and its null stays
    // a null cell.
    EXPECT_EQ(analysis.sampleRows[1], (std::vector<Json>{"A2", nullptr}));
    EXPECT_EQ(analysis.suggestedMapping.entries(),
              (std::vector<Mapping::Entry>{
                  {"کد", Target::code}, {"نام", std::nullopt}, {"قیمت", Target::salePrice}}));
    ASSERT_EQ(analysis.mappingPresets.size(), 1u);
    EXPECT_EQ(analysis.mappingPresets[0],
              (ProductImportMappingPreset{3, "فروشگاه", Mapping({{"x", Target::barcode}})}));
    // Pins the key order id, name, mapping, and shows that the nested mapping uses the same list
    // form as toWireList().
    EXPECT_EQ(
        analysis.mappingPresets[0].toJson().dump(),
        R"({"id":3,"name":"فروشگاه","mapping":[{"source_column":"x","target_field":"barcode"}]})");
}

// Applies an edit to the analysis JSON and reads it.
ProductImportAnalysis analysisWith(const std::function<void(Json&)>& edit)
{
    // Parsed anew on each call, so one case's edit cannot leak into the next.
    Json json = parsed(kAnalysisJson);
    edit(json);
    return ProductImportAnalysis::fromJson(json);
}

// Only the kind and the flag may be absent or null. The expected columns also show that a default
// touches nothing else: with an empty kind, the kind falls back to products while the flag stays
// true as in the sample.
TEST(ProductImportRecords, AnalysisDefaultsAndFailures)
{
    const struct
    {
        const char* name;
        std::function<void(Json&)> edit;
        ProductImportKind kind;
        bool ownExport;
    } defaults[] = {
        {"no kind, no flag",
         [](Json& j) {
             j.erase("kind");
             j.erase("is_orvane_export");
         },
         ProductImportKind::products, false},
        {"null kind and flag",
         [](Json& j) {
             j["kind"] = nullptr;
             j["is_orvane_export"] = nullptr;
         },
         ProductImportKind::products, false},
        {"empty kind", [](Json& j) { j["kind"] = ""; }, ProductImportKind::products, true},
        {"unknown kind", [](Json& j) { j["kind"] = "parties"; }, ProductImportKind::products, true},
        {"import id as a text", [](Json& j) { j["import_id"] = "41"; },
         ProductImportKind::categories, true},
    };
    for (const auto& c : defaults) {
        const ProductImportAnalysis analysis = analysisWith(c.edit);
        EXPECT_EQ(analysis.kind, c.kind) << c.name;
        EXPECT_EQ(analysis.isOwnExport, c.ownExport) << c.name;
        // Holds for the case that sends "41" as text as well, so a whole number in text form is
        // accepted as an id.
        EXPECT_EQ(analysis.importId, 41) << c.name;
    }

    // Having a default does not excuse a wrong type: a null flag reads as false above, but the
    // text "yes" is refused. Likewise an id may be the text "41" but not the fraction 4.5. The
    // last case replaces the whole document, not one key.
    const struct
    {
        const char* name;
        std::function<void(Json&)> edit;
    } failures[] = {
        {"no import id", [](Json& j) { j.erase("import_id"); }},
        {"import id a fraction", [](Json& j) { j["import_id"] = 4.5; }},
        {"no headers", [](Json& j) { j.erase("headers"); }},
        {"a header that is not a text", [](Json& j) { j["headers"][1] = 2; }},
        {"sample rows not lists", [](Json& j) { j["sample_rows"] = Json::array({"x"}); }},
        {"no suggested mapping", [](Json& j) { j.erase("suggested_mapping"); }},
        {"no presets", [](Json& j) { j.erase("mapping_presets"); }},
        {"a preset without a name", [](Json& j) { j["mapping_presets"][0].erase("name"); }},
        {"a flag that is a text", [](Json& j) { j["is_orvane_export"] = "yes"; }},
        {"not an object", [](Json& j) { j = Json::array(); }},
    };
    for (const auto& c : failures)
        EXPECT_THROW(analysisWith(c.edit), MalformedAnswer) << c.name;
}

TEST(ProductImportRecords, ValidationResultsPreviewsAndRowErrors)
{
    const struct
    {
        const char* name;
        const char* json;
        // Filled by position: total, valid and error rows, kind, own-export flag, preview, errors.
        // The preview takes created, updated and skipped counts and then the two category counts
        // from the nested summary, so the first case gives 5, 2, 1, 3, 4. An empty or partial
        // preview object still yields a preview, filled with zeros, while a missing one yields
        // nullopt. A row error without a type, or with an unknown one such as "fatal", counts as
        // error.
        ProductImportValidationResult expected;
    } cases[] = {
        {"everything",
         R"({"total_rows":10,"valid_rows":8,"error_rows":2,"kind":"products","is_orvane_export":false,
             "preview":{"created_count":5,"updated_count":2,"skipped_count":1,
                        "summary":{"categories_created":3,"categories_matched":4}},
             "errors":[{"row":3,"field":"name","message":"نام خالی است.","type":"skip"},
                       {"row":"7","field":"sale_price","message":"m"}]})",
         {10,
          8,
          2,
          ProductImportKind::products,
          false,
          ProductImportPreview{5, 2, 1, 3, 4},
          {{3, "name", "نام خالی است.", ProductImportRowErrorType::skip},
           {7, "sale_price", "m", ProductImportRowErrorType::error}}}},
        {"no preview",
         R"({"total_rows":1,"valid_rows":1,"error_rows":0,"errors":[]})",
         {1, 1, 0, ProductImportKind::products, false, std::nullopt, {}}},
        {"a preview without summary or counts",
         R"({"total_rows":1,"valid_rows":1,"error_rows":0,"errors":[],"preview":{"updated_count":null}})",
         {1, 1, 0, ProductImportKind::products, false, ProductImportPreview{}, {}}},
        {"an unknown issue type",
         R"({"total_rows":1.0,"valid_rows":0,"error_rows":1,"kind":"categories","is_orvane_export":true,
             "errors":[{"row":2,"field":"path","message":"m","type":"fatal"}]})",
         {1,
          0,
          1,
          ProductImportKind::categories,
          true,
          std::nullopt,
          {{2, "path", "m", ProductImportRowErrorType::error}}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProductImportValidationResult::fromJson(parsed(c.json)), c.expected) << c.name;

    // The three row counts and the error list have no default, and a null list is refused too.
    // Whole numbers are judged by value: 1.0 passes in the table above, 1.5 fails here. The
    // preview may be left out, but if present it must be an object, and so must its summary.
    for (
        const char* bad : {
            R"({"valid_rows":1,"error_rows":0,"errors":[]})",
            R"({"total_rows":1,"valid_rows":1,"error_rows":0})",
            R"({"total_rows":1,"valid_rows":1,"error_rows":0,"errors":null})",
            R"({"total_rows":"many","valid_rows":1,"error_rows":0,"errors":[]})",
            R"({"total_rows":1,"valid_rows":1.5,"error_rows":0,"errors":[]})",
            R"({"total_rows":1,"valid_rows":1,"error_rows":0,"errors":[{"row":1,"field":"x"}]})",
            R"({"total_rows":1,"valid_rows":1,"error_rows":0,"errors":[{"field":"x","message":"m"}]})",
            R"({"total_rows":1,"valid_rows":1,"error_rows":0,"errors":[],"preview":[]})",
            R"({"total_rows":1,"valid_rows":1,"error_rows":0,"errors":[],"preview":{"summary":3}})",
        })
        EXPECT_THROW(ProductImportValidationResult::fromJson(parsed(bad)), MalformedAnswer) << bad;
}

TEST(ProductImportRecords, Jobs)
{
    const struct
    {
        const char* name;
        const char* json;
        // Also positional, and easy to misplace: id, kind, categories created and matched, status,
        // total, valid and error rows, created, updated and skipped counts, report. The finished
        // job therefore reads 3, 0 before its status, the null match count having become 0. The {}
        // in the three row counts means absent, which is not the same as 0. An absent or null
        // error_report gives an empty list, unlike the errors of a validation result.
        ProductImportJob expected;
    } cases[] = {
        {"running, nothing optional",
         R"({"id":41,"status":"processing","created_count":0,"updated_count":0,"skipped_count":0})",
         {41,
          ProductImportKind::products,
          0,
          0,
          ProductImportJobStatus::processing,
          {},
          {},
          {},
          0,
          0,
          0,
          {}}},
        {"finished with everything",
         R"({"id":41,"kind":"categories","status":"completed","total_rows":5,"valid_rows":4,
             "error_rows":1,"created_count":3,"updated_count":1,"skipped_count":1,
             "error_report":[{"row":4,"field":"name","message":"m","type":"warning"}],
             "summary":{"categories_created":3,"categories_matched":null}})",
         {41,
          ProductImportKind::categories,
          3,
          0,
          ProductImportJobStatus::completed,
          5,
          4,
          1,
          3,
          1,
          1,
          {{4, "name", "m", ProductImportRowErrorType::warning}}}},
        {"null report and rows, a status this client does not know",
         R"({"id":41,"status":"paused","total_rows":null,"created_count":0,"updated_count":0,
             "skipped_count":0,"error_report":null})",
         {41,
          ProductImportKind::products,
          0,
          0,
          ProductImportJobStatus::unknown,
          {},
          {},
          {},
          0,
          0,
          0,
          {}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProductImportJob::fromJson(parsed(c.json)), c.expected) << c.name;

    // The id, the status and the created count are required. An unfamiliar status text such as
    // "paused" is read as unknown, but a status that is not a text is an error. The report may be
    // null, yet not an object.
    for (const char* bad : {
             R"({"status":"queued","created_count":0,"updated_count":0,"skipped_count":0})",
             R"({"id":1,"created_count":0,"updated_count":0,"skipped_count":0})",
             R"({"id":1,"status":3,"created_count":0,"updated_count":0,"skipped_count":0})",
             R"({"id":1,"status":"queued","updated_count":0,"skipped_count":0})",
             R"({"id":1,"status":"queued","created_count":0,"updated_count":0,"skipped_count":0,
                 "error_report":{}})",
         })
        EXPECT_THROW(ProductImportJob::fromJson(parsed(bad)), MalformedAnswer) << bad;

    // A categories import counts as changing categories even with nothing created. A products
    // import counts once it has created one; matching four existing ones does not. The last two
    // jobs leave kind unset and so rely on a new job not starting as categories.
    ProductImportJob categories;
    categories.kind = ProductImportKind::categories;
    ProductImportJob productsMakingCategories;
    productsMakingCategories.categoriesCreated = 1;
    ProductImportJob productsOnly;
    productsOnly.categoriesMatched = 4;
    EXPECT_TRUE(importChangesCategories(categories));
    EXPECT_TRUE(importChangesCategories(productsMakingCategories));
    EXPECT_FALSE(importChangesCategories(productsOnly));
}

// Two values that must be equal and hash alike, or must differ.
struct EqualityCase
{
    const char* name;
    // Closures hide the compared type, so records, jobs and flow states can sit in one table.
    std::function<bool()> equal;
    std::function<bool()> sameHash;
    // When false, only the inequality is checked; the hashes are then not compared.
    bool expected;
};

// Takes both values by copy and the closures keep those copies, so a case does not depend on the
// caller's variables. Both arguments must have the same type, which is why different states are
// wrapped in ProductImportFlowState before being passed.
template<typename T> EqualityCase equalityCase(const char* name, T a, T b, bool expected)
{
    return {name, [=] { return a == b; }, [=] { return qHash(a) == qHash(b); }, expected};
}

TEST(ProductImportRecords, EqualityAndHashesAgree)
{
    const ProductImportAnalysis analysis = ProductImportAnalysis::fromJson(parsed(kAnalysisJson));
    ProductImportAnalysis mappingReordered = analysis;
    mappingReordered.suggestedMapping =
        Mapping({{"قیمت", Target::salePrice}, {"کد", Target::code}, {"نام", std::nullopt}});
    ProductImportAnalysis headersReordered = analysis;
    headersReordered.headers = {"نام", "کد", "قیمت"};
    ProductImportAnalysis extraRow = analysis;
    // Adds a row with no cells, which must still count as a difference.
    extraRow.sampleRows.emplace_back();
    ProductImportAnalysis textCell = analysis;
    textCell.sampleRows[0][2] = "120000";
    ProductImportAnalysis decimalCell = analysis;
    // The decimal equals the integer 120000, so both must also hash alike; a hash that told
    // integers from decimals would break this pair.
    decimalCell.sampleRows[0][2] = 120000.0;

    ProductImportJob job;
    job.id = 41;
    job.status = ProductImportJobStatus::queued;
    ProductImportJob zeroRows = job;
    // A total that is present and 0, against the absent total of the job it was copied from.
    zeroRows.totalRows = 0;

    const ProductImportValidationResult noPreview{
        1, 1, 0, ProductImportKind::products, false, std::nullopt, {}};
    ProductImportValidationResult zeroPreview = noPreview;
    zeroPreview.preview = ProductImportPreview{};

    const ProductImportMappingReady ready{analysis, analysis.suggestedMapping,
                                          ProductImportDuplicateStrategy::createOnly};

    // The variants above differ from their base in a single respect, so a failing row points at
    // one rule. The in-progress and completed states hold the same job, so the kind of state has
    // to take part in the comparison. The strategy case passes nullopt as the mapping, meaning
    // "keep", and so differs by strategy alone.
    const std::vector<EqualityCase> cases = {
        equalityCase("suggested mapping in another order", analysis, mappingReordered, true),
        equalityCase("headers in another order", analysis, headersReordered, false),
        equalityCase("one more empty sample row", analysis, extraRow, false),
        equalityCase("a text cell against a number", analysis, textCell, false),
        equalityCase("a whole decimal against an integer", analysis, decimalCell, true),
        equalityCase("total rows absent against 0", job, zeroRows, false),
        equalityCase("no preview against a zero preview", noPreview, zeroPreview, false),
        equalityCase("mapping states with reordered mappings", ProductImportFlowState(ready),
                     ProductImportFlowState(ready.copyWith(mappingReordered.suggestedMapping)),
                     true),
        equalityCase("another strategy", ProductImportFlowState(ready),
                     ProductImportFlowState(
                         ready.copyWith(std::nullopt, ProductImportDuplicateStrategy::upsert)),
                     false),
        equalityCase("a job in progress against the same job completed",
                     ProductImportFlowState(ProductImportJobInProgress{job}),
                     ProductImportFlowState(ProductImportCompleted{job}), false),
        equalityCase("constant states", ProductImportFlowState(ProductImportCommitting{}),
                     ProductImportFlowState(ProductImportCommitting{}), true),
        equalityCase("errors by message", ProductImportFlowState(ProductImportError{"a"}),
                     ProductImportFlowState(ProductImportError{"b"}), false),
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.equal(), c.expected) << c.name;
        // Unequal values may share a hash by chance, so only equal pairs are required to match.
        if (c.expected) {
            EXPECT_TRUE(c.sameHash()) << c.name;
        }
    }
    // Wrapping a job in this state adds nothing to its hash when the state is hashed directly,
    // outside ProductImportFlowState.
    EXPECT_EQ(qHash(ProductImportJobInProgress{job}), qHash(job));
}

// An argument left out of copyWith keeps the current value, and the analysis is carried over in
// either case. The new mapping and strategy differ from the starting ones, so a copy that ignored
// an argument would be noticed.
TEST(ProductImportStates, CopyKeepsWhatIsNotGiven)
{
    const ProductImportAnalysis analysis = ProductImportAnalysis::fromJson(parsed(kAnalysisJson));
    const Mapping other({{"x", Target::unit}});
    const ProductImportMappingReady ready{analysis, analysis.suggestedMapping,
                                          ProductImportDuplicateStrategy::createOnly};
    const ProductImportMappingReady mapped = ready.copyWith(other);
    EXPECT_EQ(mapped.currentMapping, other);
    EXPECT_EQ(mapped.strategy, ProductImportDuplicateStrategy::createOnly);
    EXPECT_EQ(mapped.analysis, analysis);
    const ProductImportMappingReady both =
        ready.copyWith(other, ProductImportDuplicateStrategy::upsert);
    EXPECT_EQ(both.currentMapping, other);
    EXPECT_EQ(both.strategy, ProductImportDuplicateStrategy::upsert);
    // Runs after the other copies, so it also shows that a copy with no arguments equals its
    // source.
    EXPECT_EQ(ready.copyWith(), ready);
}

} // namespace
} // namespace orvane

// The spreadsheet import: analysis of an uploaded file, validation under a column mapping with a
// preview, the commit and its job, and saved mappings. Files are comma-separated text (see
// catalog_support.h), a workbook reads as a canned sheet; the system's own exports carry a marker
// and need no mapping.
#include "tools/stand_in_server/catalog_support.h"
#include "tools/stand_in_server/invoicing_rules.h" // idempotent()
#include "tools/stand_in_server/stand_in_server.h" // the job's timing

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace orvane::standin {

namespace {

// Caps only the rows echoed in the analysis reply; the import itself keeps every data row for
// validation and commit.
constexpr std::size_t kImportSampleRowCount = 5;
// Measured on the uploaded bytes, and the limit itself passes: 5,242,880 bytes is accepted, one
// more is refused. The refusal text spells out 5 megabytes, so the two change together.
constexpr std::size_t kImportMaxBytes = 5 * 1024 * 1024;
// Applied in two ways: a row that lists more distinct barcodes than this is an error, while an
// existing product whose merged list grows past it is cut back to it.
constexpr std::size_t kImportMaxBarcodes = 10;

const char* const kImportNotFound = "ورود اطلاعات پیدا نشد.";
const char* const kImportAlreadyCommitted = "این ورود اطلاعات قبلاً ثبت شده است.";

// These strings are the accepted values of a mapping's target, and runProductImportRow asks for
// its cells by the same strings. A target added here but not read there would be accepted in a
// mapping and have no effect.
const std::vector<std::string>& productImportTargets()
{
    static const std::vector<std::string> kProductImportTargets{
        "code",           "name",       "type",           "category",
        "unit",           "sale_price", "purchase_price", "is_tax_exempt",
        "mudian_item_id", "is_active",  "min_stock",      "opening_quantity",
        "barcode",        "path"};
    return kProductImportTargets;
}

// Both kinds share "name" and "path", but "parent_path" exists only here. That is why
// analyzeImport takes a header recognised as "parent_path" as the sign of a category file.
const std::vector<std::string>& categoryImportTargets()
{
    static const std::vector<std::string> kCategoryImportTargets{"name", "path", "parent_path"};
    return kCategoryImportTargets;
}

// Everything other than "categories" counts as a product import, here and in the branches on the
// kind further down.
const std::vector<std::string>& importTargetsOf(const std::string& kind)
{
    return kind == "categories" ? categoryImportTargets() : productImportTargets();
}

// Header texts the server recognises, compared by their search key.
std::optional<std::string> guessImportTarget(const std::string& header)
{
    // The list covers the targets of both kinds and is searched top to bottom, so a text listed
    // under two targets would go to the earlier one. The result may be a target the file's kind
    // does not allow; analyzeImport filters those out afterwards.
    static const std::vector<std::pair<std::string, std::vector<std::string>>> kImportAliases{
        {"code", {"کد", "کد کالا", "کد محصول", "code", "sku", "product code"}},
        {"name",
         {"نام", "نام کالا", "نام محصول", "عنوان", "عنوان کالا", "شرح کالا", "name", "title",
          "product name"}},
        {"type", {"نوع", "نوع کالا", "type"}},
        {"category", {"دسته", "دسته‌بندی", "گروه", "گروه کالا", "category"}},
        {"path", {"مسیر", "مسیر دسته‌بندی", "path", "category path"}},
        {"parent_path", {"مسیر والد", "والد", "parent path", "parent_path", "parent"}},
        {"unit", {"واحد", "واحد شمارش", "واحد کالا", "unit"}},
        {"sale_price",
         {"قیمت فروش", "فروش", "قیمت", "بهای فروش", "sale price", "sale_price", "price"}},
        {"purchase_price",
         {"قیمت خرید", "خرید", "بهای خرید", "purchase price", "purchase_price", "cost"}},
        {"is_tax_exempt",
         {"معافیت مالیاتی", "معاف از مالیات", "معاف", "tax exempt", "is_tax_exempt"}},
        {"mudian_item_id",
         {"شناسه کالای مؤدیان", "شناسه مؤدیان", "mudian item id", "mudian_item_id"}},
        {"is_active", {"وضعیت", "فعال", "active", "is_active", "status"}},
        {"min_stock", {"حداقل موجودی", "min stock", "min_stock"}},
        {"opening_quantity",
         {"موجودی", "موجودی اول دوره", "تعداد", "opening quantity", "opening_quantity", "stock",
          "quantity"}},
        {"barcode", {"بارکد", "بارکدها", "barcode", "barcodes", "ean"}}};
    const std::string key = catalogSearchKey(trimmed(header));
    for (const auto& [target, names] : kImportAliases)
        for (const std::string& name : names)
            if (catalogSearchKey(name) == key)
                return target;
    return std::nullopt;
}

// ---- Reading a cell ----

std::vector<std::string> splitImportList(const std::string& text,
                                         const std::vector<std::string>& separators)
{
    // Each separator cuts the pieces left by the one before it. With "|" and ",", the text "A |
    // B,,C" becomes "A " and " B,,C", then "A ", " B", "" and "C", and ends as A, B, C. Separators
    // are strings because some, such as "›", take several bytes in UTF-8. None may be empty, or
    // the search would never advance.
    std::vector<std::string> parts{text};
    for (const std::string& separator : separators) {
        std::vector<std::string> next;
        for (const std::string& part : parts) {
            std::size_t from = 0;
            for (std::size_t at = part.find(separator); at != std::string::npos;
                 at = part.find(separator, from)) {
                next.push_back(part.substr(from, at - from));
                from = at + separator.size();
            }
            // The text after the last separator, or the whole part when the separator does not
            // occur in it.
            next.push_back(part.substr(from));
        }
        parts = std::move(next);
    }
    // Blank pieces are dropped, so doubled or trailing separators add nothing and a blank cell
    // yields an empty list, which the callers read as no value given.
    std::vector<std::string> kept;
    for (const std::string& part : parts)
        if (!trimmed(part).empty())
            kept.push_back(trimmed(part));
    return kept;
}

// Levels come out root first: "Office > Paper / A4" gives Office, Paper, A4. The three separators
// may be mixed, so a category name containing one of them cannot be written as a single level in a
// path.
std::vector<std::string> importCategoryPath(const std::string& text)
{
    return splitImportList(text, {"›", "/", ">"});
}

// The answer has three states: true, false, and empty for a word in neither list, which callers
// turn into a row error. The item type is read through it as well, with goods on the yes side and
// service on the no side.
std::optional<bool> importYesNo(const std::string& text, const std::vector<std::string>& yes,
                                const std::vector<std::string>& no)
{
    const std::string key = catalogSearchKey(text);
    for (const std::string& word : yes)
        if (catalogSearchKey(word) == key)
            return true;
    for (const std::string& word : no)
        if (catalogSearchKey(word) == key)
            return false;
    return std::nullopt;
}

// Sample cells as a spreadsheet reader would give them: numbers as numbers, blanks as null.
Json importSampleCell(const std::string& text)
{
    if (text.empty())
        return nullptr;
    // Fifteen digits stay below 2^53, so a reader that holds JSON numbers as doubles still gets
    // them exactly. Longer digit runs stay text.
    const bool digits = text.size() <= 15 && std::all_of(text.begin(), text.end(), [](char c) {
                            return c >= '0' && c <= '9';
                        });
    // A leading zero keeps the cell as text, since a code such as 007 would lose its zeros as a
    // number.
    if (digits && (text.size() == 1 || text[0] != '0'))
        return *parseId(text);
    return text;
}

// ---- Running an import ----

// What an import does to a copy of the catalog; validation keeps only the counts and findings,
// the job's end keeps the copy too.
struct ImportRun
{
    // The copy the rows are applied to. Later rows see what earlier rows did to it, so repeats
    // within one file are caught the same way as items that were already in the catalog.
    CatalogData catalog;
    // errorRows counts rows, not findings: a row with three unreadable cells adds three issues but
    // only one error row.
    std::int64_t totalRows = 0, errorRows = 0;
    // Every row ends in exactly one of created, updated, skipped or errorRows, so the four add up
    // to totalRows. A new exit from a row function has to keep that sum.
    std::int64_t created = 0, updated = 0, skipped = 0;
    // categoriesCreated counts levels made, so one row can add up to three. categoriesMatched
    // counts rows in a category import but distinct categories in a product import.
    std::int64_t categoriesCreated = 0, categoriesMatched = 0;
    // An issue's type is "error", "warning" or "skip"; only an error makes its row count in
    // errorRows.
    std::vector<CatalogImport::Issue> issues;
};

// Takes only what a run reads or changes, leaving out the stored imports and saved mappings. The
// id counters come along so that new items get unused ids. Any further catalog part that a run is
// to change must be copied here and written back in finishImportJob.
CatalogData catalogWorkingCopy(const CatalogData& catalog)
{
    CatalogData copy;
    copy.products = catalog.products;
    copy.categories = catalog.categories;
    copy.movements = catalog.movements;
    copy.nextProductId = catalog.nextProductId;
    copy.nextCategoryId = catalog.nextCategoryId;
    copy.nextMovementId = catalog.nextMovementId;
    return copy;
}

// Looks among the children of one parent only, or among the roots when parentId is empty, so equal
// names under different parents stay separate categories. The pointer leads into the category
// vector and does not outlive an insertion there.
const CatalogCategory* importChildNamed(const CatalogData& catalog,
                                        std::optional<std::int64_t> parentId,
                                        const std::string& name)
{
    const std::string key = catalogSearchKey(name);
    for (const CatalogCategory& category : catalog.categories)
        if (category.parentId == parentId && catalogSearchKey(category.name) == key)
            return &category;
    return nullptr;
}

// Finds or makes every level of `path`; tells whether the last level already existed.
std::int64_t ensureImportCategory(CatalogData& catalog, const std::vector<std::string>& path,
                                  std::int64_t& created, bool& existed)
{
    // The path must have at least one level, because the last parent is dereferenced at the end;
    // the callers check this first. If A exists and the path is A, B, C, then A is found, B and C
    // are made, created grows by 2 and existed ends false.
    std::optional<std::int64_t> parent;
    existed = true;
    for (const std::string& name : path) {
        if (const CatalogCategory* found = importChildNamed(catalog, parent, name)) {
            // Only the id is carried to the next level, because adding a category may move the
            // vector's elements and leave the pointer dangling.
            parent = found->id;
            continue;
        }
        catalog.categories.push_back({catalog.nextCategoryId++, name, parent});
        parent = catalog.categories.back().id;
        ++created;
        // Once one level is new, every level below it is new too, since a category just made has
        // no children. One flag for the whole path therefore also answers for its last level.
        existed = false;
    }
    return *parent;
}

// Serves the "category" column, which holds a bare name without a parent, so all levels are
// searched. When several categories share the name, the one stored first is taken.
const CatalogCategory* importCategoryNamed(const CatalogData& catalog, const std::string& name)
{
    const std::string key = catalogSearchKey(name);
    for (const CatalogCategory& category : catalog.categories)
        if (catalogSearchKey(category.name) == key)
            return &category;
    return nullptr;
}

// The trimmed cell of the column mapped to each target.
class ImportRowCells
{
public:
    // Keeps a reference to the row, which must outlive this object; runCatalogImport builds one
    // per row inside its loop.
    ImportRowCells(const CatalogImport& import, const std::vector<std::string>& row) : m_row(row)
    {
        // Turns target to column name into target to column index. The first mapping entry that
        // resolves wins for a target, and an entry whose column is not among the headers is passed
        // over.
        for (const auto& [column, target] : import.mapping) {
            if (!target || m_columns.count(*target) != 0)
                continue;
            const auto header = std::find(import.headers.begin(), import.headers.end(), column);
            if (header != import.headers.end())
                m_columns[*target] =
                    static_cast<std::size_t>(std::distance(import.headers.begin(), header));
        }
    }

    // An unmapped target, a column beyond the row's end and a blank cell all read as empty text.
    // The row functions treat that as nothing given, so an unmapped column never overwrites a
    // value.
    std::string operator()(const std::string& target) const
    {
        const auto found = m_columns.find(target);
        if (found == m_columns.end() || found->second >= m_row.size())
            return {};
        return trimmed(m_row[found->second]);
    }

private:
    const std::vector<std::string>& m_row;
    std::map<std::string, std::size_t> m_columns;
};

// Works in a fixed order: read and check the cells, find the existing product, check barcodes
// against other products, and only then write. Nothing in the catalog changes before the last
// refusal, so a rejected or skipped row leaves no half-made category or product behind.
void runProductImportRow(ImportRun& run, const CatalogImport& import, const ImportRowCells& cell,
                         std::int64_t row, const std::string& date,
                         std::set<std::int64_t>& matchedCategories)
{
    CatalogData& catalog = run.catalog;
    bool bad = false;
    // Records the finding and lets the checks go on, so one validation reports every bad cell of a
    // row instead of only the first.
    const auto fail = [&](const std::string& field, const std::string& text) {
        run.issues.push_back({row, field, text, "error"});
        bad = true;
    };

    const std::string name = cell("name");
    if (name.empty())
        fail("name", "نام کالا خالی است.");
    // This and the optionals below stay empty when the cell is blank. An update then keeps the
    // product's value and a new product gets a default.
    std::optional<std::string> type;
    if (const std::string text = cell("type"); !text.empty()) {
        if (const auto goods =
                importYesNo(text, {"کالا", "goods", "کالای فیزیکی"}, {"خدمت", "خدمات", "service"}))
            type = *goods ? "goods" : "service";
        else
            fail("type", "نوع باید «کالا» یا «خدمت» باشد.");
    }
    std::optional<std::int64_t> salePrice, purchasePrice;
    if (const std::string text = cell("sale_price"); !text.empty()) {
        salePrice = catalogMoney(text);
        if (!salePrice)
            fail("sale_price", "قیمت فروش باید عددی صحیح و نامنفی باشد.");
    }
    if (const std::string text = cell("purchase_price"); !text.empty()) {
        purchasePrice = catalogMoney(text);
        if (!purchasePrice)
            fail("purchase_price", "قیمت خرید باید عددی صحیح و نامنفی باشد.");
    }
    std::optional<bool> taxExempt, active;
    if (const std::string text = cell("is_tax_exempt"); !text.empty()) {
        taxExempt = importYesNo(text, {"بله", "آری", "معاف", "دارد", "1", "true", "yes"},
                                {"خیر", "نه", "ندارد", "0", "false", "no"});
        if (!taxExempt)
            fail("is_tax_exempt", "معافیت مالیاتی باید «بله» یا «خیر» باشد.");
    }
    if (const std::string text = cell("is_active"); !text.empty()) {
        active = importYesNo(text, {"فعال", "بله", "1", "true", "yes", "active"},
                             {"غیرفعال", "خیر", "0", "false", "no", "inactive"});
        if (!active)
            fail("is_active", "وضعیت باید «فعال» یا «غیرفعال» باشد.");
    }
    std::optional<std::string> mudianItemId;
    // The length and digit tests run on what catalogBarcode returns, not on the raw cell, and an
    // empty result counts as no value.
    if (const std::string text = catalogBarcode(cell("mudian_item_id")); !text.empty()) {
        if (text.size() == 13 &&
            std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
            mudianItemId = text;
        else
            fail("mudian_item_id", "شناسه کالای مؤدیان باید 13 رقم باشد.");
    }
    std::optional<double> minStock, opening;
    if (const std::string text = cell("min_stock"); !text.empty()) {
        // Empty when the text is no number, so that test has to come before the value is
        // dereferenced for the sign check.
        minStock = catalogDecimal(text);
        if (!minStock || *minStock < 0)
            fail("min_stock", "حداقل موجودی باید عددی نامنفی باشد.");
    }
    if (const std::string text = cell("opening_quantity"); !text.empty()) {
        opening = catalogDecimal(text);
        if (!opening || *opening < 0)
            fail("opening_quantity", "موجودی باید عددی نامنفی باشد.");
    }
    std::vector<std::string> barcodes;
    // One cell may hold several barcodes. Repeats are dropped before the limit is tested:
    // "111|222|111" counts as two.
    for (const std::string& part : splitImportList(cell("barcode"), {"|", ",", "،", ";"})) {
        const std::string code = catalogBarcode(part);
        if (!code.empty() && std::find(barcodes.begin(), barcodes.end(), code) == barcodes.end())
            barcodes.push_back(code);
    }
    if (barcodes.size() > kImportMaxBarcodes)
        fail("barcode",
             "هر کالا حداکثر 10 بارکد می‌تواند داشته باشد.");
    std::vector<std::string> categoryPath = importCategoryPath(cell("path"));
    const std::string categoryName = cell("category");
    if (categoryPath.size() > static_cast<std::size_t>(kCategoryLevels))
        fail("path", "مسیر دسته‌بندی بیش از سه سطح دارد.");
    // The single place where failed cell checks become one error row; the catalog is still
    // untouched here.
    if (bad) {
        ++run.errorRows;
        return;
    }

    // The same item is the one with the row's code, or, for a row without a code, its name.
    const std::string code = cell("code");
    const std::string sameKey = catalogSearchKey(code.empty() ? name : code);
    CatalogProduct* existing = nullptr;
    // The search runs over the working copy, so a second row with the same code finds the product
    // the first one made: under upsert it updates that product, otherwise it is skipped.
    for (auto& [id, product] : catalog.products) {
        // With a code in the row only codes are compared, and products without a code cannot
        // match, even when their name is the same.
        const std::optional<std::string> key =
            code.empty() ? std::optional(product.name) : product.code;
        if (key && catalogSearchKey(*key) == sameKey) {
            existing = &product;
            break;
        }
    }
    // Any strategy but "upsert" leaves existing items alone. A skipped row is not an error and
    // still counts as valid in the totals.
    if (existing && import.strategy != "upsert") {
        const std::string text = code.empty() ? "کالایی با نام «" + name : "کالایی با کد «" + code;
        run.issues.push_back({row, code.empty() ? "name" : "code",
                              text + "» از قبل وجود دارد؛ این ردیف نادیده گرفته "
                                     "می‌شود.",
                              "skip"});
        ++run.skipped;
        return;
    }
    // A barcode may belong to one product only, including products made by earlier rows of this
    // file. The matched product is exempt, so importing its own barcodes again passes. This check
    // comes after the shared error exit and therefore counts its error row itself.
    for (const std::string& barcode : barcodes)
        for (const auto& [id, product] : catalog.products)
            if ((!existing || id != existing->id) &&
                std::find(product.barcodes.begin(), product.barcodes.end(), barcode) !=
                    product.barcodes.end()) {
                run.issues.push_back(
                    {row, "barcode",
                     "بارکد «" + barcode + "» برای کالای «" + product.name + "» ثبت شده است.",
                     "error"});
                ++run.errorRows;
                return;
            }

    std::optional<std::int64_t> categoryId;
    bool existed = false;
    // A path takes precedence over a bare category name. A name found at any level is used where
    // it stands; one not found becomes a new root category.
    if (!categoryPath.empty()) {
        categoryId = ensureImportCategory(catalog, categoryPath, run.categoriesCreated, existed);
    } else if (!categoryName.empty()) {
        if (const CatalogCategory* found = importCategoryNamed(catalog, categoryName)) {
            categoryId = found->id;
            existed = true;
        } else {
            categoryId =
                ensureImportCategory(catalog, {categoryName}, run.categoriesCreated, existed);
        }
    }
    // A set, so ten rows in one category count once. A category made by an earlier row is matched
    // by the next row that uses it: two rows naming one new category give 1 created and 1 matched.
    if (categoryId && existed)
        matchedCategories.insert(*categoryId);

    if (existing) {
        // Still valid after the category work above, which inserts only into the categories.
        CatalogProduct& product = *existing;
        // The name is known not to be blank at this point. On a row matched by its code this can
        // rename the product; the code itself is not rewritten.
        product.name = name;
        // Quantities are doubles, so anything within 0.0005 of zero counts as no stock. The
        // absolute value makes a negative balance count as stock too.
        const bool holdsStock = product.trackStock && std::fabs(product.stockQuantity) > 0.0005;
        // A product with stock keeps its type and the row gets a warning; the rest of the row is
        // still applied and counts as updated.
        if (type && *type != product.type && holdsStock)
            run.issues.push_back(
                {row, "type",
                 "نوع کالایی که موجودی دارد تغییر نمی‌کند.",
                 "warning"});
        else if (type)
            product.type = *type;
        // Has to follow the type change, so that a product just turned into a service stops
        // tracking stock before the opening quantity is looked at below.
        if (!product.isGoods())
            product.trackStock = false;
        if (const std::string unit = cell("unit"); !unit.empty())
            product.unit = unit;
        if (salePrice)
            product.salePrice = *salePrice;
        if (purchasePrice)
            product.purchasePrice = *purchasePrice;
        if (taxExempt)
            product.taxExempt = *taxExempt;
        if (active)
            product.active = *active;
        if (mudianItemId)
            product.mudianItemId = *mudianItemId;
        if (minStock)
            product.minStock = *minStock;
        if (categoryId)
            product.categoryId = *categoryId;
        // Barcodes are only added; those the product has but the file does not list stay.
        for (const std::string& barcode : barcodes)
            if (std::find(product.barcodes.begin(), product.barcodes.end(), barcode) ==
                product.barcodes.end())
                product.barcodes.push_back(barcode);
        // Existing codes stand first, so they survive the cut: with 8 held and 4 new ones, the
        // last 2 from the file fall away.
        if (product.barcodes.size() > kImportMaxBarcodes)
            product.barcodes.resize(kImportMaxBarcodes);
        // An import does not change the stock of an existing product. The warning appears only
        // when the quantities differ by more than 0.0005, so a file repeating the current stock
        // raises none.
        if (opening && product.trackStock && std::fabs(*opening - product.stockQuantity) > 0.0005)
            run.issues.push_back({row, "opening_quantity",
                                  "موجودی کالای موجود با ورود اطلاعات تغییر "
                                  "نمی‌کند.",
                                  "warning"});
        ++run.updated;
        return;
    }

    CatalogProduct product;
    product.id = catalog.nextProductId++;
    // Blank cells of a new product fall back to goods, a sale price of 0, not exempt and active.
    // Purchase price and minimum stock stay empty instead, which keeps not given apart from zero.
    product.type = type.value_or("goods");
    // An empty code is stored as no value, which the lookup by code above passes over.
    product.code = code.empty() ? std::nullopt : std::optional(code);
    product.name = name;
    product.categoryId = categoryId;
    if (const std::string unit = cell("unit"); !unit.empty())
        product.unit = unit;
    product.salePrice = salePrice.value_or(0);
    product.purchasePrice = purchasePrice;
    product.taxExempt = taxExempt.value_or(false);
    product.mudianItemId = mudianItemId;
    product.active = active.value_or(true);
    product.trackStock = product.isGoods();
    product.minStock = minStock;
    product.barcodes = barcodes;
    // The reference is to the product inside the map. The opening movement has to work on that
    // one, since the local variable is only a copy from here on.
    CatalogProduct& stored = catalog.products[product.id] = product;
    // An opening quantity of 0 makes no movement and raises no warning, even for a service.
    // Otherwise the stock enters at the purchase price, or at 0 when none was given.
    if (opening && *opening > 0) {
        if (stored.trackStock)
            catalog.moveStock(stored, "opening", *opening, stored.purchasePrice.value_or(0), date);
        else
            run.issues.push_back({row, "opening_quantity",
                                  "موجودی برای خدمت ثبت نمی‌شود.",
                                  "warning"});
    }
    ++run.created;
}

// A filled path cell decides alone; otherwise the path is built from parent_path plus the name.
// Parent "Office / Paper" with name "A4" gives three levels. The name is added whole, so a "/"
// inside it does not split it.
void runCategoryImportRow(ImportRun& run, const ImportRowCells& cell, std::int64_t row)
{
    std::vector<std::string> path = importCategoryPath(cell("path"));
    if (path.empty() && !cell("name").empty()) {
        path = importCategoryPath(cell("parent_path"));
        path.push_back(cell("name"));
    }
    if (path.empty()) {
        run.issues.push_back({row, "name", "نام دسته‌بندی خالی است.", "error"});
        ++run.errorRows;
        return;
    }
    // Tested on the assembled path, because a parent path of three levels fits by itself but not
    // with the name added.
    if (path.size() > static_cast<std::size_t>(kCategoryLevels)) {
        run.issues.push_back({row, "path",
                              "دسته‌بندی‌ها حداکثر سه سطح دارند.",
                              "error"});
        ++run.errorRows;
        return;
    }
    bool existed = false;
    // The row counts once as created or updated, however many levels it made. With no categories
    // yet, the path A / B / C gives 1 created row and 3 created categories. A category that
    // already exists is left as it is, and the duplicate strategy is not consulted.
    ensureImportCategory(run.catalog, path, run.categoriesCreated, existed);
    if (existed) {
        ++run.updated;
        ++run.categoriesMatched;
    } else {
        ++run.created;
    }
}

// Validation and the job's end both go through here, so the preview and the real import follow the
// same rules. The given catalog is not changed; the result is the returned copy with its counts.
ImportRun runCatalogImport(const CatalogData& catalog, const CatalogImport& import,
                           const std::string& date)
{
    ImportRun run;
    run.catalog = catalogWorkingCopy(catalog);
    std::set<std::int64_t> matchedCategories;
    for (std::size_t at = 0; at < import.rows.size(); ++at) {
        const ImportRowCells cell(import, import.rows[at]);
        // rowNumbers runs parallel to rows and must keep the same length.
        const std::int64_t row = import.rowNumbers[at];
        ++run.totalRows;
        if (import.kind == "categories")
            runCategoryImportRow(run, cell, row);
        else
            runProductImportRow(run, import, cell, row, date, matchedCategories);
    }
    // Category rows count their matches as they go; for products the distinct matches are known
    // only after the last row.
    if (import.kind != "categories")
        run.categoriesMatched = static_cast<std::int64_t>(matchedCategories.size());
    return run;
}

// Replaces the results of any earlier run, so a repeated validation adds nothing to the old
// findings. The job's end overwrites the preview in the same way, and its numbers can differ if
// the catalog changed in between. validRows includes skipped rows.
void keepImportRun(CatalogImport& import, const ImportRun& run)
{
    import.totalRows = run.totalRows;
    import.errorRows = run.errorRows;
    import.validRows = run.totalRows - run.errorRows;
    import.createdCount = run.created;
    import.updatedCount = run.updated;
    import.skippedCount = run.skipped;
    import.categoriesCreated = run.categoriesCreated;
    import.categoriesMatched = run.categoriesMatched;
    import.issues = run.issues;
}

Json importIssuesJson(const std::vector<CatalogImport::Issue>& issues)
{
    Json list = Json::array();
    for (const auto& issue : issues)
        list.push_back(Json{{"row", issue.row},
                            {"field", issue.field},
                            {"message", issue.message},
                            {"type", issue.type}});
    return list;
}

Json importSummaryJson(const CatalogImport& import)
{
    return Json{{"categories_created", import.categoriesCreated},
                {"categories_matched", import.categoriesMatched}};
}

// The "errors" list also carries warnings and skip notes, so it can be filled while error_rows is
// 0.
Json importValidationJson(const CatalogImport& import)
{
    return Json{{"total_rows", import.totalRows},
                {"valid_rows", import.validRows},
                {"error_rows", import.errorRows},
                {"kind", import.kind},
                {"is_orvane_export", import.ownExport},
                {"preview",
                 {{"created_count", import.createdCount},
                  {"updated_count", import.updatedCount},
                  {"skipped_count", import.skippedCount},
                  {"summary", importSummaryJson(import)}}},
                {"errors", importIssuesJson(import.issues)}};
}

Json importJobJson(const CatalogImport& import)
{
    const bool validated = import.status != "analyzing";
    const bool finished = import.status == "completed" || import.status == "failed";
    // Before the first validation the totals are sent as null, so that unknown is not mistaken for
    // zero.
    const auto count = [&](std::int64_t value) { return validated ? Json(value) : Json(nullptr); };
    // The import already holds the preview's counts while it waits. They are shown as 0 until the
    // job has ended, or a queued job would seem to have written rows.
    const auto done = [&](std::int64_t value) { return finished ? value : 0; };
    return Json{{"id", import.id},
                {"kind", import.kind},
                {"status", import.status},
                {"file_name", import.fileName},
                {"total_rows", count(import.totalRows)},
                {"valid_rows", count(import.validRows)},
                {"error_rows", count(import.errorRows)},
                {"created_count", done(import.createdCount)},
                {"updated_count", done(import.updatedCount)},
                {"skipped_count", done(import.skippedCount)},
                {"error_report", finished ? importIssuesJson(import.issues) : Json::array()},
                {"summary",
                 {{"categories_created", done(import.categoriesCreated)},
                  {"categories_matched", done(import.categoriesMatched)}}}};
}

// The job's end: the import runs on the catalog as it is now, or the file's marker fails it.
void finishImportJob(Call& call, CatalogImport& import)
{
    // The counts still hold the preview from validation, so they are cleared here, or the failed
    // job would report those rows as written. The row totals are kept and the catalog stays
    // untouched.
    if (import.failJob) {
        import.status = "failed";
        import.createdCount = import.updatedCount = import.skippedCount = 0;
        import.categoriesCreated = import.categoriesMatched = 0;
        import.issues = {{1, "file", "پردازش فایل با خطا متوقف شد.", "error"}};
        return;
    }
    CatalogData& catalog = call.business->catalog;
    // Runs afresh rather than reusing the validation's result, so changes made to the catalog
    // since then are respected and not overwritten by an older copy.
    ImportRun run = runCatalogImport(catalog, import, catalogDate(call.store.now()));
    keepImportRun(import, run);
    // Only the parts the working copy took are moved back. Assigning the whole catalog would drop
    // the saved mappings and the stored imports, including the very import this function holds by
    // reference.
    catalog.products = std::move(run.catalog.products);
    catalog.categories = std::move(run.catalog.categories);
    catalog.movements = std::move(run.catalog.movements);
    // The counters must follow the items, or the next product, category or movement would get an
    // id already in use.
    catalog.nextProductId = run.catalog.nextProductId;
    catalog.nextCategoryId = run.catalog.nextCategoryId;
    catalog.nextMovementId = run.catalog.nextMovementId;
    import.status = "completed";
}

// The id is the number captured from the route. Only the calling business's imports are searched,
// so an unreadable id, an unknown one and one of another business all end as not found.
CatalogImport* importOf(Call& call)
{
    const auto id = parseId(call.param(1));
    if (!id)
        return nullptr;
    auto& imports = call.business->catalog.imports;
    const auto found = imports.find(*id);
    return found == imports.end() ? nullptr : &found->second;
}

// ---- Routes ----

// A zip archive, as every xlsx workbook is.
bool isWorkbook(const std::string& content)
{
    // Looks at the content, not the file name. Content shorter than four bytes compares as
    // different and counts as no workbook.
    return content.compare(0, 4, std::string("PK\x03\x04", 4)) == 0;
}

// What an uploaded workbook is read as: a sheet of stationery with its header row, one row
// whose price is not a number and one whose name is missing.
const std::string& cannedWorkbookSheet()
{
    // Under the suggested mapping, a catalog without these codes gives 6 rows, 4 valid and 2
    // errors: the unreadable price is reported on row 5 and the missing name on row 6, counting
    // the header as row 1.
    static const std::string kSheet =
        "کد کالا,نام کالا,واحد,قیمت فروش,قیمت خرید,موجودی\r\n"
        "XL-101,دفتر ۱۰۰ برگ,عدد,85000,61000,40\r\n"
        "XL-102,خودکار آبی,عدد,25000,17000,120\r\n"
        "XL-103,مداد مشکی,عدد,12000,8000,200\r\n"
        "XL-104,پاک‌کن,عدد,ارزان,6000,80\r\n"
        "XL-105,,بسته,150000,110000,10\r\n"
        "XL-106,کاغذ A4 بسته‌ی ۵۰۰ برگی,بسته,310000,255000,25\r\n";
    return kSheet;
}

std::string lowerImportExtension(const std::string& fileName)
{
    const auto dot = fileName.rfind('.');
    // Text after the last dot, in lower case: "Goods.XLSX" gives "xlsx". A name without a dot
    // gives an empty extension, which analyzeImport refuses.
    std::string extension = dot == std::string::npos ? "" : fileName.substr(dot + 1);
    // The parameter is an unsigned char because tolower is undefined for negative values, which
    // bytes outside ASCII can be as plain char.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// Checks the upload, reads leading markers, the header row and the data rows, then suggests a
// mapping. The import is stored and takes its id only after every check has passed, so a refused
// file leaves nothing in the catalog.
Reply analyzeImport(Call& call)
{
    if (auto refused = refuseWithoutCatalogManage(call))
        return *refused;
    FieldErrors errors;
    if (!call.request.is_multipart_form_data() || !call.request.has_file("file")) {
        errors.add("file", "فایلی برای ورود اطلاعات انتخاب نشده است.");
        return errors.reply();
    }
    const auto file = call.request.get_file_value("file");
    const std::string extension = lowerImportExtension(file.filename);
    // At most one of these errors is reported. The extension only decides admission; how the file
    // is read depends on its first bytes, so a workbook named .csv still reads as a workbook.
    if (extension != "xlsx" && extension != "csv")
        errors.add("file", "فقط فایل‌های xlsx و csv پذیرفته می‌شوند.");
    else if (file.content.empty())
        errors.add("file", "فایل خالی است.");
    else if (file.content.size() > kImportMaxBytes)
        errors.add("file", "حجم فایل بیش از 5 مگابایت است.");
    else if (!isWorkbook(file.content) && file.content.find('\0') != std::string::npos)
        // Neither a workbook nor text: nothing in it can be read.
        errors.add("file", "این فایل خوانده نشد؛ آن را با قالب CSV ذخیره کنید یا از "
                           "الگوی اکسل استفاده کنید.");
    if (!errors.empty())
        return errors.reply();

    CatalogImport import;
    import.fileName = file.filename;
    // This stand-in does not unpack workbooks: any workbook reads as the same canned sheet.
    auto rows = csvRows(isWorkbook(file.content) ? cannedWorkbookSheet() : file.content);
    std::size_t at = 0;
    // Lines whose first cell starts with "#" are read as markers only above the header; after it
    // such a line is ordinary data. Several may follow one another and unknown ones are passed
    // over. The loop leaves `at` on the header row.
    for (; at < rows.size() && !rows[at].empty() && trimmed(rows[at][0]).rfind('#', 0) == 0; ++at) {
        const std::string marker = trimmed(rows[at][0]);
        if (marker == kOwnExportMarker + "products" || marker == kOwnExportMarker + "categories") {
            import.ownExport = true;
            import.kind = marker.substr(kOwnExportMarker.size());
        } else if (marker == kFailJobMarker) {
            import.failJob = true;
        } else if (marker == kInstantJobMarker) {
            import.instantJob = true;
        }
    }
    if (at >= rows.size()) {
        errors.add("file", "فایل سطر عنوان ندارد.");
        return errors.reply();
    }
    // Headers must be unique, because mappings and ImportRowCells find a column by its header
    // text. A blank one is named after its position counted from 1, and a repeated one gets that
    // position appended: a second "code" in column 4 becomes "code (4)".
    for (std::size_t column = 0; column < rows[at].size(); ++column) {
        std::string header = trimmed(rows[at][column]);
        if (header.empty())
            header = "ستون " + std::to_string(column + 1);
        while (std::find(import.headers.begin(), import.headers.end(), header) !=
               import.headers.end())
            header += " (" + std::to_string(column + 1) + ")";
        import.headers.push_back(header);
    }
    // Row numbers count from the header as row 1, so marker lines above it do not shift them. With
    // the header at index 2, the line at index 5 is row 4. Blank lines are left out but still use
    // up their number.
    const std::size_t headerAt = at;
    for (++at; at < rows.size(); ++at) {
        std::vector<std::string>& row = rows[at];
        if (std::all_of(row.begin(), row.end(),
                        [](const auto& cell) { return trimmed(cell).empty(); }))
            continue;
        // Fills short rows with empty cells and cuts cells beyond the last header, so every stored
        // row is as wide as the header list.
        row.resize(import.headers.size());
        import.rows.push_back(std::move(row));
        import.rowNumbers.push_back(static_cast<std::int64_t>(at - headerAt) + 1);
    }
    if (import.rows.empty()) {
        errors.add("file", "فایل هیچ ردیف داده‌ای ندارد.");
        return errors.reply();
    }

    // The system's own export needs no guessing: its headers are matched exactly against the
    // sheet's column list. A header not on that list, or a column without a target, stays
    // unmapped.
    if (import.ownExport) {
        const auto& columns =
            import.kind == "categories" ? categorySheetColumns() : productSheetColumns();
        for (const std::string& header : import.headers) {
            const auto column = std::find_if(columns.begin(), columns.end(),
                                             [&](const auto& c) { return c.header == header; });
            import.suggestedMapping.emplace_back(header, column == columns.end() ? std::nullopt
                                                                                 : column->target);
        }
    } else {
        std::vector<std::optional<std::string>> guesses;
        for (const std::string& header : import.headers)
            guesses.push_back(guessImportTarget(header));
        // The kind has to be settled before the guesses are filtered, because it decides which
        // targets are allowed.
        if (std::find(guesses.begin(), guesses.end(), std::optional<std::string>("parent_path")) !=
            guesses.end())
            import.kind = "categories";
        const auto& allowed = importTargetsOf(import.kind);
        std::set<std::string> taken;
        for (std::size_t column = 0; column < import.headers.size(); ++column) {
            std::optional<std::string> target = guesses[column];
            // The first column guessed for a target keeps it and later ones are left unmapped:
            // with "price" and "sale price" both present, only the earlier becomes sale_price. The
            // allowed test comes first, so a refused target is not marked as taken.
            if (target && (std::find(allowed.begin(), allowed.end(), *target) == allowed.end() ||
                           !taken.insert(*target).second))
                target.reset();
            import.suggestedMapping.emplace_back(import.headers[column], target);
        }
    }

    CatalogData& catalog = call.business->catalog;
    import.id = catalog.nextImportId++;
    import.mapping = import.suggestedMapping;
    Json samples = Json::array();
    for (std::size_t row = 0; row < import.rows.size() && row < kImportSampleRowCount; ++row) {
        Json cells = Json::array();
        for (const std::string& cell : import.rows[row])
            cells.push_back(importSampleCell(trimmed(cell)));
        samples.push_back(std::move(cells));
    }
    Json presets = Json::array();
    for (const ImportMappingPreset& preset : catalog.mappingPresets)
        presets.push_back(mappingPresetJson(preset));
    // Built before the import is moved into the catalog, since the move may empty the headers and
    // the mapping it reads.
    Json analysis{{"import_id", import.id},
                  {"kind", import.kind},
                  {"is_orvane_export", import.ownExport},
                  {"headers", import.headers},
                  {"sample_rows", samples},
                  {"suggested_mapping", importMappingJson(import.suggestedMapping)},
                  {"mapping_presets", presets}};
    catalog.imports[import.id] = std::move(import);
    return {201, Json{{"data", analysis}}};
}

// Reads a wire mapping; field errors under `key` (and `key.N.…` for one entry).
ImportMapping readImportMapping(const Json& body, const std::string& key,
                                const std::vector<std::string>& allowed, FieldErrors& errors)
{
    // Readable entries are returned even when others failed, so callers must look at `errors`
    // before they use the result.
    ImportMapping mapping;
    const auto found = body.find(key);
    if (found == body.end() || !found->is_array()) {
        errors.add(
            key, "نگاشت ستون‌ها باید فهرستی از ستون‌ها باشد.");
        return mapping;
    }
    for (std::size_t at = 0; at < found->size(); ++at) {
        const Json& entry = (*found)[at];
        const std::string prefix = key + "." + std::to_string(at);
        if (!entry.is_object() || !entry.contains("source_column") ||
            !entry["source_column"].is_string() ||
            trimmed(entry["source_column"].get<std::string>()).empty()) {
            errors.add(prefix + ".source_column", "نام ستون فایل الزامی است.");
            continue;
        }
        // A missing or null target_field is no error: the column stays in the mapping as one that
        // is not imported.
        std::optional<std::string> target;
        if (entry.contains("target_field") && !entry["target_field"].is_null()) {
            const Json& field = entry["target_field"];
            if (!field.is_string() || std::find(allowed.begin(), allowed.end(),
                                                field.get<std::string>()) == allowed.end()) {
                errors.add(prefix + ".target_field",
                           "فیلد مقصد «" +
                               (field.is_string() ? field.get<std::string>() : field.dump()) +
                               "» برای این فایل معتبر نیست.");
                continue;
            }
            target = field.get<std::string>();
        }
        const std::string column = entry["source_column"].get<std::string>();
        const auto same = std::find_if(mapping.begin(), mapping.end(),
                                       [&](const auto& pair) { return pair.first == column; });
        if (same != mapping.end())
            same->second = target; // the last one counts, in the first one's place
        else
            mapping.emplace_back(column, target);
    }
    // Runs after repeated columns are merged, so a replaced entry does not clash. A to name, then
    // A to code, then B to name is accepted, because A ends as code. Any number of columns may
    // have no target.
    std::set<std::string> taken;
    for (const auto& [column, target] : mapping)
        if (target && !taken.insert(*target).second)
            errors.add(key, "فیلد «" + *target + "» به بیش از یک ستون نگاشت شده است.");
    return mapping;
}

// May be repeated with another mapping or strategy until the import is committed. When the request
// has errors, the stored mapping, results and status stay as they were.
Reply validateImport(Call& call)
{
    if (auto refused = refuseWithoutCatalogManage(call))
        return *refused;
    CatalogImport* import = importOf(call);
    if (!import)
        return message(404, kImportNotFound);
    if (import->status != "analyzing" && import->status != "validated")
        return message(422, kImportAlreadyCommitted);

    FieldErrors errors;
    ImportMapping mapping =
        readImportMapping(call.body, "mapping", importTargetsOf(import->kind), errors);
    bool wrongType = false;
    const auto strategy = textField(call.body, "duplicate_strategy", &wrongType);
    if (!strategy || (*strategy != "create_only" && *strategy != "upsert"))
        errors.add("duplicate_strategy",
                   "روش برخورد با کد تکراری باید «create_only» یا «upsert» باشد.");
    // Skipped when the mapping or the strategy already has errors. A required target counts only
    // if its column is in the file, because an unknown column would read as blank in every row.
    if (errors.empty()) {
        const auto mapsTo = [&](const std::string& target) {
            return std::any_of(mapping.begin(), mapping.end(), [&](const auto& pair) {
                return pair.second == target &&
                       std::find(import->headers.begin(), import->headers.end(), pair.first) !=
                           import->headers.end();
            });
        };
        if (import->kind == "categories" && !mapsTo("name") && !mapsTo("path"))
            errors.add("mapping",
                       "ستونی برای نام یا مسیر دسته‌بندی انتخاب "
                       "نشده "
                       "است.");
        if (import->kind != "categories" && !mapsTo("name"))
            errors.add("mapping", "ستونی برای «نام کالا» انتخاب نشده است.");
    }
    if (!errors.empty())
        return errors.reply();

    import->mapping = std::move(mapping);
    import->strategy = *strategy;
    // The mapping and strategy must be stored on the import before this, since the run reads them
    // from there. Only counts and findings are kept; the changed copy is discarded and the catalog
    // stays as it was.
    keepImportRun(*import,
                  runCatalogImport(call.business->catalog, *import, catalogDate(call.store.now())));
    import->status = "validated";
    return {200, Json{{"data", importValidationJson(*import)}}};
}

Reply commitImport(Call& call)
{
    if (auto refused = refuseWithoutCatalogManage(call))
        return *refused;
    CatalogImport* import = importOf(call);
    if (!import)
        return message(404, kImportNotFound);
    if (import->status == "analyzing")
        return message(422, "ابتدا فایل را بررسی کنید.");
    if (import->status != "validated")
        return message(422, kImportAlreadyCommitted);
    // Skipped rows count as valid, so a file whose rows all exist already can still be committed;
    // only one where every row has an error is refused.
    if (import->validRows == 0)
        return message(422, "هیچ ردیف معتبری برای ورود اطلاعات وجود ندارد.");
    import->status = "queued";
    import->committedAt = call.store.now();
    // The job ends within this request, so the reply already shows its final status and counts.
    if (import->instantJob)
        finishImportJob(call, *import);
    return {202, Json{{"message", "ورود اطلاعات در صف پردازش قرار گرفت."},
                      {"data", importJobJson(*import)}}};
}

// A committed job is queued, then processing, and ends once its time is up on the server's
// clock; its writes land at the first read after that. Reading more often moves nothing.
Reply showImportJob(Call& call)
{
    CatalogImport* import = importOf(call);
    if (!import)
        return message(404, kImportNotFound);
    // Only unfinished jobs enter here. Once completed or failed, further reads just report the
    // result, so the rows are not applied twice.
    if (import->status == "queued" || import->status == "processing") {
        const auto running = call.store.now() - import->committedAt;
        // The later limit is tested first, so a job nobody read while it was processing goes
        // straight from queued to its end.
        if (running >= kImportJobEndsAfter)
            finishImportJob(call, *import);
        else if (running >= kImportJobQueuedFor)
            import->status = "processing";
    }
    return {200, Json{{"data", importJobJson(*import)}}};
}

Reply listMappingPresets(Call& call)
{
    Json list = Json::array();
    for (const ImportMappingPreset& preset : call.business->catalog.mappingPresets)
        list.push_back(mappingPresetJson(preset));
    return {200, Json{{"data", list}}};
}

Reply createMappingPreset(Call& call)
{
    if (auto refused = refuseWithoutCatalogManage(call))
        return *refused;
    CatalogData& catalog = call.business->catalog;
    FieldErrors errors;
    bool wrongType = false;
    // A missing name becomes an empty one and so meets the same error as a blank one.
    const std::string name = trimmed(textField(call.body, "name", &wrongType).value_or(""));
    if (name.empty())
        errors.add("name", "نام نگاشت الزامی است.");
    else if (characterCount(name) > 100)
        errors.add("name", "نام نگاشت حداکثر 100 نویسه است.");
    else if (std::any_of(catalog.mappingPresets.begin(), catalog.mappingPresets.end(),
                         [&](const auto& preset) {
                             // Names are compared by search key, so two spellings with the same
                             // key count as one name.
                             return catalogSearchKey(preset.name) == catalogSearchKey(name);
                         }))
        errors.add("name", "نگاشتی با همین نام ذخیره شده است.");
    // A copy, because one target is added to it. A saved mapping is not tied to a kind, so it may
    // use the targets of both; the product list lacks only "parent_path" for that.
    std::vector<std::string> targets = productImportTargets();
    targets.push_back("parent_path");
    ImportMapping mapping = readImportMapping(call.body, "mapping", targets, errors);
    if (!errors.empty())
        return errors.reply();
    // The id is taken only after all checks passed, so refused requests do not use up numbers.
    catalog.mappingPresets.push_back({catalog.nextPresetId++, name, std::move(mapping)});
    return {201, Json{{"data", mappingPresetJson(catalog.mappingPresets.back())}}};
}

Reply deleteMappingPreset(Call& call)
{
    if (auto refused = refuseWithoutCatalogManage(call))
        return *refused;
    auto& presets = call.business->catalog.mappingPresets;
    const auto id = parseId(call.param(1));
    // An id that could not be read matches nothing and ends as not found. Imports hold their own
    // copy of a mapping, so deleting a saved one does not affect them.
    const auto found = std::find_if(presets.begin(), presets.end(),
                                    [&](const auto& preset) { return id && preset.id == *id; });
    if (found == presets.end())
        return message(404, "نگاشت پیدا نشد.");
    presets.erase(found);
    return {200, Json{{"message", "نگاشت حذف شد."}}};
}

} // namespace

void addCatalogImportRoutes(Routes& routes)
{
    // The posts and deletes are wrapped in idempotent(), the gets are not. In the paths with an
    // id, the one captured group is what call.param(1) reads. It takes digits only, so
    // "mapping-presets" cannot be mistaken for an import id.
    routes.post(R"(/api/products/import/analyze)", Access::business, idempotent(analyzeImport));
    routes.get(R"(/api/products/import/mapping-presets)", Access::business, listMappingPresets);
    routes.post(R"(/api/products/import/mapping-presets)", Access::business,
                idempotent(createMappingPreset));
    routes.del(R"(/api/products/import/mapping-presets/(\d+))", Access::business,
               idempotent(deleteMappingPreset));
    routes.post(R"(/api/products/import/(\d+)/validate)", Access::business,
                idempotent(validateImport));
    routes.post(R"(/api/products/import/(\d+)/commit)", Access::business, idempotent(commitImport));
    routes.get(R"(/api/products/import/(\d+))", Access::business, showImportJob);
}

} // namespace orvane::standin

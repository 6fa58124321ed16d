/*
 * Turns catalogue records into JSON objects and CSV sheets, and reads incoming text back into
 * numbers, comparison keys, page requests and rows of cells. The text readers first pass their
 * input through catalogLatinDigits, so their later steps meet Latin digits and ASCII separators.
 * The two sheet builders take their headers from a column list and then write their cells by
 * position through csvLine, so list and cells must keep the same order. Category paths, subtrees
 * and heights are worked out from the parent links on each call. Nothing is kept between calls
 * except the two constant column lists.
 */
#include "tools/stand_in_server/catalog_support.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <set>

namespace orvane::standin {

namespace {

// A missing value becomes JSON null instead of a missing key, so a record's object has the same
// keys whether or not the value is set.
Json optionalCatalogText(const std::optional<std::string>& text)
{
    return text ? Json(*text) : Json(nullptr);
}

Json optionalCatalogInteger(const std::optional<std::int64_t>& value)
{
    return value ? Json(*value) : Json(nullptr);
}

// Replaces every occurrence of `from` in `text` by `to`.
void replaceAllInCatalogText(std::string& text, const std::string& from, const std::string& to)
{
    // The search goes on behind the inserted text, so a `to` that contains `from` is not replaced
    // again. `from` must not be empty: an empty text is found at each position and the loop would
    // not end.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

bool isCatalogSpaceByte(char c)
{
    // The cast is needed because std::isspace accepts only unsigned char values and EOF, while
    // bytes of UTF-8 text are negative where char is signed.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

} // namespace

// ---- JSON shapes ----

std::string catalogDecimalText(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    std::string result(text);
    // A small negative such as -0.0004 is printed as "-0.000"; the sign is dropped so that zero
    // has one spelling.
    return result == "-0.000" ? "0.000" : result;
}

Json catalogProductJson(const CatalogProduct& product)
{
    // An item that is not goods reports track_stock as false even when its flag is set, and its
    // quantity, average cost and stock value go out as null. min_stock does not depend on this and
    // is sent whenever it is set.
    const bool tracked = product.trackStock && product.isGoods();
    return Json{{"id", product.id},
                {"type", product.type},
                {"code", optionalCatalogText(product.code)},
                {"name", product.name},
                {"category_id", optionalCatalogInteger(product.categoryId)},
                {"unit", product.unit},
                {"sale_price", product.salePrice},
                {"purchase_price", optionalCatalogInteger(product.purchasePrice)},
                {"is_tax_exempt", product.taxExempt},
                {"mudian_item_id", optionalCatalogText(product.mudianItemId)},
                {"is_active", product.active},
                {"description", optionalCatalogText(product.description)},
                {"track_stock", tracked},
                {"stock_quantity",
                 tracked ? Json(catalogDecimalText(product.stockQuantity)) : Json(nullptr)},
                {"min_stock",
                 product.minStock ? Json(catalogDecimalText(*product.minStock)) : Json(nullptr)},
                {"avg_cost", tracked ? Json(product.averageCost) : Json(nullptr)},
                {"stock_value", tracked ? Json(product.stockValue()) : Json(nullptr)},
                {"is_low_stock", product.isLowStock()},
                {"barcodes", product.barcodes}};
}

Json catalogCategoryJson(const CatalogData& catalog, const CatalogCategory& category)
{
    // Counts products filed directly here, not those in subcategories; a product without a
    // category holds an empty optional, which equals no id. Each call walks the whole product map,
    // so for a list of categories it is cheaper to call categoryProductCounts once and use the
    // other overload.
    const auto count =
        std::count_if(catalog.products.begin(), catalog.products.end(),
                      [&](const auto& entry) { return entry.second.categoryId == category.id; });
    return catalogCategoryJson(category, static_cast<std::int64_t>(count));
}

Json catalogCategoryJson(const CatalogCategory& category, std::int64_t productsCount)
{
    return Json{{"id", category.id},
                {"name", category.name},
                {"parent_id", optionalCatalogInteger(category.parentId)},
                {"products_count", productsCount}};
}

std::map<std::int64_t, std::int64_t> categoryProductCounts(const CatalogData& catalog)
{
    // A category without products gets no entry, so readers must take a missing key as zero, as
    // categorySheet does.
    std::map<std::int64_t, std::int64_t> counts;
    for (const auto& [id, product] : catalog.products)
        if (product.categoryId)
            ++counts[*product.categoryId];
    return counts;
}

Json stockMovementJson(const StockMovementRecord& movement)
{
    return Json{{"id", movement.id},
                {"type", movement.type},
                {"quantity", catalogDecimalText(movement.quantity)},
                {"quantity_after", catalogDecimalText(movement.quantityAfter)},
                {"unit_cost", movement.unitCost},
                {"value", movement.value},
                {"date", movement.date},
                {"invoice_id", optionalCatalogInteger(movement.invoiceId)},
                {"note", optionalCatalogText(movement.note)}};
}

Json productPurchaseJson(const ProductPurchaseRecord& purchase)
{
    return Json{{"invoice_id", purchase.invoiceId},
                {"number", optionalCatalogText(purchase.number)},
                {"date", purchase.date},
                {"party", {{"id", purchase.partyId}, {"name", purchase.partyName}}},
                {"quantity", catalogDecimalText(purchase.quantity)},
                {"unit_price", purchase.unitPrice},
                {"landed_unit_cost", optionalCatalogInteger(purchase.landedUnitCost)},
                {"net_total", purchase.netTotal}};
}

Json importMappingJson(const ImportMapping& mapping)
{
    // Started as an array so that an empty mapping gives [] and not null. A column without a
    // target stays in the list with a null target_field.
    Json list = Json::array();
    for (const auto& [column, target] : mapping)
        list.push_back(
            Json{{"source_column", column}, {"target_field", optionalCatalogText(target)}});
    return list;
}

Json mappingPresetJson(const ImportMappingPreset& preset)
{
    return Json{
        {"id", preset.id}, {"name", preset.name}, {"mapping", importMappingJson(preset.mapping)}};
}

// ---- Paging ----

CatalogPageRequest catalogPageRequest(const httplib::Request& request)
{
    // Starts from the defaults; a parameter replaces one only if it parses and passes its range
    // check.
    CatalogPageRequest asked;
    // Far pages are empty anyway; the cap keeps the offset arithmetic in range.
    if (const auto page = parseId(request.get_param_value("page")); page && *page >= 1)
        asked.page = std::min<std::int64_t>(*page, 1'000'000);
    // A size outside 1 to 100 is ignored, not clamped: per_page=500 leaves the default of 20. The
    // lower bound also matters to catalogPage, which divides by perPage. With both limits the
    // offset is at most 999,999 * 100.
    if (const auto perPage = parseId(request.get_param_value("per_page"));
        perPage && *perPage >= 1 && *perPage <= 100)
        asked.perPage = *perPage;
    return asked;
}

// ---- Text and numbers ----

std::string catalogLatinDigits(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    // The digits and signs replaced here are two bytes long in UTF-8, so each step looks at a byte
    // and its successor. A match writes one byte for two, which keeps the result within the
    // reserved size.
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Compared as unsigned, since a signed char could not equal 0xDB or 0xD9.
        const auto lead = static_cast<unsigned char>(text[i]);
        if (i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            // U+06F0..U+06F9 (Persian) and U+0660..U+0669 (Arabic-Indic).
            if (lead == 0xDB && next >= 0xB0 && next <= 0xB9) {
                // The second byte counts up from the zero digit: DB B5 is U+06F5, and B5 - B0 = 5
                // gives '5'. The extra ++i skips that second byte.
                result += static_cast<char>('0' + (next - 0xB0));
                ++i;
                continue;
            }
            if (lead == 0xD9 && next >= 0xA0 && next <= 0xA9) {
                result += static_cast<char>('0' + (next - 0xA0));
                ++i;
                continue;
            }
            if (lead == 0xD9 && next == 0xAB) { // U+066B Arabic decimal separator
                result += '.';
                ++i;
                continue;
            }
            if (lead == 0xD9 && next == 0xAC) { // U+066C Arabic thousands separator
                result += ',';
                ++i;
                continue;
            }
        }
        // Other characters are copied byte by byte and come out unchanged. UTF-8 continuation
        // bytes lie between 80 and BF, so one of them cannot be mistaken for the lead bytes tested
        // above.
        result += text[i];
    }
    return result;
}

std::string catalogSearchKey(const std::string& text)
{
    // Both sides of a comparison must go through this function, since the key is a folded form and
    // not text to show.
    std::string key = catalogLatinDigits(text);
    replaceAllInCatalogText(key, "\u064A", "\u06CC"); // Arabic yeh → Persian yeh
    replaceAllInCatalogText(key, "\u0643", "\u06A9"); // Arabic kaf → keheh
    replaceAllInCatalogText(key, "\u0624", "\u0648"); // waw with hamza → waw
    // U+200C is the zero-width non-joiner; without it a compound word matches whether or not it
    // was typed with one.
    replaceAllInCatalogText(key, "\u200C", "");
    std::string result;
    result.reserve(key.size());
    for (const char c : key) {
        // Only the ASCII space is dropped here; tabs and line breaks stay in the key.
        if (c == ' ')
            continue;
        // Works on single bytes. In the default "C" locale only A to Z change, so the bytes of
        // Persian letters are left as they are.
        result += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return result;
}

std::string catalogBarcode(const std::string& text)
{
    std::string code = catalogLatinDigits(text);
    // These characters take two or three bytes in UTF-8, and isCatalogSpaceByte sees one byte at a
    // time, so they are removed as whole sequences before the byte-wise pass.
    for (const char* invisible : {"\u200C", "\u200B", "\uFEFF", "\u00A0"})
        replaceAllInCatalogText(code, invisible, "");
    code.erase(std::remove_if(code.begin(), code.end(), isCatalogSpaceByte), code.end());
    return code;
}

std::optional<double> catalogDecimal(const std::string& text)
{
    // Folding comes before the comma removal because it turns the Arabic thousands sign into a
    // comma: "۱٬۲۵۰٫۵" becomes "1,250.5", then "1250.5". Commas are dropped wherever they stand,
    // without a check of the grouping.
    std::string plain = trimmed(catalogLatinDigits(text));
    plain.erase(std::remove(plain.begin(), plain.end(), ','), plain.end());
    if (plain.empty())
        return std::nullopt;
    double value = 0;
    const char* end = plain.data() + plain.size();
    // std::from_chars ignores the locale, so the decimal sign is a point on each machine.
    const auto [last, error] = std::from_chars(plain.data(), end, value);
    // `last != end` refuses text with a rest, such as "12kg". The finite check is needed because
    // from_chars also reads "inf" and "nan".
    if (error != std::errc() || last != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> catalogMoney(const std::string& text)
{
    std::string plain = trimmed(catalogLatinDigits(text));
    plain.erase(std::remove(plain.begin(), plain.end(), ','), plain.end());
    const auto value = parseId(plain);
    // The sign is checked after parsing; zero is not refused here.
    if (!value || *value < 0)
        return std::nullopt;
    return value;
}

std::optional<double> catalogJsonDecimal(const Json& value)
{
    // Booleans and null are neither numbers nor strings in JSON and give nothing. A string follows
    // the rules of catalogDecimal, so "۱۲٫۵" is accepted too.
    if (value.is_number())
        return value.get<double>();
    if (value.is_string())
        return catalogDecimal(value.get<std::string>());
    return std::nullopt;
}

std::string catalogDate(TimePoint moment)
{
    using namespace std::chrono;
    // Iran keeps +03:30 all year.
    const auto local = floor<days>(moment + hours(3) + minutes(30));
    // The offset was added before rounding down to whole days, so this is the local date: 21:00
    // UTC on 1 May is 00:30 on 2 May and gives 2 May, while 20:00 UTC still gives 1 May.
    const year_month_day date{local};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

// ---- Categories ----

std::string categoryPathText(const CatalogData& catalog, std::int64_t id)
{
    // Names are collected from the category upwards and joined in reverse. The result is empty
    // when the lookup finds no category for `id`.
    std::vector<std::string> names;
    std::set<std::int64_t> seen;
    // insert().second is false for an id already visited, which ends the walk on a parent cycle. A
    // parent that is not found ends it too, and the path then starts at the highest name reached.
    for (const CatalogCategory* at = catalog.category(id); at && seen.insert(at->id).second;
         at = at->parentId ? catalog.category(*at->parentId) : nullptr)
        names.push_back(at->name);
    std::string path;
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        path += (path.empty() ? "" : kCategoryPathSeparator) + *name;
    return path;
}

std::vector<std::int64_t> categoryWithDescendants(const CatalogData& catalog, std::int64_t id)
{
    // `found` is both the result and the queue of a breadth-first walk. It is read by index
    // because push_back may move the elements and would invalidate iterators. The id comes first,
    // even if no such category exists.
    std::vector<std::int64_t> found{id};
    std::set<std::int64_t> seen{id};
    for (std::size_t next = 0; next < found.size(); ++next)
        for (const CatalogCategory& category : catalog.categories)
            if (category.parentId == found[next] && seen.insert(category.id).second)
                found.push_back(category.id);
    return found;
}

int categoryHeight(const CatalogData& catalog, std::int64_t id)
{
    const int depth = catalog.categoryDepth(id);
    int height = 0;
    // The height is the largest depth difference: a category at depth 1 whose deepest descendant
    // is at depth 3 has height 2. The list includes the category itself, which contributes 0.
    for (const std::int64_t below : categoryWithDescendants(catalog, id))
        height = std::max(height, catalog.categoryDepth(below) - depth);
    return height;
}

// ---- Spreadsheets ----

const std::vector<SheetColumn>& productSheetColumns()
{
    // productSheet writes its cells in this order, so a column moved or added here needs the same
    // change there. The stock column exports the current quantity but maps to opening_quantity on
    // import.
    static const std::vector<SheetColumn> kProductSheetColumns{
        {"کد کالا", "code"},
        {"نام کالا", "name"},
        {"نوع", "type"},
        {"مسیر دسته‌بندی", "path"},
        {"واحد", "unit"},
        {"قیمت فروش", "sale_price"},
        {"قیمت خرید", "purchase_price"},
        {"معافیت مالیاتی", "is_tax_exempt"},
        {"شناسه کالای مؤدیان", "mudian_item_id"},
        {"وضعیت", "is_active"},
        {"حداقل موجودی", "min_stock"},
        {"موجودی", "opening_quantity"},
        {"بارکد", "barcode"}};
    return kProductSheetColumns;
}

const std::vector<SheetColumn>& categorySheetColumns()
{
    // categorySheet writes its cells in this order. The product count is worked out there from the
    // products, so it names no target field.
    static const std::vector<SheetColumn> kCategorySheetColumns{{"مسیر", "path"},
                                                                {"نام", "name"},
                                                                {"مسیر والد", "parent_path"},
                                                                {"تعداد محصولات", std::nullopt}};
    return kCategorySheetColumns;
}

std::string csvLine(const std::vector<std::string>& cells)
{
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0)
            line += ',';
        const std::string& cell = cells[i];
        // Quotes are added only around a cell with a comma, quote or line break. Inner quotes are
        // doubled, so a"b,c is written as "a""b,c", which csvRows reads back as the same text.
        if (cell.find_first_of(",\"\r\n") == std::string::npos) {
            line += cell;
            continue;
        }
        line += '"';
        for (const char c : cell) {
            if (c == '"')
                line += '"';
            line += c;
        }
        line += '"';
    }
    return line + "\r\n";
}

std::vector<std::vector<std::string>> csvRows(const std::string& text)
{
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string cell;
    // `quoted` is true between an opening and a closing quote, where commas and line breaks are
    // plain text. `rowStarted` tells whether anything was read since the last row ended.
    bool quoted = false;
    bool rowStarted = false;
    std::size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (quoted) {
            // The doubled quote must be tested before the single one; otherwise its first half
            // would close the cell.
            if (c == '"' && at + 1 < text.size() && text[at + 1] == '"') {
                cell += '"';
                ++at;
            } else if (c == '"') {
                quoted = false;
            } else {
                cell += c;
            }
            continue;
        }
        if (c == '"') {
            quoted = true;
            // Marks the row even if the cell stays empty, so a last line holding just "" still
            // counts.
            rowStarted = true;
        } else if (c == ',') {
            row.push_back(std::move(cell));
            // A moved-from string has an unspecified value, so it is cleared before reuse; the
            // same goes for `row` below.
            cell.clear();
            // A trailing comma opens one more cell: "a," at the end of the text gives "a" and an
            // empty cell.
            rowStarted = true;
        } else if (c == '\r' || c == '\n') {
            // CR LF ends one row, not two; a lone CR or LF ends a row as well. A blank line yields
            // a row with one empty cell.
            if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
                ++at;
            row.push_back(std::move(cell));
            cell.clear();
            rows.push_back(std::move(row));
            row.clear();
            rowStarted = false;
        } else {
            cell += c;
            rowStarted = true;
        }
    }
    // Keeps a last line that has no line break, while text ending in a line break adds no extra
    // row. A quote left open also ends here, with the remaining text in its cell.
    if (rowStarted) {
        row.push_back(std::move(cell));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string sheetTypeText(const std::string& type)
{
    // A type other than "service" is written as goods.
    return type == "service" ? "خدمت" : "کالا";
}

std::string sheetYesNo(bool value)
{
    return value ? "بله" : "خیر";
}

std::string sheetActiveText(bool active)
{
    return active ? "فعال" : "غیرفعال";
}

std::string productSheet(const CatalogData& catalog,
                         const std::vector<const CatalogProduct*>& items, bool isTemplate)
{
    std::vector<std::string> headers;
    for (const SheetColumn& column : productSheetColumns())
        headers.push_back(column.header);
    // The marker line comes before the headers, in templates too, and is written without csvLine.
    std::string bytes = kOwnExportMarker + "products\r\n" + csvLine(headers);
    if (isTemplate)
        return bytes;
    for (const CatalogProduct* product : items) {
        // The sheet has a single barcode column, so several codes share a cell, joined by "|".
        std::string barcodes;
        for (const std::string& barcode : product->barcodes)
            barcodes += (barcodes.empty() ? "" : "|") + barcode;
        const bool tracked = product->trackStock && product->isGoods();
        // Cells follow productSheetColumns by position. An absent value becomes an empty cell, so
        // untracked stock is blank and differs from a tracked quantity of "0.000".
        bytes += csvLine(
            {product->code.value_or(""), product->name, sheetTypeText(product->type),
             product->categoryId ? categoryPathText(catalog, *product->categoryId) : std::string(),
             product->unit, std::to_string(product->salePrice),
             product->purchasePrice ? std::to_string(*product->purchasePrice) : "",
             sheetYesNo(product->taxExempt), product->mudianItemId.value_or(""),
             sheetActiveText(product->active),
             product->minStock ? catalogDecimalText(*product->minStock) : "",
             tracked ? catalogDecimalText(product->stockQuantity) : "", barcodes});
    }
    return bytes;
}

std::string categorySheet(const CatalogData& catalog, bool isTemplate)
{
    std::vector<std::string> headers;
    for (const SheetColumn& column : categorySheetColumns())
        headers.push_back(column.header);
    std::string bytes = kOwnExportMarker + "categories\r\n" + csvLine(headers);
    if (isTemplate)
        return bytes;
    // Counted once for the whole sheet, so the products are not walked again for each row.
    const auto counts = categoryProductCounts(catalog);
    // Parents before children: by depth, then in list order.
    for (int depth = 0; depth < kCategoryLevels + 1; ++depth)
        for (const CatalogCategory& category : catalog.categories) {
            const int at = catalog.categoryDepth(category.id);
            // A category is written in the pass of its own depth; the last pass also takes deeper
            // ones, so they are not lost. With three levels the passes run from 0 to 3, and a
            // category at depth 5 is written in pass 3.
            if (at != depth && !(depth == kCategoryLevels && at > depth))
                continue;
            const auto count = counts.find(category.id);
            bytes += csvLine(
                {categoryPathText(catalog, category.id), category.name,
                 category.parentId ? categoryPathText(catalog, *category.parentId) : std::string(),
                 std::to_string(count == counts.end() ? 0 : count->second)});
        }
    return bytes;
}

Reply spreadsheetReply(std::string bytes, const std::string& fileName)
{
    Reply reply;
    reply.bytes = std::move(bytes);
    reply.contentType = kSpreadsheetContentType;
    // The name is put into both forms as it stands, without quoting or percent-encoding, so
    // callers must pass plain ASCII without quotes or spaces.
    reply.headers.emplace_back("Content-Disposition", "attachment; filename=\"" + fileName +
                                                          "\"; filename*=UTF-8''" + fileName);
    return reply;
}

// ---- Access ----

std::optional<Reply> refuseWithoutCatalogManage(const Call& call)
{
    // The result is the refusal to send, or nothing if the caller may go on. The call must carry a
    // membership, since it is dereferenced here.
    const auto permissions = permissionsOf(call.membership->role);
    if (std::find(permissions.begin(), permissions.end(), "catalog.manage") != permissions.end())
        return std::nullopt;
    return message(403, "دسترسی شما برای مدیریت کالاها کافی نیست.");
}

} // namespace orvane::standin

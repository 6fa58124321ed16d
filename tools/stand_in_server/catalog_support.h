#pragma once

// What the catalog's route files share: JSON shapes, paging, number and text reading, the
// spreadsheet format of exports and imports.
#include "tools/stand_in_server/api.h"
#include "tools/stand_in_server/catalog_data.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvane::standin {

// ---- JSON shapes ----

// Quantities travel as decimal texts with three places ("12.500"), as a decimal column would.
std::string catalogDecimalText(double value);
Json catalogProductJson(const CatalogProduct& product);
Json catalogCategoryJson(const CatalogData& catalog, const CatalogCategory& category);
Json catalogCategoryJson(const CatalogCategory& category, std::int64_t productsCount);
// Products filed directly in each category, by category id.
std::map<std::int64_t, std::int64_t> categoryProductCounts(const CatalogData& catalog);
Json stockMovementJson(const StockMovementRecord& movement);
Json productPurchaseJson(const ProductPurchaseRecord& purchase);
Json importMappingJson(const ImportMapping& mapping);
Json mappingPresetJson(const ImportMappingPreset& preset);

// ---- Paging ----

struct CatalogPageRequest
{
    std::int64_t page = 1; // a missing or unreadable page is the first
    std::int64_t perPage = 20;
};
CatalogPageRequest catalogPageRequest(const httplib::Request& request);

// `data` with the items of the asked page and `meta` with current_page, last_page, per_page,
// total, from and to.
template<typename Item, typename ToJson>
Json catalogPage(const std::vector<Item>& items, const CatalogPageRequest& asked, ToJson toJson)
{
    const auto total = static_cast<std::int64_t>(items.size());
    const std::int64_t lastPage = total == 0 ? 1 : (total + asked.perPage - 1) / asked.perPage;
    const std::int64_t first = (asked.page - 1) * asked.perPage;
    Json data = Json::array();
    for (std::int64_t at = first; at < total && at < first + asked.perPage; ++at)
        data.push_back(toJson(items[static_cast<std::size_t>(at)]));
    const bool empty = data.empty();
    return Json{{"data", std::move(data)},
                {"meta",
                 {{"current_page", asked.page},
                  {"last_page", lastPage},
                  {"per_page", asked.perPage},
                  {"total", total},
                  {"from", empty ? Json(nullptr) : Json(first + 1)},
                  {"to", empty ? Json(nullptr) : Json(std::min(total, first + asked.perPage))}}}};
}

// ---- Text and numbers ----

// Persian and Arabic-Indic digits, the Arabic decimal and thousands signs become Latin.
std::string catalogLatinDigits(const std::string& text);
// The form names and codes are compared in: Latin digits, Persian yeh and keheh, no joiners
// or spaces, ASCII lower case.
std::string catalogSearchKey(const std::string& text);
// A barcode without any white space or joiner, digits Latin.
std::string catalogBarcode(const std::string& text);
// "12", "12.5", "۱۲٫۵", "1,250" (thousands commas); nothing for anything else.
std::optional<double> catalogDecimal(const std::string& text);
// A whole number of rials, commas allowed; nothing for anything else or a negative one.
std::optional<std::int64_t> catalogMoney(const std::string& text);
// Whether a JSON value is a number or a numeric text; its value then.
std::optional<double> catalogJsonDecimal(const Json& value);
// "Tehran" calendar date of a moment: YYYY-MM-DD.
std::string catalogDate(TimePoint moment);

// ---- Categories ----

inline const std::string kCategoryPathSeparator = " › ";
// The names from the top-level category down, joined by the separator; cycles stop the walk.
std::string categoryPathText(const CatalogData& catalog, std::int64_t id);
// The category itself and every category below it.
std::vector<std::int64_t> categoryWithDescendants(const CatalogData& catalog, std::int64_t id);
// Levels below the category: 0 for one without children.
int categoryHeight(const CatalogData& catalog, std::int64_t id);
inline constexpr int kCategoryLevels = 3;

// ---- Spreadsheets ----

// Exports are "spreadsheets" as comma-separated text: marker lines starting with "#" first, then
// a header row and the data rows. The marker names the system's own exports so an import
// needs no mapping.
inline const std::string kOwnExportMarker = "#orvane-export:";
// Marker lines an import file may carry to steer its job: fail it, or finish at the commit.
inline const std::string kFailJobMarker = "#stand-in:fail-job";
inline const std::string kInstantJobMarker = "#stand-in:instant-job";
inline const char* const kSpreadsheetContentType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

struct SheetColumn
{
    std::string header;
    std::optional<std::string> target; // the import's target field wire value
};
const std::vector<SheetColumn>& productSheetColumns();
const std::vector<SheetColumn>& categorySheetColumns();

std::string csvLine(const std::vector<std::string>& cells);
// Lines of cells; quotes, doubled quotes, CR LF and a leading byte-order mark are understood.
std::vector<std::vector<std::string>> csvRows(const std::string& text);

// Export file bytes; a template has the header row only.
std::string productSheet(const CatalogData& catalog,
                         const std::vector<const CatalogProduct*>& items, bool isTemplate);
std::string categorySheet(const CatalogData& catalog, bool isTemplate);
Reply spreadsheetReply(std::string bytes, const std::string& fileName);

// Texts of the sheet's cells.
std::string sheetTypeText(const std::string& type); // کالا / خدمت
std::string sheetYesNo(bool value);                 // بله / خیر
std::string sheetActiveText(bool active);           // فعال / غیرفعال

// ---- Access ----

// Writes need "catalog.manage"; nothing when the caller holds it.
std::optional<Reply> refuseWithoutCatalogManage(const Call& call);

inline const char* const kProductNotFound = "کالا پیدا نشد.";
inline const char* const kCategoryNotFound = "دسته‌بندی پیدا نشد.";

// The import's routes (catalog_import.cpp).
void addCatalogImportRoutes(Routes& routes);
// The stock snapshot of the product insights (catalog_insights.cpp).
void addCatalogInsightsRoutes(Routes& routes);
// "/api/products/insights" of a period; added by addCatalogInsightsRoutes.
void addCatalogPeriodInsightsRoutes(Routes& routes);

} // namespace orvane::standin

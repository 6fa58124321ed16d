// The general API's catalog: products with their stock, movements and purchases, the category
// tree, and the two spreadsheet exports. The spreadsheet import is catalog_import.cpp.
#include "tools/stand_in_server/catalog_support.h"
#include "tools/stand_in_server/invoicing_rules.h" // idempotent()

#include <algorithm>
#include <cmath>

namespace orvane::standin {

namespace {

// Answers the general API's product and category requests from the CatalogData of the call's
// business. A write is checked for permission first, then its body is read onto a fresh or copied
// record while problems gather in FieldErrors, and the catalog changes only when none were found.
// The product list and the product export share one filter reader and one matching step, so the
// same query selects the same products in both. Stock given at creation or by an adjustment goes
// through the catalog's moveStock, and stock histories are read back from the movement records.
// The route function at the end ties the handlers to their paths.
constexpr std::size_t kMaxBarcodesPerProduct = 10;

// ---- Reading request bodies ----

bool catalogKeySent(const Json& body, const char* key)
{
    return body.contains(key);
}

// True only for a key that is present with a null value; an absent key gives false. Updates depend
// on the difference: absent means keep the value, null means clear it or be refused.
bool catalogKeyNull(const Json& body, const char* key)
{
    const auto found = body.find(key);
    return found != body.end() && found->is_null();
}

// A whole non-negative number: a JSON integer, a float without fraction or a digit text.
std::optional<std::int64_t> catalogWholeRials(const Json& value)
{
    if (value.is_number_integer()) {
        // An unsigned JSON number above the int64 range turns negative in this conversion, so the
        // sign check refuses it along with real negatives.
        const auto number = value.get<std::int64_t>();
        return number >= 0 ? std::optional(number) : std::nullopt;
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // The upper bound lies just under the int64 maximum of about 9.223e18, so the cast cannot
        // overflow. 12.0 gives 12, while 12.5 fails the floor test and gives nothing.
        if (number >= 0 && number < 9.2e18 && std::floor(number) == number)
            return static_cast<std::int64_t>(number);
        return std::nullopt;
    }
    if (value.is_string())
        return catalogMoney(value.get<std::string>());
    return std::nullopt;
}

// Laravel's boolean: true, false, 1, 0, "1", "0", "true", "false".
std::optional<bool> catalogBoolean(const Json& value)
{
    if (value.is_boolean())
        return value.get<bool>();
    // Only the integers 0 and 1 count. 2 falls through to nothing, and so does 1.0, because a JSON
    // float is not an integer here.
    if (value.is_number_integer() && (value == 0 || value == 1))
        return value == 1;
    if (value.is_string()) {
        // The match is exact, so "True" or " 1" gives nothing and the caller reports an error.
        const auto text = value.get<std::string>();
        if (text == "1" || text == "true")
            return true;
        if (text == "0" || text == "false")
            return false;
    }
    return std::nullopt;
}

// A field that a create must carry and no write may null: `read` gives its value, or nothing for
// a wrong one (then `invalid`); left out of a create, or null, it is `required`.
template<typename Read, typename Apply>
void readRequiredField(const Json& body, const char* key, bool creating, Read read, Apply apply,
                       FieldErrors& errors, const char* invalid, const char* required)
{
    // The key must be known to be present before body[key], since indexing a const JSON object
    // with an absent key is undefined.
    if (catalogKeySent(body, key) && !catalogKeyNull(body, key)) {
        // This tests whether the optional holds something, not the value inside it, so a price of
        // 0 or a flag of false is still applied.
        if (const auto value = read(body[key]))
            apply(*value);
        else
            errors.add(key, invalid);
    } else if (creating || catalogKeyNull(body, key)) {
        // Reached on a create when the key is absent or null, but on an update only when it is
        // null. An update that leaves the key out passes with no change and no error.
        errors.add(key, required);
    }
}

// A field that null clears; otherwise as sent, `invalid` when `read` refuses it.
template<typename T, typename Read>
void readClearableField(const Json& body, const char* key, Read read, std::optional<T>& target,
                        FieldErrors& errors, const char* invalid)
{
    // Null has to be tested before presence, because a key holding null also counts as sent and
    // would otherwise go to `read`. When `read` refuses a value, the target keeps what it had.
    if (catalogKeyNull(body, key)) {
        target.reset();
    } else if (catalogKeySent(body, key)) {
        if (const auto value = read(body[key]))
            target = *value;
        else
            errors.add(key, invalid);
    }
}

// A flag that may be left out; when sent it must read as a boolean.
void readFlagField(const Json& body, const char* key, bool& target, FieldErrors& errors,
                   const char* invalid)
{
    // Null is not treated as left out: it goes on to catalogBoolean, which gives nothing for it,
    // so the field gets the `invalid` error.
    if (!catalogKeySent(body, key))
        return;
    if (const auto value = catalogBoolean(body[key]))
        target = *value;
    else
        errors.add(key, invalid);
}

bool isCatalogMudianId(const std::string& text)
{
    // size() counts bytes, which equals characters here because only ASCII digits pass. Digits of
    // another script still in the text make the check fail.
    return text.size() == 13 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Quantities are doubles, so rounding can leave tiny remainders that a plain == would take for
// stock. 2.0004 counts as equal to 2, and 2.001 does not.
bool sameCatalogQuantity(double a, double b)
{
    return std::fabs(a - b) < 0.0005;
}

// The other product that already carries `barcode`, if any.
const CatalogProduct* barcodeOwner(const CatalogData& catalog, const std::string& barcode,
                                   std::int64_t except)
{
    // Compares the stored text exactly, so the caller must pass a barcode already put through
    // catalogBarcode, the form in which readProductBody stores them. `except` is the product being
    // written, which lets it keep its own barcodes.
    for (const auto& [id, product] : catalog.products)
        if (id != except && std::find(product.barcodes.begin(), product.barcodes.end(), barcode) !=
                                product.barcodes.end())
            return &product;
    return nullptr;
}

const CatalogProduct* codeOwner(const CatalogData& catalog, const std::string& code,
                                std::int64_t except)
{
    // Codes are compared by search key rather than as typed, so two spellings that reduce to the
    // same key count as one code.
    const std::string key = catalogSearchKey(code);
    for (const auto& [id, product] : catalog.products)
        if (id != except && product.code && catalogSearchKey(*product.code) == key)
            return &product;
    return nullptr;
}

// What a product write brings besides the product itself.
struct ProductOpening
{
    // Filled only on a create. Zero is accepted but leads to no stock movement.
    std::optional<double> quantity;
    // Cost of one unit in the opening stock. When empty, createProduct falls back to the purchase
    // price and then to 0.
    std::optional<std::int64_t> unitCost;
};

// Reads a create (`creating`) or update body onto `product`. An absent key leaves the value; a
// null clears what may be cleared and is refused for what may not.
void readProductBody(const Json& body, const CatalogData& catalog, CatalogProduct& product,
                     bool creating, ProductOpening& opening, FieldErrors& errors)
{
    // The fields of `product` are overwritten on the way down, so the rule about switching off
    // stock tracking at the end needs this picture of the state before the write.
    const CatalogProduct before = product;

    readRequiredField(
        body, "type", creating,
        [](const Json& type) {
            // The comparison is false for JSON that is not text, so get<std::string>() runs only
            // on one of the two accepted words and cannot throw on a wrong type.
            return type == "goods" || type == "service" ? std::optional(type.get<std::string>())
                                                        : std::nullopt;
        },
        [&](const std::string& type) { product.type = type; }, errors,
        "نوع کالا باید «کالا» یا «خدمت» باشد.", "نوع کالا الزامی است.");

    if (catalogKeyNull(body, "code")) {
        product.code.reset();
    } else if (catalogKeySent(body, "code")) {
        if (!body["code"].is_string()) {
            errors.add("code", "کد کالا باید متن باشد.");
        } else {
            // Text that is blank after trimming clears the code instead of raising an error. The
            // length limit counts characters rather than bytes, which matters for Persian text.
            // Because the owner search skips this product's id, sending back an unchanged code on
            // an update is accepted.
            const std::string code = trimmed(body["code"].get<std::string>());
            if (code.empty())
                product.code.reset();
            else if (characterCount(code) > 64)
                errors.add("code", "کد کالا حداکثر 64 نویسه است.");
            else if (const CatalogProduct* owner = codeOwner(catalog, code, product.id))
                errors.add("code", "این کد کالا قبلاً برای «" + owner->name + "» ثبت شده است.");
            else
                product.code = code;
        }
    }

    if (catalogKeySent(body, "name") || creating) {
        // A null name, and an absent one on a create, both become empty text and get the
        // "required" error. Other values that are not text get the type error instead.
        const auto found = body.find("name");
        const std::string name = found != body.end() && found->is_string()
                                     ? trimmed(found->get<std::string>())
                                     : std::string();
        if (found != body.end() && !found->is_null() && !found->is_string())
            errors.add("name", "نام کالا باید متن باشد.");
        else if (name.empty())
            errors.add("name", "نام کالا الزامی است.");
        else if (characterCount(name) > 255)
            errors.add("name", "نام کالا حداکثر 255 نویسه است.");
        else
            product.name = name;
    }

    readClearableField(
        body, "category_id",
        [&](const Json& category) -> std::optional<std::int64_t> {
            // The type test comes first because the lookup reads the value as an integer. The text
            // "3" is refused even when category 3 exists.
            if (!category.is_number_integer() || !catalog.category(category.get<std::int64_t>()))
                return std::nullopt;
            return category.get<std::int64_t>();
        },
        product.categoryId, errors, "دسته‌بندی انتخاب‌شده پیدا نشد.");

    if (catalogKeySent(body, "unit") && !catalogKeyNull(body, "unit")) {
        const Json& unit = body["unit"];
        // A unit that is not text becomes empty here and so gets the same error as a blank one.
        // Leaving the key out, even on a create, keeps the unit the product already has.
        const std::string text = unit.is_string() ? trimmed(unit.get<std::string>()) : "";
        if (text.empty())
            errors.add("unit", "واحد کالا نمی‌تواند خالی باشد.");
        else if (characterCount(text) > 50)
            errors.add("unit", "واحد کالا حداکثر 50 نویسه است.");
        else
            product.unit = text;
    } else if (catalogKeyNull(body, "unit")) {
        errors.add("unit", "واحد کالا نمی‌تواند خالی باشد.");
    }

    readRequiredField(
        body, "sale_price", creating, catalogWholeRials,
        [&](std::int64_t price) { product.salePrice = price; }, errors,
        "قیمت فروش باید عددی صحیح و نامنفی باشد.", "قیمت فروش الزامی است.");

    readClearableField(body, "purchase_price", catalogWholeRials, product.purchasePrice, errors,
                       "قیمت خرید باید عددی صحیح و نامنفی باشد.");

    readRequiredField(
        body, "is_tax_exempt", creating, catalogBoolean,
        [&](bool exempt) { product.taxExempt = exempt; }, errors,
        "معافیت مالیاتی باید درست یا نادرست باشد.", "معافیت مالیاتی کالا مشخص نشده است.");

    if (catalogKeyNull(body, "mudian_item_id")) {
        product.mudianItemId.reset();
    } else if (catalogKeySent(body, "mudian_item_id")) {
        const Json& id = body["mudian_item_id"];
        const std::string text = id.is_string() ? catalogBarcode(id.get<std::string>()) : "";
        // Both blank text and a value that is not text arrive here as an empty `text`, and
        // is_string() tells them apart. Blank text clears the id, while the JSON number
        // 1234567890123 falls to the next branch and is refused, since only text is accepted.
        if (id.is_string() && text.empty())
            product.mudianItemId.reset();
        else if (!isCatalogMudianId(text))
            errors.add("mudian_item_id", "شناسه کالای مؤدیان باید 13 رقم باشد.");
        else
            product.mudianItemId = text;
    }

    readFlagField(body, "is_active", product.active, errors,
                  "وضعیت فعال بودن باید درست یا نادرست باشد.");

    if (catalogKeyNull(body, "description")) {
        product.description.reset();
    } else if (catalogKeySent(body, "description")) {
        if (!body["description"].is_string()) {
            errors.add("description", "توضیحات باید متن باشد.");
        } else {
            const std::string text = trimmed(body["description"].get<std::string>());
            // The limit applies to the trimmed text, so surrounding spaces do not count. Blank
            // text clears the description just as null does.
            if (characterCount(text) > 2000)
                errors.add("description", "توضیحات حداکثر 2000 نویسه است.");
            else if (text.empty())
                product.description.reset();
            else
                product.description = text;
        }
    }

    readFlagField(body, "track_stock", product.trackStock, errors,
                  "پیگیری موجودی باید درست یا نادرست باشد.");

    readClearableField(
        body, "min_stock",
        [](const Json& value) {
            // Zero is a valid minimum. An unreadable value and a negative one both return nothing
            // and so share one error message.
            const auto minimum = catalogJsonDecimal(value);
            return minimum && *minimum >= 0 ? minimum : std::nullopt;
        },
        product.minStock, errors, "حداقل موجودی باید عددی نامنفی باشد.");

    // A sent list replaces the whole set of barcodes and is not merged into it. Null or an empty
    // array therefore removes them all, and only leaving the key out keeps them.
    if (catalogKeySent(body, "barcodes")) {
        std::vector<std::string> barcodes;
        const Json& list = body["barcodes"];
        if (!list.is_null() && !list.is_array()) {
            errors.add("barcodes",
                       "بارکدها باید فهرستی از متن‌ها باشند.");
        } else if (list.is_array()) {
            for (std::size_t at = 0; at < list.size(); ++at) {
                // Errors carry the position in the list, counted from 0, so a blank third entry is
                // reported under "barcodes.2".
                const std::string field = "barcodes." + std::to_string(at);
                const std::string code =
                    list[at].is_string() ? catalogBarcode(list[at].get<std::string>()) : "";
                if (code.empty()) {
                    errors.add(field, "بارکد نمی‌تواند خالی باشد.");
                } else if (characterCount(code) > 64) {
                    errors.add(field, "بارکد حداکثر 64 نویسه است.");
                } else if (const CatalogProduct* owner = barcodeOwner(catalog, code, product.id)) {
                    errors.add(field, "بارکد «" + code + "» برای کالای «" + owner->name +
                                          "» ثبت شده است.");
                } else if (std::find(barcodes.begin(), barcodes.end(), code) == barcodes.end()) {
                    // Repeats within the list are dropped without an error and the first position
                    // is kept.
                    barcodes.push_back(code);
                }
            }
            // Counts what was accepted, after repeats are dropped: eleven valid entries of which
            // two are the same make ten and pass.
            if (barcodes.size() > kMaxBarcodesPerProduct)
                errors.add("barcodes",
                           "هر کالا حداکثر 10 بارکد می‌تواند داشته "
                           "باشد.");
        }
        // Runs even when an entry was refused, so `product` may hold a partial list at this point.
        // Callers must not store it once `errors` has an entry.
        product.barcodes = std::move(barcodes);
    }

    // On an update the opening keys are ignored without an error; a later change of stock goes
    // through adjustStock.
    if (creating) {
        if (catalogKeySent(body, "opening_quantity") && !catalogKeyNull(body, "opening_quantity")) {
            const auto quantity = catalogJsonDecimal(body["opening_quantity"]);
            if (!quantity || *quantity < 0)
                errors.add("opening_quantity", "موجودی اول دوره باید عددی نامنفی باشد.");
            else
                opening.quantity = *quantity;
        }
        // A cost is checked even when no opening quantity comes with it, but then nothing uses it.
        if (catalogKeySent(body, "opening_unit_cost") &&
            !catalogKeyNull(body, "opening_unit_cost")) {
            if (const auto cost = catalogWholeRials(body["opening_unit_cost"]))
                opening.unitCost = *cost;
            else
                errors.add("opening_unit_cost",
                           "بهای واحد موجودی اول دوره باید عددی صحیح و نامنفی باشد.");
        }
    }

    // Services hold no stock.
    if (!product.isGoods())
        product.trackStock = false;
    // Tracking must already have been forced off for services when this is tested. A tracked
    // product with stock 5 that is sent as "service" then fails on `type`, while one that only
    // sends track_stock false fails on `track_stock`. Negative stock counts as held too, because
    // only a quantity near zero passes.
    const bool holdsStock = before.trackStock && !sameCatalogQuantity(before.stockQuantity, 0);
    if (holdsStock && !product.trackStock) {
        if (!product.isGoods())
            errors.add(
                "type",
                "کالایی که موجودی دارد را نمی‌توان خدمت کرد.");
        else
            errors.add("track_stock", "تا موجودی این کالا صفر نشده، پیگیری موجودی خاموش "
                                      "نمی‌شود.");
    }
    // Has to follow the rule for services, so that a service sent with track_stock true and an
    // opening quantity of 5 is refused. A quantity of 0 is accepted without tracking.
    if (opening.quantity && *opening.quantity > 0 && !product.trackStock)
        errors.add("opening_quantity", "موجودی اول دوره فقط برای کالایی پذیرفته است که "
                                       "موجودی‌اش "
                                       "پیگیری می‌شود.");
}

// ---- Listing ----

struct ProductFilters
{
    // As with the other optional filters here, empty means the filter is not applied.
    std::optional<std::string> q;
    std::optional<std::int64_t> categoryId;
    std::optional<std::string> type;
    // Has three states: empty lists both kinds, true only active products and false only inactive
    // ones.
    std::optional<bool> active;
    std::optional<std::string> stock;
    // Besides keeping only products that have been sold, this changes the order of the result.
    bool frequent = false;
    std::optional<std::string> barcode;
};

// The list's and the export's query; a refusal for a value the server cannot use.
std::optional<Reply> readProductFilters(const httplib::Request& request, ProductFilters& filters)
{
    FieldErrors errors;
    // An absent parameter and one sent empty look the same here, so "type=" means no filter and is
    // not refused.
    const auto text = [&](const char* key) -> std::optional<std::string> {
        const std::string value = request.get_param_value(key);
        if (value.empty())
            return std::nullopt;
        return value;
    };
    if (const auto q = text("q"); q && !trimmed(*q).empty())
        filters.q = trimmed(*q);
    if (const auto category = text("category_id")) {
        // Only the form of the id is checked; whether such a category exists is not looked up
        // here.
        filters.categoryId = parseId(*category);
        if (!filters.categoryId)
            errors.add("category_id", "شناسه دسته‌بندی معتبر نیست.");
    }
    if (const auto type = text("type")) {
        if (*type == "goods" || *type == "service")
            filters.type = *type;
        else
            errors.add("type", "نوع کالا باید «کالا» یا «خدمت» باشد.");
    }
    if (const auto active = text("is_active")) {
        // The query text is wrapped as a JSON string so that catalogBoolean takes its text branch
        // and accepts 1, 0, true and false.
        filters.active = catalogBoolean(Json(*active));
        if (!filters.active)
            errors.add("is_active", "فیلتر فعال بودن معتبر نیست.");
    }
    if (const auto stock = text("stock")) {
        if (*stock == "low" || *stock == "out")
            filters.stock = *stock;
        else
            errors.add("stock", "فیلتر موجودی باید «low» یا «out» باشد.");
    }
    if (const auto frequent = text("frequent")) {
        const auto flag = catalogBoolean(Json(*frequent));
        if (!flag)
            errors.add("frequent", "فیلتر پرفروش‌ها معتبر نیست.");
        // Unlike is_active=0, which asks for inactive products, frequent=0 simply leaves the
        // filter off.
        filters.frequent = flag.value_or(false);
    }
    // Normalised in the same way as stored barcodes, which the exact comparison in
    // filteredProducts needs. Input that normalises to nothing is ignored.
    if (const auto barcode = text("barcode"); barcode && !catalogBarcode(*barcode).empty())
        filters.barcode = catalogBarcode(*barcode);
    if (!errors.empty())
        return errors.reply();
    return std::nullopt;
}

// Matching products, newest first (the frequent list: most sold first).
std::vector<const CatalogProduct*> filteredProducts(const CatalogData& catalog,
                                                    const ProductFilters& filters)
{
    // Worked out once before the loop, so that filtering by a category also finds products filed
    // under its subcategories.
    std::vector<std::int64_t> categories;
    if (filters.categoryId)
        categories = categoryWithDescendants(catalog, *filters.categoryId);
    // A search text whose key comes out empty switches the text filter off, and the products are
    // not narrowed by it.
    const std::string query = filters.q ? catalogSearchKey(*filters.q) : std::string();

    std::vector<const CatalogProduct*> found;
    // The map is ordered by id and createProduct hands out rising ids, so walking it backwards
    // gives the newest products first.
    for (auto entry = catalog.products.rbegin(); entry != catalog.products.rend(); ++entry) {
        const CatalogProduct& product = entry->second;
        if (filters.categoryId &&
            (!product.categoryId || std::find(categories.begin(), categories.end(),
                                              *product.categoryId) == categories.end()))
            continue;
        if (filters.type && product.type != *filters.type)
            continue;
        if (filters.active && product.active != *filters.active)
            continue;
        // Comparing an empty optional with a text is false, so neither stock test does anything
        // when no stock filter was given.
        if (filters.stock == "out" && !product.isOutOfStock())
            continue;
        // Products that are out of stock are left out of "low", so the two filters never return
        // the same product.
        if (filters.stock == "low" && (!product.isLowStock() || product.isOutOfStock()))
            continue;
        if (filters.frequent && product.timesSold <= 0)
            continue;
        // This filter needs a whole barcode to match, whereas the `q` search below accepts any
        // part of one.
        if (filters.barcode && std::find(product.barcodes.begin(), product.barcodes.end(),
                                         *filters.barcode) == product.barcodes.end())
            continue;
        if (!query.empty()) {
            // Name and code are searched by their search keys, but barcodes as stored, so the
            // folded query must occur literally in the barcode.
            bool matches =
                catalogSearchKey(product.name).find(query) != std::string::npos ||
                (product.code && catalogSearchKey(*product.code).find(query) != std::string::npos);
            for (const std::string& barcode : product.barcodes)
                matches = matches || barcode.find(query) != std::string::npos;
            if (!matches)
                continue;
        }
        // Points into the catalog, so the result must be used before any of these products is
        // erased.
        found.push_back(&product);
    }
    // The stable sort keeps newest first among equal counts. With ids 9, 7 and 3 sold 5, 8 and 5
    // times, the result is 7, 9, 3.
    if (filters.frequent)
        std::stable_sort(found.begin(), found.end(),
                         [](const auto* a, const auto* b) { return a->timesSold > b->timesSold; });
    return found;
}

// ---- Products ----

// A write to one product or category: refused without the catalog permission, 404 with
// `notFound` when `idOf` finds no such record; otherwise `id` is the record's.
std::optional<Reply> refuseCatalogWrite(const Call& call,
                                        std::optional<std::int64_t> (*idOf)(const Call&),
                                        const char* notFound, std::int64_t& id)
{
    // Permission comes before the lookup, so a caller without it gets the same refusal whether or
    // not the record exists.
    if (auto refused = refuseWithoutCatalogManage(call))
        return refused;
    const auto found = idOf(call);
    if (!found)
        return message(404, notFound);
    id = *found;
    return std::nullopt;
}

// A returned id belongs to a product that exists at that moment, which is why the handlers
// dereference catalog.product(id) without testing it again.
std::optional<std::int64_t> productIdOf(const Call& call)
{
    const auto id = parseId(call.param(1));
    if (!id || !call.business->catalog.product(*id))
        return std::nullopt;
    return id;
}

Reply listProducts(Call& call)
{
    ProductFilters filters;
    if (auto refused = readProductFilters(call.request, filters))
        return *refused;
    const auto found = filteredProducts(call.business->catalog, filters);
    return {200,
            catalogPage(found, catalogPageRequest(call.request), [](const CatalogProduct* product) {
                return catalogProductJson(*product);
            })};
}

Reply showProduct(Call& call)
{
    const auto id = productIdOf(call);
    if (!id)
        return message(404, kProductNotFound);
    return {200, Json{{"data", catalogProductJson(*call.business->catalog.product(*id))}}};
}

Reply createProduct(Call& call)
{
    if (auto refused = refuseWithoutCatalogManage(call))
        return *refused;
    CatalogData& catalog = call.business->catalog;
    CatalogProduct product;
    ProductOpening opening;
    FieldErrors errors;
    readProductBody(call.body, catalog, product, true, opening, errors);
    if (!errors.empty())
        return errors.reply();

    // Taken only after the body was accepted, so a refused create uses up no id.
    const std::int64_t id = catalog.nextProductId++;
    product.id = id;
    CatalogProduct& stored = catalog.products[id] = std::move(product);
    // The movement must work on the stored record, because `product` has been moved from. With 10
    // units, no unit cost and a purchase price of 50000, the opening is booked as 10 at 50000;
    // with neither price the cost is 0.
    if (opening.quantity && *opening.quantity > 0)
        catalog.moveStock(stored, "opening", *opening.quantity,
                          opening.unitCost.value_or(stored.purchasePrice.value_or(0)),
                          catalogDate(call.store.now()));
    return {201, Json{{"data", catalogProductJson(stored)}}};
}

Reply updateProduct(Call& call)
{
    std::int64_t id = 0;
    if (auto refused = refuseCatalogWrite(call, productIdOf, kProductNotFound, id))
        return *refused;
    CatalogData& catalog = call.business->catalog;
    // A copy, so that a body with one wrong field leaves the stored product entirely unchanged.
    CatalogProduct product = *catalog.product(id);
    // Needed only for the call, since readProductBody fills it on a create alone.
    ProductOpening ignored;
    FieldErrors errors;
    readProductBody(call.body, catalog, product, false, ignored, errors);
    if (!errors.empty())
        return errors.reply();
    CatalogProduct& stored = *catalog.product(id);
    stored = std::move(product);
    // readProductBody lets tracking end only when the stock is within 0.0005 of zero. This removes
    // such a remainder, say 0.0003, and the old average cost, so neither reappears if tracking is
    // switched on again.
    if (!stored.trackStock) {
        stored.stockQuantity = 0;
        stored.averageCost = 0;
    }
    return {200, Json{{"data", catalogProductJson(stored)}}};
}

Reply deleteProduct(Call& call)
{
    std::int64_t id = 0;
    if (auto refused = refuseCatalogWrite(call, productIdOf, kProductNotFound, id))
        return *refused;
    CatalogData& catalog = call.business->catalog;
    // Must be asked before anything is erased, so that a refused delete keeps the movements as
    // well.
    if (catalog.isUsed(id))
        return message(422, "این کالا در فاکتورها به کار رفته و حذف "
                            "نمی‌شود؛ "
                            "می‌توانید آن را غیرفعال کنید.");
    // Its opening stock and adjustments go with it.
    std::erase_if(catalog.movements,
                  [&](const auto& movement) { return movement.productId == id; });
    // nextProductId is left alone, so createProduct does not hand this id out again.
    catalog.products.erase(id);
    return {200, Json{{"message", "کالا حذف شد."}}};
}

Reply adjustStock(Call& call)
{
    std::int64_t id = 0;
    if (auto refused = refuseCatalogWrite(call, productIdOf, kProductNotFound, id))
        return *refused;
    CatalogData& catalog = call.business->catalog;
    CatalogProduct& product = *catalog.product(id);
    FieldErrors errors;
    // Returns at once instead of collecting more errors, because the other fields have no meaning
    // for a product without tracked stock.
    if (!product.isGoods() || !product.trackStock) {
        errors.add("new_quantity", "موجودی این کالا پیگیری نمی‌شود.");
        return errors.reply();
    }

    std::optional<double> quantity;
    if (const auto found = call.body.find("new_quantity"); found != call.body.end())
        quantity = catalogJsonDecimal(*found);
    // A missing key and a value that cannot be read as a decimal get the same message. The tests
    // that follow may dereference `quantity` only because this one comes first.
    if (!quantity)
        errors.add("new_quantity", "موجودی جدید را وارد کنید.");
    else if (*quantity < 0)
        errors.add("new_quantity", "موجودی جدید نمی‌تواند منفی باشد.");
    else if (sameCatalogQuantity(*quantity, product.stockQuantity))
        errors.add("new_quantity", "موجودی جدید با موجودی فعلی برابر است.");

    std::optional<std::int64_t> unitCost;
    if (catalogKeySent(call.body, "unit_cost") && !catalogKeyNull(call.body, "unit_cost")) {
        unitCost = catalogWholeRials(call.body["unit_cost"]);
        if (!unitCost)
            errors.add("unit_cost", "بهای هر واحد باید عددی صحیح و نامنفی باشد.");
    }

    bool noteWrongType = false;
    std::optional<std::string> note = textField(call.body, "note", &noteWrongType);
    if (note)
        note = trimmed(*note);
    // A note of only spaces counts as none, so it cannot satisfy the demand for a reason below.
    if (note && note->empty())
        note.reset();
    // Stock that was never valued may be set without a reason.
    const bool firstBalance = sameCatalogQuantity(product.stockQuantity, 0) &&
                              product.stockValue() == 0 && product.averageCost == 0;
    if (noteWrongType)
        errors.add("note", "دلیل تعدیل باید متن باشد.");
    else if (note && characterCount(*note) > 255)
        errors.add("note", "دلیل تعدیل حداکثر 255 نویسه است.");
    else if (!note && !firstBalance)
        errors.add("note", "دلیل تعدیل الزامی است.");
    if (!errors.empty())
        return errors.reply();

    // The request names the new balance, while moveStock is given the difference: going from 12 to
    // 9 gives -3. `quantity` is certain to be set here, since a missing one was refused above.
    const double change = *quantity - product.stockQuantity;
    // Zero stock without value is not enough to be called an opening. A product that has earlier
    // movements and is back at zero may be set without a reason, but is still booked as an
    // adjustment.
    const bool neverMoved =
        std::none_of(catalog.movements.begin(), catalog.movements.end(),
                     [&](const auto& movement) { return movement.productId == product.id; });
    // A sent cost wins, even 0, because value_or looks at presence only. Otherwise a positive
    // average cost is used, then the purchase price, then 0: with average 0 and purchase price
    // 70000 the cost is 70000.
    const std::int64_t cost = unitCost.value_or(
        product.averageCost > 0 ? product.averageCost : product.purchasePrice.value_or(0));
    catalog.moveStock(product, firstBalance && neverMoved ? "opening" : "adjustment", change, cost,
                      catalogDate(call.store.now()), std::nullopt, note);
    return {200, Json{{"data", catalogProductJson(product)}}};
}

// A product's records (kept oldest first), newest first a page at a time.
template<typename Record, typename ToJson>
Reply productHistory(Call& call, const std::vector<Record>& records, ToJson toJson)
{
    const auto id = productIdOf(call);
    if (!id)
        return message(404, kProductNotFound);
    // Records are narrowed to the product before paging, so pages count this product's records and
    // not the whole business's history.
    std::vector<const Record*> found;
    for (auto record = records.rbegin(); record != records.rend(); ++record)
        if (record->productId == *id)
            found.push_back(&*record);
    return {200, catalogPage(found, catalogPageRequest(call.request),
                             [&](const Record* record) { return toJson(*record); })};
}

Reply listStockMovements(Call& call)
{
    return productHistory(
        call, call.business->catalog.movements,
        [](const StockMovementRecord& movement) { return stockMovementJson(movement); });
}

Reply listPurchases(Call& call)
{
    return productHistory(
        call, call.business->catalog.purchases,
        [](const ProductPurchaseRecord& purchase) { return productPurchaseJson(purchase); });
}

bool catalogTemplateAsked(const httplib::Request& request)
{
    // Values other than these two mean an ordinary export; unlike the list filters, a wrong one is
    // not refused.
    const std::string value = request.get_param_value("template");
    return value == "1" || value == "true";
}

Reply exportProducts(Call& call)
{
    const CatalogData& catalog = call.business->catalog;
    // Decided before the filters are read, so a faulty filter in the query cannot stop the
    // template from being sent.
    if (catalogTemplateAsked(call.request))
        return spreadsheetReply(productSheet(catalog, {}, true), "products-import-template.xlsx");
    ProductFilters filters;
    if (auto refused = readProductFilters(call.request, filters))
        return *refused;
    // The sheet takes every matching product, with no paging as in listProducts.
    auto found = filteredProducts(catalog, filters);
    // A sheet reads top-down in the order things were made.
    if (!filters.frequent)
        std::reverse(found.begin(), found.end());
    return spreadsheetReply(productSheet(catalog, found, false), "products-export.xlsx");
}

// ---- Categories ----

std::optional<std::int64_t> categoryIdOf(const Call& call)
{
    // Has the same form as productIdOf so that refuseCatalogWrite can take either one, and gives
    // the same guarantee that the record exists.
    const auto id = parseId(call.param(1));
    if (!id || !call.business->catalog.category(*id))
        return std::nullopt;
    return id;
}

bool siblingNamed(const CatalogData& catalog, const std::string& name,
                  std::optional<std::int64_t> parentId, std::int64_t except)
{
    // Two empty parents compare equal, so top-level categories are siblings of each other. The
    // same name under different parents is allowed.
    const std::string key = catalogSearchKey(name);
    return std::any_of(catalog.categories.begin(), catalog.categories.end(), [&](const auto& c) {
        return c.id != except && c.parentId == parentId && catalogSearchKey(c.name) == key;
    });
}

// The trimmed name of a category body; an error when it is missing, empty or too long.
std::optional<std::string> categoryName(const Json& body, FieldErrors& errors)
{
    bool wrongType = false;
    // Missing and blank names both end up as empty text and share the "required" error with names
    // of a wrong type.
    const std::string name = trimmed(textField(body, "name", &wrongType).value_or(""));
    if (wrongType || name.empty()) {
        errors.add("name", "نام دسته‌بندی الزامی است.");
        return std::nullopt;
    }
    if (characterCount(name) > 100) {
        errors.add("name", "نام دسته‌بندی حداکثر 100 نویسه است.");
        return std::nullopt;
    }
    return name;
}

Reply listCategories(Call& call)
{
    const CatalogData& catalog = call.business->catalog;
    Json list = Json::array();
    const auto counts = categoryProductCounts(catalog);
    for (const CatalogCategory& category : catalog.categories) {
        // A category without an entry in the counts is listed with 0 products.
        const auto count = counts.find(category.id);
        list.push_back(catalogCategoryJson(category, count == counts.end() ? 0 : count->second));
    }
    return {200, Json{{"data", list}}};
}

Reply showCategory(Call& call)
{
    const auto id = categoryIdOf(call);
    if (!id)
        return message(404, kCategoryNotFound);
    const CatalogData& catalog = call.business->catalog;
    return {200, Json{{"data", catalogCategoryJson(catalog, *catalog.category(*id))}}};
}

Reply createCategory(Call& call)
{
    if (auto refused = refuseWithoutCatalogManage(call))
        return *refused;
    CatalogData& catalog = call.business->catalog;
    FieldErrors errors;
    const auto name = categoryName(call.body, errors);
    std::optional<std::int64_t> parentId;
    if (catalogKeySent(call.body, "parent_id") && !catalogKeyNull(call.body, "parent_id")) {
        // The new category would sit one level below its parent, and a depth equal to
        // kCategoryLevels is already refused. With a limit of 3, a parent at depth 1 passes (1 + 1
        // = 2) and one at depth 2 does not (2 + 1 = 3).
        const Json& parent = call.body["parent_id"];
        if (!parent.is_number_integer() || !catalog.category(parent.get<std::int64_t>()))
            errors.add("parent_id", "دسته‌بندی والد پیدا نشد.");
        else if (catalog.categoryDepth(parent.get<std::int64_t>()) + 1 >= kCategoryLevels)
            errors.add("parent_id",
                       "دسته‌بندی‌ها حداکثر سه سطح دارند.");
        else
            parentId = parent.get<std::int64_t>();
    }
    // Waits until there are no other errors: after a refused parent, parentId is still empty and
    // the name would wrongly be compared with the top-level categories.
    if (name && errors.empty() && siblingNamed(catalog, *name, parentId, 0))
        errors.add("name",
                   "دسته‌بندی‌ای با همین نام در این سطح وجود "
                   "دارد.");
    if (!errors.empty())
        return errors.reply();
    // *name is set here, because categoryName adds an error whenever it returns nothing. The
    // vector may move its elements as it grows, so pointers to categories taken earlier must not
    // be used after this.
    catalog.categories.push_back({catalog.nextCategoryId++, *name, parentId});
    return {201, Json{{"data", catalogCategoryJson(catalog, catalog.categories.back())}}};
}

Reply updateCategory(Call& call)
{
    std::int64_t id = 0;
    if (auto refused = refuseCatalogWrite(call, categoryIdOf, kCategoryNotFound, id))
        return *refused;
    CatalogData& catalog = call.business->catalog;
    // Name and parent are changed on a copy, so the name check sees the final pair and a refusal
    // leaves the stored category as it was.
    CatalogCategory changed = *catalog.category(id);
    FieldErrors errors;
    if (catalogKeySent(call.body, "name")) {
        if (const auto name = categoryName(call.body, errors))
            changed.name = *name;
    }
    if (catalogKeyNull(call.body, "parent_id")) {
        changed.parentId.reset();
    } else if (catalogKeySent(call.body, "parent_id")) {
        // The whole moved branch has to fit, so the category's own height is added to its new
        // depth. With a limit of 3, a category of height 1 fits under a parent at depth 0 (0 + 1 +
        // 1 = 2) but not under one at depth 1 (1 + 1 + 1 = 3).
        const Json& parent = call.body["parent_id"];
        // Hanging a category below one of these would close a loop in the tree, and a walk towards
        // the root would never end.
        const auto below = categoryWithDescendants(catalog, id);
        if (!parent.is_number_integer() || !catalog.category(parent.get<std::int64_t>()))
            errors.add("parent_id", "دسته‌بندی والد پیدا نشد.");
        else if (std::find(below.begin(), below.end(), parent.get<std::int64_t>()) != below.end())
            errors.add("parent_id",
                       "دسته‌بندی را نمی‌توان زیر خودش یا "
                       "زیرشاخه‌هایش "
                       "برد.");
        else if (catalog.categoryDepth(parent.get<std::int64_t>()) + 1 +
                     categoryHeight(catalog, id) >=
                 kCategoryLevels)
            errors.add("parent_id",
                       "دسته‌بندی‌ها حداکثر سه سطح دارند.");
        else
            changed.parentId = parent.get<std::int64_t>();
    }
    // Checked for a rename and for a move alike, since either can cause a clash. The category's
    // own id is excluded, so an update that changes nothing passes.
    if (errors.empty() && siblingNamed(catalog, changed.name, changed.parentId, changed.id))
        errors.add("name",
                   "دسته‌بندی‌ای با همین نام در این سطح وجود "
                   "دارد.");
    if (!errors.empty())
        return errors.reply();
    // The search cannot miss, because refuseCatalogWrite found the id and nothing has been removed
    // since.
    auto stored = std::find_if(catalog.categories.begin(), catalog.categories.end(),
                               [&](const auto& c) { return c.id == id; });
    *stored = changed;
    return {200, Json{{"data", catalogCategoryJson(catalog, *stored)}}};
}

Reply deleteCategory(Call& call)
{
    std::int64_t id = 0;
    if (auto refused = refuseCatalogWrite(call, categoryIdOf, kCategoryNotFound, id))
        return *refused;
    CatalogData& catalog = call.business->catalog;
    // Subcategories block the delete, as they would otherwise point to a parent that no longer
    // exists.
    if (std::any_of(catalog.categories.begin(), catalog.categories.end(),
                    [&](const auto& c) { return c.parentId == id; }))
        return message(422, "این دسته‌بندی زیردسته دارد؛ ابتدا "
                            "زیردسته‌هایش "
                            "را "
                            "حذف یا جابه‌جا کنید.");
    // Products do not block the delete. They stay in the catalog without a category, so none keeps
    // the id of the erased one.
    for (auto& [productId, product] : catalog.products)
        if (product.categoryId == id)
            product.categoryId.reset();
    std::erase_if(catalog.categories, [&](const auto& c) { return c.id == id; });
    return {200, Json{{"message", "دسته‌بندی حذف شد."}}};
}

Reply exportCategories(Call& call)
{
    // Read once, so that the sheet's content and its file name always agree.
    const bool isTemplate = catalogTemplateAsked(call.request);
    return spreadsheetReply(categorySheet(call.business->catalog, isTemplate),
                            isTemplate ? "product-categories-import-template.xlsx"
                                       : "product-categories-export.xlsx");
}

} // namespace

void addGeneralCatalogRoutes(Routes& routes)
{
    // Fixed paths before the id patterns, though the patterns take digits only.
    routes.get(R"(/api/products/export)", Access::business, exportProducts);
    addCatalogInsightsRoutes(routes);
    // Gives back the path of a single product, which the stock and purchase routes below extend.
    // updateProduct fills both update places, so in either one the keys left out keep their
    // values.
    const std::string product = addRecordRoutes(
        routes, "/api/products",
        {listProducts, createProduct, showProduct, updateProduct, updateProduct, deleteProduct});
    routes.post(product + "/stock-adjustments", Access::business, idempotent(adjustStock));
    routes.get(product + "/stock-movements", Access::business, listStockMovements);
    routes.get(product + "/purchases", Access::business, listPurchases);

    routes.get(R"(/api/product-categories/export)", Access::business, exportCategories);
    addRecordRoutes(routes, "/api/product-categories",
                    {listCategories, createCategory, showCategory, updateCategory, updateCategory,
                     deleteCategory});

    addCatalogImportRoutes(routes);
}

} // namespace orvane::standin

/*
 * Pins down how catalog answers are read into products, stock movements, purchases and their
 * pages, and how these values compare, hash and turn into text. Most tests take a valid sample,
 * change one key or one field and check the outcome, so that a failure points at that single
 * change. Reading is all or nothing: a required key that is missing, or a value of a kind the
 * field does not take, throws MalformedAnswer, while optional keys fall back to a default or stay
 * empty. The samples are built anew at each call, so no test sees the changes of another.
 */
#include "api/json_read.h"
#include "catalog/models/product.h"
#include "catalog/models/product_purchase.h"
#include "catalog/models/stock_movement.h"
#include "catalog/product_list_state.h"
#include "catalog/stock_text.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <functional>
#include <set>
#include <stdexcept>

namespace orvane {
namespace {

// A complete product in which stock_quantity is a number and min_stock a text, as quantities may
// come in either form. The figures agree with each other: 12.5 in stock at an average cost of
// 1190000 make the stock value 14875000.
Json sampleProductJson()
{
    return Json::parse(R"({
        "id": 42, "type": "goods", "code": "A-1", "name": "چای", "category_id": 7,
        "unit": "بسته", "sale_price": 1500000, "purchase_price": 1200000,
        "is_tax_exempt": false, "mudian_item_id": "2710000000001", "is_active": true,
        "description": "دمی", "track_stock": true, "stock_quantity": 12.5, "min_stock": "3",
        "avg_cost": 1190000, "stock_value": 14875000, "is_low_stock": false,
        "barcodes": ["6260000000017", "6260000000024"]
    })");
}

Product sampleProduct()
{
    return Product::fromJson(sampleProductJson());
}

TEST(ProductJson, ReadsEveryField)
{
    const Product product = sampleProduct();
    EXPECT_EQ(product.id, 42);
    EXPECT_EQ(product.type, ProductType::goods);
    EXPECT_EQ(product.code, QStringLiteral("A-1"));
    EXPECT_EQ(product.name, QStringLiteral("چای"));
    EXPECT_EQ(product.categoryId, 7);
    EXPECT_EQ(product.unit, QStringLiteral("بسته"));
    EXPECT_EQ(product.salePrice, 1500000);
    EXPECT_EQ(product.purchasePrice, 1200000);
    EXPECT_FALSE(product.isTaxExempt);
    EXPECT_EQ(product.mudianItemId, QStringLiteral("2710000000001"));
    EXPECT_TRUE(product.isActive);
    EXPECT_EQ(product.description, QStringLiteral("دمی"));
    EXPECT_TRUE(product.trackStock);
    // Exact comparison is fine here, since 12.5 and 3.0 have exact binary forms.
    EXPECT_EQ(product.stockQuantity, 12.5);
    EXPECT_EQ(product.minStock, 3.0);
    EXPECT_EQ(product.avgCost, 1190000);
    EXPECT_EQ(product.stockValue, 14875000);
    EXPECT_FALSE(product.isLowStock);
    EXPECT_EQ(product.barcodes, (QStringList{"6260000000017", "6260000000024"}));
}

// One key changed (or removed, for a null `value` with `erase`) in the sample.
struct ProductJsonChange
{
    const char* name;
    const char* key;
    // Ignored when erase is set; the cases then pass null as a filler.
    Json value;
    bool erase = false;
};

// Writing null and removing the key are two different inputs: the first leaves the key in place
// with a JSON null. Both are needed, as a reader could accept one and stumble over the other.
Json changedProductJson(const ProductJsonChange& change)
{
    Json json = sampleProductJson();
    if (change.erase)
        json.erase(change.key);
    else
        json[change.key] = change.value;
    return json;
}

TEST(ProductJson, OptionalKeysTakeTheirDefaults)
{
    // Absent flags read as false, absent barcodes as an empty list, and other optional fields stay
    // without a value. The unit is a required key but may be blank. A price may be written as a
    // float as long as it is whole, and 10^15 is still accepted.
    const struct
    {
        ProductJsonChange change;
        // Fixes the argument type for the generic lambdas below, whose auto then stands for a
        // constant Product.
        std::function<bool(const Product&)> holds;
    } cases[] = {
        {{"no track_stock", "track_stock", nullptr, true}, [](auto& p) { return !p.trackStock; }},
        {{"null track_stock", "track_stock", nullptr}, [](auto& p) { return !p.trackStock; }},
        {{"no is_low_stock", "is_low_stock", nullptr, true}, [](auto& p) { return !p.isLowStock; }},
        {{"low stock", "is_low_stock", true}, [](auto& p) { return p.isLowStock; }},
        {{"no barcodes", "barcodes", nullptr, true}, [](auto& p) { return p.barcodes.isEmpty(); }},
        {{"null barcodes", "barcodes", nullptr}, [](auto& p) { return p.barcodes.isEmpty(); }},
        {{"no code", "code", nullptr, true}, [](auto& p) { return !p.code; }},
        {{"null category", "category_id", nullptr}, [](auto& p) { return !p.categoryId; }},
        {{"no purchase price", "purchase_price", nullptr, true},
         [](auto& p) { return !p.purchasePrice; }},
        {{"null description", "description", nullptr}, [](auto& p) { return !p.description; }},
        {{"no average cost", "avg_cost", nullptr, true}, [](auto& p) { return !p.avgCost; }},
        {{"empty unit", "unit", ""}, [](auto& p) { return p.unit.isEmpty(); }},
        {{"a whole price written as a float", "sale_price", 1500.0},
         [](auto& p) { return p.salePrice == 1500; }},
        {{"the largest price any business holds", "sale_price", 1'000'000'000'000'000},
         [](auto& p) { return p.salePrice == 1'000'000'000'000'000; }},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(c.holds(Product::fromJson(changedProductJson(c.change)))) << c.change.name;
}

TEST(ProductJson, QuantitiesReadFromNumbersAndNumericTexts)
{
    // Texts are trimmed and read as numbers. Null, a boolean or an object gives no quantity
    // instead of an error, unlike a text that is no number, which fails the read in
    // UnreadableValuesFailTheWholeRead.
    const struct
    {
        const char* name;
        Json value;
        std::optional<double> expected;
    } cases[] = {
        {"number", 12.5, 12.5},
        {"text", "12.5", 12.5},
        {"text with blanks", " 12.5 ", 12.5},
        {"whole number", 3, 3.0},
        {"negative text", "-2.25", -2.25},
        {"null", nullptr, std::nullopt},
        {"boolean", true, std::nullopt},
        {"object", Json::object(), std::nullopt},
    };
    for (const auto& c : cases) {
        // The same value goes through stock_quantity and min_stock, so both fields have to follow
        // one rule.
        EXPECT_EQ(Product::fromJson(changedProductJson({c.name, "stock_quantity", c.value}))
                      .stockQuantity,
                  c.expected)
            << c.name;
        EXPECT_EQ(Product::fromJson(changedProductJson({c.name, "min_stock", c.value})).minStock,
                  c.expected)
            << c.name;
    }
    // A removed key ends like a null one: no quantity.
    EXPECT_FALSE(
        Product::fromJson(changedProductJson({"", "stock_quantity", nullptr, true})).stockQuantity);
}

TEST(ProductJson, TypesOutsideTheListReadAsUnknown)
{
    // The match is exact, including case, so GOODS is not goods. A type this client does not know
    // still gives a readable product, whereas a missing type or one that is not a text fails the
    // read.
    const struct
    {
        const char* wire;
        ProductType type;
    } cases[] = {
        {"goods", ProductType::goods},     {"service", ProductType::service},
        {"unknown", ProductType::unknown}, {"GOODS", ProductType::unknown},
        {"", ProductType::unknown},        {"bundle", ProductType::unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Product::fromJson(changedProductJson({c.wire, "type", c.wire})).type, c.type)
            << c.wire;
    // The wire text is what goes to the server; the debug name carries the enum's name in front
    // and is a different text.
    EXPECT_EQ(toWire(ProductType::service), QStringLiteral("service"));
    EXPECT_EQ(debugName(ProductType::goods), QStringLiteral("ProductType.goods"));
    EXPECT_EQ(toWire(ProductStockFilter::low), QStringLiteral("low"));
    EXPECT_EQ(toWire(ProductStockFilter::out), QStringLiteral("out"));
}

TEST(ProductJson, UnreadableValuesFailTheWholeRead)
{
    // Some cases sit right at a border. 18446744073709551615 is 2^64 - 1, too large for a signed
    // 64-bit id, and 9007199254740993 is 2^53 + 1, which a double cannot hold exactly. "12,5" must
    // not be read as 12 up to the comma, "nan" must not pass as a number, and an empty minimum is
    // an error although a null one is allowed.
    const ProductJsonChange cases[] = {
        {"no id", "id", nullptr, true},
        {"id as text", "id", "42"},
        {"id with a fraction", "id", 4.5},
        {"id beyond 64 bits", "id", 18446744073709551615ULL},
        {"no type", "type", nullptr, true},
        {"type not a text", "type", 1},
        {"no name", "name", nullptr, true},
        {"null name", "name", nullptr},
        {"no unit", "unit", nullptr, true},
        {"no sale price", "sale_price", nullptr, true},
        {"sale price as text", "sale_price", "1500"},
        {"sale price beyond what any business holds", "sale_price", 9007199254740993},
        {"no tax exemption", "is_tax_exempt", nullptr, true},
        {"tax exemption as text", "is_tax_exempt", "true"},
        {"no active flag", "is_active", nullptr, true},
        {"code as a number", "code", 12},
        {"category as text", "category_id", "7"},
        {"stock as a word", "stock_quantity", "twelve"},
        {"stock with a comma", "stock_quantity", "12,5"},
        {"stock not finite", "stock_quantity", "nan"},
        {"minimum as an empty text", "min_stock", ""},
        {"track stock as text", "track_stock", "yes"},
        {"barcode not a text", "barcodes", Json::array({"1", 2})},
        {"barcodes not a list", "barcodes", "6260000000017"},
    };
    for (const auto& c : cases)
        EXPECT_THROW(Product::fromJson(changedProductJson(c)), MalformedAnswer) << c.name;
    // The outermost value has to be an object as well.
    EXPECT_THROW(Product::fromJson(Json::array()), MalformedAnswer);
}

// Each change gives a product that differs in exactly one field.
const std::vector<std::pair<const char*, std::function<void(Product&)>>>& singleFieldChanges()
{
    // Built once and handed out by reference. An entry has to differ from the sample to prove
    // anything, as 12.25 does from 12.5, and a new field of Product needs an entry here or its
    // part in equality and hash goes untested.
    static const std::vector<std::pair<const char*, std::function<void(Product&)>>> changes{
        {"id", [](Product& p) { p.id = 43; }},
        {"type", [](Product& p) { p.type = ProductType::service; }},
        {"code", [](Product& p) { p.code.reset(); }},
        {"name", [](Product& p) { p.name = QStringLiteral("قهوه"); }},
        {"category", [](Product& p) { p.categoryId = 8; }},
        {"unit", [](Product& p) { p.unit = QStringLiteral("عدد"); }},
        {"sale price", [](Product& p) { p.salePrice += 1; }},
        {"purchase price", [](Product& p) { p.purchasePrice.reset(); }},
        {"tax exempt", [](Product& p) { p.isTaxExempt = true; }},
        {"tax-system id", [](Product& p) { p.mudianItemId = QStringLiteral("x"); }},
        {"active", [](Product& p) { p.isActive = false; }},
        {"description", [](Product& p) { p.description = QString(); }},
        {"track stock", [](Product& p) { p.trackStock = false; }},
        {"stock quantity", [](Product& p) { p.stockQuantity = 12.25; }},
        {"minimum stock", [](Product& p) { p.minStock.reset(); }},
        {"average cost", [](Product& p) { p.avgCost = 1; }},
        {"stock value", [](Product& p) { p.stockValue.reset(); }},
        {"low stock", [](Product& p) { p.isLowStock = true; }},
        {"barcode order",
         [](Product& p) {
             // The same two barcodes the other way round: their order counts.
             p.barcodes = QStringList{p.barcodes[1], p.barcodes[0]};
         }},
        {"one barcode fewer", [](Product& p) { p.barcodes.removeLast(); }},
    };
    return changes;
}

TEST(ProductEquality, EveryFieldTakesPartInEqualityAndHash)
{
    const Product base = sampleProduct();
    for (const auto& [name, change] : singleFieldChanges()) {
        Product other = base;
        change(other);
        EXPECT_NE(base, other) << name;
        // Hashes of unequal values may collide in general; for these fixed samples they are
        // expected to differ, which exposes a field left out of qHash.
        EXPECT_NE(qHash(base), qHash(other)) << name;
    }
    // An unknown purchase price is not a price of zero, and the hash has to keep the two apart as
    // well.
    Product absent = base;
    Product zero = base;
    absent.purchasePrice.reset();
    zero.purchasePrice = 0;
    EXPECT_NE(absent, zero);
    EXPECT_NE(qHash(absent), qHash(zero));
}

TEST(ProductEquality, EqualValuesHashAlike)
{
    // How a number was written leaves no trace in the product: "12.50" equals 12.5, 3 equals "3",
    // and 1500000.0 equals 1500000.
    const Product base = sampleProduct();
    const struct
    {
        // Used in the failure messages, so the name inside the change itself can stay empty.
        const char* name;
        ProductJsonChange change;
    } cases[] = {
        {"quantity as text", {"", "stock_quantity", "12.50"}},
        {"minimum as number", {"", "min_stock", 3}},
        {"price as whole float", {"", "sale_price", 1500000.0}},
    };
    for (const auto& c : cases) {
        const Product other = Product::fromJson(changedProductJson(c.change));
        EXPECT_EQ(base, other) << c.name;
        EXPECT_EQ(qHash(base), qHash(other)) << c.name;
        // Standard containers use std::hash and Qt's use qHash; equal products must agree in both.
        EXPECT_EQ(std::hash<Product>{}(base), std::hash<Product>{}(other)) << c.name;
    }
    // 0.0 and -0.0 compare equal although their bits differ. A hash over the raw bits would tell
    // them apart and break the rule that equal values hash alike.
    Product zero = base;
    Product negativeZero = base;
    zero.stockQuantity = 0.0;
    negativeZero.stockQuantity = -0.0;
    EXPECT_EQ(zero, negativeZero);
    EXPECT_EQ(qHash(zero), qHash(negativeZero));
}

TEST(ProductListStateEquality, LoadedStatesCompareItemsInOrderAndBothFlags)
{
    Product first = sampleProduct();
    Product second = first;
    // The id is the sole difference between the two, so the case with the other order can fail on
    // nothing but the order of the items.
    second.id = 2;
    // The flags are hasMore and then loadMoreFailed, as the cases below name them.
    const ProductListState loaded = ProductListLoaded{{first, second}, true, false};
    const struct
    {
        const char* name;
        ProductListState other;
        bool equal;
    } cases[] = {
        {"same", ProductListLoaded{{first, second}, true, false}, true},
        {"other order", ProductListLoaded{{second, first}, true, false}, false},
        {"has-more differs", ProductListLoaded{{first, second}, false, false}, false},
        {"load-more-failed differs", ProductListLoaded{{first, second}, true, true}, false},
        {"loading", ProductListLoading{}, false},
        {"error", ProductListError{QStringLiteral("x")}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(loaded == c.other, c.equal) << c.name;
    // Two errors are equal when their messages are, though they are separate objects.
    EXPECT_EQ(ProductListState(ProductListError{QStringLiteral("x")}),
              ProductListState(ProductListError{QStringLiteral("x")}));
    EXPECT_NE(ProductListState(ProductListError{QStringLiteral("x")}),
              ProductListState(ProductListError{QStringLiteral("y")}));
}

// The quantity is a negative text and the quantity after it a plain number. The value is positive
// all the same: 2.5 at 1200 make 3000.
Json sampleMovementJson()
{
    return Json::parse(R"({"id": 9, "type": "sale_reversal", "quantity": "-2.5",
        "quantity_after": 10, "unit_cost": 1200, "value": 3000, "date": "2024-03-20",
        "invoice_id": 77, "note": "ویرایش"})");
}

TEST(StockMovementJson, ReadsFieldsAndEveryTypeByItsWireValue)
{
    const StockMovement movement = StockMovement::fromJson(sampleMovementJson());
    // Compares the whole movement at once. The order is id, type, quantity, quantity after, unit
    // cost, value, date, invoice id and note; the date stays the text that was sent.
    EXPECT_EQ(movement,
              (StockMovement{9, StockMovementType::saleReversal, -2.5, 10.0, 1200, 3000,
                             QStringLiteral("2024-03-20"), 77, QStringLiteral("ویرایش")}));

    // The wire uses underscores, so the enum's own spelling saleReversal is not recognised and
    // reads as unknown, like the unlisted transfer.
    const struct
    {
        const char* wire;
        StockMovementType type;
    } cases[] = {
        {"opening", StockMovementType::opening},
        {"adjustment", StockMovementType::adjustment},
        {"sale", StockMovementType::sale},
        {"sale_reversal", StockMovementType::saleReversal},
        {"purchase", StockMovementType::purchase},
        {"purchase_reversal", StockMovementType::purchaseReversal},
        {"purchase_return", StockMovementType::purchaseReturn},
        {"purchase_return_reversal", StockMovementType::purchaseReturnReversal},
        {"sales_return", StockMovementType::salesReturn},
        {"sales_return_reversal", StockMovementType::salesReturnReversal},
        {"unknown", StockMovementType::unknown},
        {"transfer", StockMovementType::unknown},
        {"saleReversal", StockMovementType::unknown},
    };
    for (const auto& c : cases) {
        Json json = sampleMovementJson();
        json["type"] = c.wire;
        const StockMovementType type = StockMovement::fromJson(json).type;
        EXPECT_EQ(type, c.type) << c.wire;
        // Known types must give back the very text they were read from. Unknown cannot, since
        // several texts end there.
        if (type != StockMovementType::unknown) {
            EXPECT_EQ(toWire(type), QString::fromLatin1(c.wire));
        }
    }
    EXPECT_EQ(debugName(StockMovementType::purchaseReturnReversal),
              QStringLiteral("StockMovementType.purchaseReturnReversal"));
}

TEST(StockMovementJson, OptionalKeysAndUnreadableValues)
{
    // One optional key is removed and the other set to null; both must read as absent.
    Json bare = sampleMovementJson();
    bare.erase("invoice_id");
    bare["note"] = nullptr;
    const StockMovement movement = StockMovement::fromJson(bare);
    EXPECT_FALSE(movement.invoiceId);
    EXPECT_FALSE(movement.note);

    // A movement has to have its quantity: null or a boolean fails here, while the stock of a
    // product would just stay empty. Amounts of money are stricter than quantities, so "1200" is
    // refused as a unit cost although quantities may be texts.
    const struct
    {
        const char* name;
        const char* key;
        Json value;
        bool erase;
    } failures[] = {
        {"no quantity", "quantity", nullptr, true},
        {"null quantity", "quantity", nullptr, false},
        {"quantity as a word", "quantity", "many", false},
        {"quantity after as boolean", "quantity_after", true, false},
        {"unit cost as text", "unit_cost", "1200", false},
        {"no value", "value", nullptr, true},
        {"date as a number", "date", 20240320, false},
        {"type missing", "type", nullptr, true},
        {"invoice id as text", "invoice_id", "77", false},
    };
    for (const auto& c : failures) {
        Json json = sampleMovementJson();
        if (c.erase)
            json.erase(c.key);
        else
            json[c.key] = c.value;
        EXPECT_THROW(StockMovement::fromJson(json), MalformedAnswer) << c.name;
    }
}

TEST(StockMovementEquality, NineFieldsDecideAndHashAlong)
{
    const StockMovement base = StockMovement::fromJson(sampleMovementJson());
    // One change for each field, in the order of the fields, so the index in a failure message
    // leads to the field. The quantity changes nothing but its sign, from -2.5 to 2.5.
    const std::function<void(StockMovement&)> changes[] = {
        [](StockMovement& m) { m.id = 10; },
        [](StockMovement& m) { m.type = StockMovementType::sale; },
        [](StockMovement& m) { m.quantity = 2.5; },
        [](StockMovement& m) { m.quantityAfter = 11; },
        [](StockMovement& m) { m.unitCost = 0; },
        [](StockMovement& m) { m.value = 0; },
        [](StockMovement& m) { m.date = QStringLiteral("2024-03-21"); },
        [](StockMovement& m) { m.invoiceId.reset(); },
        [](StockMovement& m) { m.note.reset(); },
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        StockMovement other = base;
        changes[i](other);
        EXPECT_NE(base, other) << "field " << i;
        EXPECT_NE(qHash(base), qHash(other)) << "field " << i;
    }
    // The sample has this quantity as the text "-2.5"; the number has to give an equal movement
    // with the same hash.
    Json asNumber = sampleMovementJson();
    asNumber["quantity"] = -2.5;
    EXPECT_EQ(StockMovement::fromJson(asNumber), base);
    EXPECT_EQ(std::hash<StockMovement>{}(StockMovement::fromJson(asNumber)),
              std::hash<StockMovement>{}(base));
}

Json samplePurchaseJson()
{
    // The figures fit together: 4 at 250000 make the net total of 1000000.
    return Json::parse(R"({"invoice_id": 5, "number": "P-12", "date": "2024-03-20T10:30:00Z",
        "party": {"id": 3, "name": "پخش البرز"}, "quantity": "4", "unit_price": 250000,
        "landed_unit_cost": 262000, "net_total": 1000000})");
}

TEST(ProductPurchaseJson, ReadsTheLineAndTheSupplierName)
{
    const ProductPurchase purchase = ProductPurchase::fromJson(samplePurchaseJson());
    EXPECT_EQ(purchase.invoiceId, 5);
    EXPECT_EQ(purchase.number, QStringLiteral("P-12"));
    // The trailing Z makes this a moment in UTC, so the expected value names that zone explicitly.
    EXPECT_EQ(purchase.date, QDateTime(QDate(2024, 3, 20), QTime(10, 30), QTimeZone::utc()));
    EXPECT_EQ(purchase.supplierName, QStringLiteral("پخش البرز"));
    EXPECT_EQ(purchase.quantity, 4.0);
    EXPECT_EQ(purchase.unitPrice, 250000);
    EXPECT_EQ(purchase.landedUnitCost, 262000);

    Json bare = samplePurchaseJson();
    bare.erase("number");
    bare["landed_unit_cost"] = nullptr;
    bare["date"] = "2024-03-20";
    const ProductPurchase plain = ProductPurchase::fromJson(bare);
    EXPECT_FALSE(plain.number);
    EXPECT_FALSE(plain.landedUnitCost);
    // A date without a time reads as midnight in local time, not in UTC: this QDateTime
    // constructor takes the local zone when none is given.
    EXPECT_EQ(plain.date, QDateTime(QDate(2024, 3, 20), QTime(0, 0)));
}

TEST(ProductPurchaseJson, UnreadableValuesFailTheWholeRead)
{
    // Changes are functions here, as some of them reach into the nested party object. The party's
    // id and the net total are required too, although ReadsTheLineAndTheSupplierName does not look
    // at them.
    const struct
    {
        const char* name;
        std::function<void(Json&)> change;
    } cases[] = {
        {"no party", [](Json& j) { j.erase("party"); }},
        {"party not an object", [](Json& j) { j["party"] = "پخش"; }},
        {"party id as text", [](Json& j) { j["party"]["id"] = "3"; }},
        {"party without id", [](Json& j) { j["party"].erase("id"); }},
        {"party without name", [](Json& j) { j["party"].erase("name"); }},
        {"no net total", [](Json& j) { j.erase("net_total"); }},
        {"date not ISO", [](Json& j) { j["date"] = "yesterday"; }},
        {"date missing", [](Json& j) { j.erase("date"); }},
        {"quantity as a word", [](Json& j) { j["quantity"] = "four"; }},
        {"unit price missing", [](Json& j) { j.erase("unit_price"); }},
    };
    for (const auto& c : cases) {
        Json json = samplePurchaseJson();
        c.change(json);
        EXPECT_THROW(ProductPurchase::fromJson(json), MalformedAnswer) << c.name;
    }
}

// A page number past the last, such as 4 of 3, also means that nothing more is to come, which a
// test for mere inequality would get wrong.
TEST(CatalogPages, HasMoreWhileTheCurrentPageIsBelowTheLast)
{
    const struct
    {
        int current, last;
        bool hasMore;
    } cases[] = {{1, 3, true}, {2, 3, true}, {3, 3, false}, {4, 3, false}, {1, 1, false}};
    for (const auto& c : cases) {
        // The same body serves all three kinds of page; just the records are exchanged, so the
        // three have to agree on how they read the meta part.
        Json body{{"data", Json::array({sampleProductJson(), sampleProductJson()})},
                  {"meta", {{"current_page", c.current}, {"last_page", c.last}}}};
        const ProductPage page = ProductPage::fromJson(body);
        EXPECT_EQ(page.hasMore, c.hasMore) << c.current << "/" << c.last;
        EXPECT_EQ(page.data.size(), 2u);
        body["data"] = Json::array({sampleMovementJson()});
        EXPECT_EQ(StockMovementPage::fromJson(body).hasMore, c.hasMore);
        body["data"] = Json::array({samplePurchaseJson()});
        EXPECT_EQ(ProductPurchasePage::fromJson(body).hasMore, c.hasMore);
    }
}

TEST(CatalogPages, EnvelopesOfTheWrongShapeFail)
{
    // All of these are valid JSON, so the failure comes from reading the page, not from parsing.
    // One incomplete record is enough to refuse the whole page, as with {"id": 1}, and page
    // numbers have to be numbers, not texts.
    const char* cases[] = {
        R"({"data": []})",
        R"({"data": [], "meta": {"current_page": 1}})",
        R"({"data": [], "meta": {"current_page": "1", "last_page": 2}})",
        R"({"data": {}, "meta": {"current_page": 1, "last_page": 2}})",
        R"({"meta": {"current_page": 1, "last_page": 2}})",
        R"({"data": [{"id": 1}], "meta": {"current_page": 1, "last_page": 2}})",
        R"([])",
    };
    for (const char* json : cases)
        EXPECT_THROW(ProductPage::fromJson(Json::parse(json)), MalformedAnswer) << json;
}

TEST(StockTexts, QuantityThenUnit)
{
    // At most four decimals are written, so 0.12345 becomes 0.1235, and whole numbers get no
    // decimal point. 1000000 must not turn into an exponent, as a format with six significant
    // digits would make it.
    const struct
    {
        const char* unit;
        double quantity;
        const char* text;
    } cases[] = {
        {"کیلو", 2.5, "2.5 کیلو"},         {"عدد", 3, "3 عدد"},
        {"متر", 0.12345, "0.1235 متر"},    {"عدد", -2, "-2 عدد"},
        {"لیتر", 1000000, "1000000 لیتر"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stockText(QString::fromUtf8(c.unit), c.quantity), QString::fromUtf8(c.text))
            << c.text;
}

// A stock near the top of the double range, as an answer may hold it, is written out, not "inf".
TEST(StockTexts, AHugeStockFromTheAnswerKeepsItsDigits)
{
    // Rounding to four decimals by multiplying with 10000 would give 1e309, beyond the largest
    // double of about 1.8e308, and so infinity. The expected text is a 1 with 305 zeros, not the
    // exact binary value of the number.
    const Product product =
        Product::fromJson(changedProductJson({"huge stock", "stock_quantity", "1e305"}));
    // ASSERT, because the quantity is dereferenced below.
    ASSERT_TRUE(product.stockQuantity);
    EXPECT_EQ(stockText(QStringLiteral("عدد"), *product.stockQuantity),
              QStringLiteral("1") + QString(305, u'0') + QStringLiteral(" عدد"));
}

TEST(StockTexts, EveryMovementTypeHasItsOwnLabel)
{
    std::set<QString> labels;
    // Relies on the enum counting up from 0 without gaps and on unknown being its last value; a
    // type added after it would not be visited. The set drops duplicates, so two types with one
    // label make it smaller than the number of types.
    for (int i = 0; i <= int(StockMovementType::unknown); ++i)
        labels.insert(stockMovementTypeLabel(StockMovementType(i)));
    EXPECT_EQ(labels.size(), std::size_t(StockMovementType::unknown) + 1);
    EXPECT_EQ(stockMovementTypeLabel(StockMovementType::unknown), QStringLiteral("نامشخص"));
    EXPECT_EQ(stockMovementTypeLabel(StockMovementType::opening),
              QStringLiteral("موجودی اول دوره"));
}

} // namespace
} // namespace orvane

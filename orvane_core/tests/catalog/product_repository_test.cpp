/*
 * Checks the product repository against a test server: the request each operation sends, what it
 * makes of the answer, and how failures surface. Tests queue an answer or set a handler, run the
 * coroutine to its end with syncAwait, then compare the result and the request the server
 * recorded. Queued answers are matched to calls by order, so an enqueue has to precede the call it
 * serves. The request body tests work without a server and compare JSON as text, so key order and
 * number format count there.
 */
#include "api/json_read.h"
#include "catalog/barcode.h"
#include "catalog/catalog_exception.h"
#include "catalog/product_repository.h"
#include "catalog/product_test_support.h"

#include <functional>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::status;
using testing::syncAwait;
using testing::TestResponse;

// Expected when an error answer carries no message that is a text. The comparison is exact, so the
// zero-width non-joiners inside these strings count too.
const QString kGenericText = QStringLiteral(
    "خطای غیرمنتظره‌ای رخ داد. لطفاً دوباره تلاش کنید.");
// Expected when no answer arrives at all, as opposed to an error answer without a usable message.
const QString kConnectionText = QStringLiteral(
    "اتصال به سرور برقرار نشد. اینترنت را بررسی کنید و دوباره تلاش کنید؛ اطلاعاتی که "
    "وارد کرده‌اید سر جایش می‌ماند.");

class ProductRepositoryTest : public testing::ProductClientFixture
{
protected:
    // Runs a call that is expected to fail and returns the message of its CatalogException,
    // whatever the call's result type. Other exception types are not caught here, so a
    // MalformedAnswer escapes and fails the test instead of passing as a catalog error.
    template<typename T> QString catalogFailureOf(QCoro::Task<T> task)
    {
        try {
            syncAwait(std::move(task));
        } catch (const CatalogException& error) {
            return error.message();
        }
        // Reached when the call succeeded. The failure is recorded here because the empty string
        // returned below says nothing about the cause.
        ADD_FAILURE() << "no CatalogException";
        return {};
    }
};

TEST_F(ProductRepositoryTest, ListQueriesGoOutInTheServersOrderFullyEncoded)
{
    // Each row changes a default query and gives the exact raw query expected. Parameters keep a
    // fixed order with page last, and page=1 goes out even when nothing was set.
    const struct
    {
        const char* name;
        std::function<void(ProductListQuery&)> set;
        const char* rawQuery;
    } cases[] = {
        {"nothing given", [](ProductListQuery&) {}, "page=1"},
        {"frequent off sends nothing",
         [](ProductListQuery& q) {
             // A false frequent is the same as leaving it out, whereas a false isActive in the
             // next row is sent as is_active=false.
             q.frequent = false;
             q.page = 2;
         },
         "page=2"},
        {"every filter",
         [](ProductListQuery& q) {
             // Covers the characters that would change the meaning of a query: the plus becomes
             // %2B, the space %20 and the ampersand %26.
             q.q = QStringLiteral("a+b c&d");
             q.categoryId = 7;
             q.type = ProductType::service;
             q.isActive = false;
             q.stock = ProductStockFilter::low;
             q.frequent = true;
             // The list filter sends Persian digits as they are, percent-encoded as UTF-8
             // (%DB%B1%DB%B2). Turning them into ASCII digits happens in lookupBarcode, not here.
             q.barcode = QStringLiteral("۱۲");
             q.page = 3;
         },
         "q=a%2Bb%20c%26d&category_id=7&type=service&is_active=false&stock=low&frequent=1&"
         "barcode=%DB%B1%DB%B2&page=3"},
        {"out of stock, active",
         [](ProductListQuery& q) {
             q.isActive = true;
             q.stock = ProductStockFilter::out;
         },
         "is_active=true&stock=out&page=1"},
        {"an empty search is still sent", [](ProductListQuery& q) { q.q = QString(); },
         "q=&page=1"},
    };
    for (const auto& c : cases) {
        ProductListQuery query;
        c.set(query);
        // No answer is queued, so the fixture's default one serves each row; it holds two
        // products, which the size check below relies on.
        const ProductPage page = syncAwait(repository().listProducts(query));
        EXPECT_EQ(page.data.size(), 2u) << c.name;
        const auto requests = server.requests();
        // Stops the test before back() is called on an empty list.
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back().path, "/api/products") << c.name;
        EXPECT_EQ(requests.back().rawQuery, c.rawQuery) << c.name;
    }
}

TEST_F(ProductRepositoryTest, EachOperationUsesItsMethodPathAndBody)
{
    // One handler serves the whole sequence. DELETE is tested first because its path also matches
    // the product answer at the end, and the two suffix checks must precede that fallback for the
    // same reason.
    server.setHandler([](const testing::TestRequest& request) {
        if (request.method == "DELETE")
            return TestResponse(204, "");
        if (request.path.ends_with("/stock-movements"))
            return TestResponse(200, R"({"data":[{"id":1,"type":"sale","quantity":-1,)"
                                     R"("quantity_after":4,"unit_cost":10,"value":10,)"
                                     R"("date":"2024-03-20"}],)"
                                     R"("meta":{"current_page":2,"last_page":2}})");
        if (request.path.ends_with("/purchases"))
            return TestResponse(200, R"({"data":[],"meta":{"current_page":1,"last_page":2}})");
        return TestResponse(200, testing::productAnswerText(5, "چای"));
    });

    // Only name and price are set, yet the expected body also has type goods and is_tax_exempt
    // false: those two are sent with their defaults, while unset optional fields are left out.
    ProductCreate created;
    created.name = QStringLiteral("چای");
    created.salePrice = 1000;
    ProductUpdate renamed;
    renamed.name = QStringLiteral("چای سبز");

    EXPECT_EQ(syncAwait(repository().getProduct(5)).name, QStringLiteral("چای"));
    EXPECT_EQ(syncAwait(repository().createProduct(created)).id, 5);
    // The active flag is a separate argument and goes into the body even when just the name
    // changes, hence is_active beside name in the expected PATCH.
    EXPECT_EQ(syncAwait(repository().updateProduct(5, true, renamed)).id, 5);
    syncAwait(repository().deleteProduct(5));
    EXPECT_EQ(syncAwait(repository().adjustStock(5, 12.5, 3000, QStringLiteral("شمارش"))).id, 5);
    // Without a cost and a note, both keys are missing from the body. The quantity is a
    // floating-point value, so 0 is written as 0.0.
    syncAwait(repository().adjustStock(5, 0));
    const StockMovementPage movements = syncAwait(repository().listStockMovements(5, 2));
    // hasMore compares the answer's own page numbers: page 2 of 2 gives false here, and page 1 of
    // 2 gives true for the purchases below, although that page is empty.
    EXPECT_FALSE(movements.hasMore);
    ASSERT_EQ(movements.data.size(), 1u);
    EXPECT_EQ(movements.data[0].type, StockMovementType::sale);
    EXPECT_TRUE(syncAwait(repository().listPurchases(5, 1)).hasMore);

    const std::vector<std::string> expectedLines{
        "GET /api/products/5",
        "POST /api/products",
        "PATCH /api/products/5",
        "DELETE /api/products/5",
        "POST /api/products/5/stock-adjustments",
        "POST /api/products/5/stock-adjustments",
        "GET /api/products/5/stock-movements?page=2",
        "GET /api/products/5/purchases?page=1",
    };
    EXPECT_EQ(requestLines(), expectedLines);

    const auto requests = server.requests();
    // The bodies below are read by index, so the count has to be certain first; the comparison of
    // the lines above does not stop the test.
    ASSERT_EQ(requests.size(), expectedLines.size());
    EXPECT_EQ(requests[1].body,
              R"({"type":"goods","name":"چای","sale_price":1000,"is_tax_exempt":false})");
    EXPECT_EQ(requests[2].body, R"({"name":"چای سبز","is_active":true})");
    EXPECT_EQ(requests[4].body, R"({"new_quantity":12.5,"unit_cost":3000,"note":"شمارش"})");
    EXPECT_EQ(requests[5].body, R"({"new_quantity":0.0})");
    // Indexes 1 to 4 are the create, update, delete and first stock adjustment. Just the presence
    // of the key is checked, not its value.
    for (std::size_t i : {1u, 2u, 3u, 4u})
        EXPECT_TRUE(requests[i].hasHeader("Idempotency-Key")) << expectedLines[i];
}

TEST(ProductRequestBodies, CreateSendsOnlyWhatIsGivenInOrder)
{
    // The four fields set here make up the whole body; code, category, unit, stock and barcode
    // fields stay unset and must not appear, not even as null.
    ProductCreate minimal;
    minimal.type = ProductType::service;
    minimal.name = QStringLiteral("نصب");
    minimal.salePrice = 500000;
    minimal.isTaxExempt = true;
    EXPECT_EQ(minimal.toJson().dump(),
              R"({"type":"service","name":"نصب","sale_price":500000,"is_tax_exempt":true})");

    // Values are given by position, so this list depends on the order in which ProductCreate
    // declares its fields. Inserting or moving a field there means changing this list as well.
    const ProductCreate full{ProductType::goods,
                             QStringLiteral("A-1"),
                             QStringLiteral("چای"),
                             7,
                             QStringLiteral("بسته"),
                             1500000,
                             1200000,
                             false,
                             QStringLiteral("2710"),
                             QStringLiteral("دمی"),
                             true,
                             2.5,
                             10.0,
                             1100000,
                             QStringList{"626", "627"}};
    // Quantities keep a decimal part (10.0), while prices are written as whole numbers.
    EXPECT_EQ(full.toJson().dump(),
              R"({"type":"goods","code":"A-1","name":"چای","category_id":7,"unit":"بسته",)"
              R"("sale_price":1500000,"purchase_price":1200000,"is_tax_exempt":false,)"
              R"("mudian_item_id":"2710","description":"دمی","track_stock":true,)"
              R"("min_stock":2.5,"opening_quantity":10.0,"opening_unit_cost":1100000,)"
              R"("barcodes":["626","627"]})");
}

TEST(ProductRequestBodies, UpdateSendsGivenValuesAndNullForCleared)
{
    // An update has three states per field: unset leaves the key out, a value sends it, and a
    // clear flag sends null. Each row lists the exact text, including is_active, which comes from
    // the argument of toJson.
    const struct
    {
        const char* name;
        std::function<void(ProductUpdate&)> set;
        bool active;
        const char* body;
    } cases[] = {
        {"deactivate only", [](ProductUpdate&) {}, false, R"({"is_active":false})"},
        {"clear description wins over a description",
         [](ProductUpdate& u) {
             u.description = QStringLiteral("x");
             // A clear flag beats a value set on the same field, so the "x" above is dropped and
             // null is sent. The category row checks the same rule with 4.
             u.clearDescription = true;
         },
         true, R"({"is_active":true,"description":null})"},
        {"no category",
         [](ProductUpdate& u) {
             u.categoryId = 4;
             u.clearCategory = true;
         },
         true, R"({"category_id":null,"is_active":true})"},
        {"empty purchase price", [](ProductUpdate& u) { u.clearPurchasePrice = true; }, true,
         R"({"purchase_price":null,"is_active":true})"},
        {"clear code and minimum",
         [](ProductUpdate& u) {
             u.clearCode = true;
             u.clearMinStock = true;
         },
         true, R"({"code":null,"is_active":true,"min_stock":null})"},
        {"an empty barcode list replaces them all",
         [](ProductUpdate& u) { u.barcodes = QStringList(); }, true,
         R"({"is_active":true,"barcodes":[]})"},
        {"everything, in order",
         [](ProductUpdate& u) {
             // Fields are set in roughly the reverse of the expected order, so the row shows that
             // the key order comes from toJson and not from the order of assignment.
             u.barcodes = QStringList{"1"};
             u.minStock = 1.5;
             u.trackStock = false;
             u.description = QStringLiteral("d");
             u.mudianItemId = QStringLiteral("m");
             u.isTaxExempt = false;
             u.purchasePrice = 8;
             u.salePrice = 10;
             u.categoryId = 3;
             u.name = QStringLiteral("ن");
             u.code = QStringLiteral("A");
             u.type = ProductType::goods;
         },
         true,
         R"({"type":"goods","code":"A","name":"ن","category_id":3,"sale_price":10,)"
         R"("purchase_price":8,"is_tax_exempt":false,"mudian_item_id":"m","is_active":true,)"
         R"("description":"d","track_stock":false,"min_stock":1.5,"barcodes":["1"]})"},
    };
    for (const auto& c : cases) {
        ProductUpdate changes;
        c.set(changes);
        EXPECT_EQ(changes.toJson(c.active).dump(), c.body) << c.name;
    }
}

TEST_F(ProductRepositoryTest, ClearedValuesReachTheServerAsNull)
{
    server.enqueue(status(200, testing::productAnswerText(5, "چای")));
    ProductUpdate cleared;
    cleared.clearCategory = true;
    cleared.clearPurchasePrice = true;
    syncAwait(repository().updateProduct(5, true, cleared));
    const Json body = Json::parse(server.requests().back().body);
    // Presence is checked apart from null, because a key that was left out would mean "unchanged"
    // instead of "cleared".
    ASSERT_TRUE(body.contains("category_id") && body.contains("purchase_price"));
    EXPECT_TRUE(body["category_id"].is_null());
    EXPECT_TRUE(body["purchase_price"].is_null());
}

TEST_F(ProductRepositoryTest, FailuresBecomeOneReadyMessage)
{
    // The message is taken from the body when it is a text, whether the status is 4xx or 5xx.
    // Field errors alone, a message that is an array, HTML and an empty body all end in the
    // generic text.
    const struct
    {
        const char* name;
        TestResponse answer;
        QString message;
    } cases[] = {
        {"the server's message", status(422, R"({"message":"کد تکراری است.","errors":{}})"),
         QStringLiteral("کد تکراری است.")},
        {"refused deletion", status(422, R"({"message":"این کالا در فاکتور استفاده شده است."})"),
         QStringLiteral("این کالا در فاکتور استفاده شده است.")},
        {"field errors alone", status(422, R"({"errors":{"name":["x"]}})"), kGenericText},
        {"message not a text", status(400, R"({"message":["x"]})"), kGenericText},
        {"an HTML page", TestResponse(500, "<html>oops</html>", "text/html"), kGenericText},
        {"empty body", status(500, ""), kGenericText},
    };
    for (const auto& c : cases) {
        // The same answer is queued anew before each call, so reading a product, deleting one and
        // listing are shown to share one error mapping.
        server.enqueue(c.answer);
        EXPECT_EQ(catalogFailureOf(repository().getProduct(1)), c.message) << c.name;
        server.enqueue(c.answer);
        EXPECT_EQ(catalogFailureOf(repository().deleteProduct(1)), c.message) << c.name;
        server.enqueue(c.answer);
        EXPECT_EQ(catalogFailureOf(repository().listProducts()), c.message) << c.name;
    }
}

TEST_F(ProductRepositoryTest, NoAnswerGivesTheConnectionText)
{
    // The chain tries twice more on the fake clock before it reports the connection.
    EXPECT_EQ(
        messageWhenNobodyAnswers<CatalogException>([&] { return repository().listProducts(); }),
        kConnectionText);
}

TEST_F(ProductRepositoryTest, AnUnreadableSuccessIsNotACatalogError)
{
    // All three are 200 answers of the wrong shape: a product without a name, an object without
    // data, and an array at the top level. They surface as MalformedAnswer, so callers that catch
    // just CatalogException do not handle them.
    for (const char* body : {R"({"data":{"id":1}})", R"({"product":{}})", R"([])"}) {
        server.enqueue(status(200, body));
        EXPECT_THROW(syncAwait(repository().getProduct(1)), MalformedAnswer) << body;
    }
    // An empty data array is fine in itself; what is missing here is meta, which the empty page in
    // the barcode test below does carry.
    server.enqueue(status(200, R"({"data":[]})"));
    EXPECT_THROW(syncAwait(repository().listProducts()), MalformedAnswer);
}

TEST_F(ProductRepositoryTest, FindByBarcodeTakesTheFirstProductOfPageOne)
{
    server.enqueue(status(200, R"({"data":[],"meta":{"current_page":1,"last_page":1}})"));
    EXPECT_FALSE(syncAwait(repository().findByBarcode(QStringLiteral("000"))));
    // Nothing is queued for this second call, so the fixture's default page with two products
    // answers it, and the first of them, id 101, is the result.
    const std::optional<Product> found =
        syncAwait(repository().findByBarcode(QStringLiteral("6260+1")));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, 101);
    EXPECT_EQ(server.requests().back().rawQuery, "barcode=6260%2B1&page=1");
}

// The server's answer to a lookup, and what the lookup makes of it.
TEST_F(ProductRepositoryTest, LookupClassifiesTheOutcome)
{
    // Builds a page with a single product whose active flag decides between the found and inactive
    // outcomes.
    const auto onePage = [](bool active) {
        return status(200, R"({"data":[)" + testing::productJsonText(9, "شیر", active) +
                               R"(],"meta":{"current_page":1,"last_page":1}})");
    };
    const struct
    {
        const char* name;
        // Raw scanner text. The first row mixes Persian digits, spaces and a zero-width
        // non-joiner, and the query must still be 626012. Letters and the hyphen survive, as A-12
        // shows with its trailing space removed.
        QString scanned;
        // Empty when no request is expected. Queuing an answer in that case would leave it waiting
        // for a later call.
        std::optional<TestResponse> answer;
        // Failures are results here, not exceptions: a server message is passed on, while a
        // malformed answer gets a text of the lookup's own, which differs from the repository's
        // generic one.
        BarcodeLookupResult expected;
        const char* rawQuery;
    } cases[] = {
        {"found", QStringLiteral(" ۶۲۶۰ 12\u200c"), onePage(true),
         BarcodeFound{Product::fromJson(Json::parse(testing::productJsonText(9, "شیر")))},
         "barcode=626012&page=1"},
        {"inactive", QStringLiteral("626012"), onePage(false),
         BarcodeInactive{Product::fromJson(Json::parse(testing::productJsonText(9, "شیر", false)))},
         "barcode=626012&page=1"},
        {"not found", QStringLiteral("A-12 "),
         status(200, R"({"data":[],"meta":{"current_page":1,"last_page":1}})"),
         BarcodeNotFound{QStringLiteral("A-12")}, "barcode=A-12&page=1"},
        {"server message", QStringLiteral("1"), status(500, R"({"message":"سرور مشغول است"})"),
         BarcodeLookupFailed{QStringLiteral("سرور مشغول است")}, "barcode=1&page=1"},
        {"unreadable answer", QStringLiteral("1"), status(200, R"({"data":{}})"),
         BarcodeLookupFailed{QStringLiteral("خطای غیرمنتظره، دوباره تلاش کنید.")},
         "barcode=1&page=1"},
        {"nothing scanned", QStringLiteral(" \u200b\ufeff\t"), std::nullopt,
         BarcodeLookupFailed{QStringLiteral("بارکد خوانده نشد، دوباره تلاش کنید.")}, nullptr},
    };
    for (const auto& c : cases) {
        // Requests add up over the rows, so each row is judged by the difference. A scan that is
        // blank after cleaning must leave the count unchanged.
        const int before = server.requestCount();
        if (c.answer)
            server.enqueue(*c.answer);
        const BarcodeLookupResult result =
            syncAwait(lookupBarcode(container->read(productRepositoryProvider), c.scanned));
        EXPECT_TRUE(result == c.expected) << c.name;
        if (c.rawQuery) {
            ASSERT_EQ(server.requestCount(), before + 1) << c.name;
            EXPECT_EQ(server.requests().back().rawQuery, c.rawQuery) << c.name;
        } else {
            EXPECT_EQ(server.requestCount(), before) << c.name;
        }
    }
}

TEST_F(ProductRepositoryTest, ExportDownloadsTheBytesUnderTheServersName)
{
    // The explicit length of 14 is needed because the data contains a zero byte; without it the
    // string would end after four bytes. The bytes that are not valid UTF-8 show that the content
    // is not passed through a text conversion.
    const std::string bytes("PK\x03\x04\x00\xff\xfe binary", 14);
    // The plain filename parameter decides, quoted or bare. With the extended form alone, no
    // header, or nothing but dots, the name falls back to products.xlsx. From a path just the last
    // part is kept, and a missing extension is added: ../../etc/passwd becomes passwd.xlsx.
    const struct
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> headers;
        const char* fileName;
    } cases[] = {
        {"quoted",
         {{"Content-Disposition", R"(attachment; filename="products-1403.xlsx")"}},
         "products-1403.xlsx"},
        {"bare", {{"Content-Disposition", "attachment; filename=catalog.xlsx"}}, "catalog.xlsx"},
        {"both forms, plain first",
         {{"Content-Disposition",
           R"(attachment; filename="a.xlsx"; filename*=UTF-8''%D9%85.xlsx)"}},
         "a.xlsx"},
        {"extended form only",
         {{"Content-Disposition", "attachment; filename*=UTF-8''%D9%85.xlsx"}},
         "products.xlsx"},
        {"no header", {}, "products.xlsx"},
        {"a path",
         {{"Content-Disposition", R"(attachment; filename="../../etc/passwd")"}},
         "passwd.xlsx"},
        {"only dots", {{"Content-Disposition", R"(attachment; filename="..")"}}, "products.xlsx"},
    };
    for (const auto& c : cases) {
        server.enqueue(TestResponse(
            200, bytes, "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
            c.headers));
        const CatalogExportFile file = syncAwait(repository().exportProducts());
        EXPECT_EQ(file.fileName, QString::fromLatin1(c.fileName)) << c.name;
        EXPECT_EQ(file.bytes, QByteArray::fromStdString(bytes)) << c.name;
        EXPECT_EQ(server.requests().back().path, "/api/products/export");
        // Without filters the export sends no query at all, unlike the list, which sends page=1.
        EXPECT_EQ(server.requests().back().rawQuery, "");
    }

    server.enqueue(TestResponse(200, bytes, "application/octet-stream"));
    // The arguments start with the category, but the query starts with q, in the same order as the
    // list query and without a page. The row also shows that a different content type is accepted.
    syncAwait(repository().exportProducts(7, QStringLiteral("a+b"), ProductStockFilter::out));
    EXPECT_EQ(server.requests().back().rawQuery, "q=a%2Bb&category_id=7&stock=out");
}

TEST_F(ProductRepositoryTest, AFailedExportReadsItsMessageFromTheRawBody)
{
    // An export's body is raw bytes, so the error message has to be parsed out of them. When that
    // fails, as with HTML, invalid UTF-8 or an empty body, the result must still be a
    // CatalogException with the generic text, not a parsing error.
    const struct
    {
        const char* name;
        TestResponse answer;
        QString message;
    } cases[] = {
        {"JSON error", status(422, R"({"message":"خروجی ساخته نشد"})"),
         QStringLiteral("خروجی ساخته نشد")},
        {"message not a text", status(500, R"({"message":null})"), kGenericText},
        {"an HTML page", TestResponse(502, "<html>bad gateway</html>", "text/html"), kGenericText},
        {"not UTF-8", TestResponse(500, std::string("{\"message\":\"\xff\xfe\"}"), "text/plain"),
         kGenericText},
        {"empty", status(500, ""), kGenericText},
    };
    for (const auto& c : cases) {
        server.enqueue(c.answer);
        EXPECT_EQ(catalogFailureOf(repository().exportProducts()), c.message) << c.name;
    }
}

} // namespace
} // namespace orvane

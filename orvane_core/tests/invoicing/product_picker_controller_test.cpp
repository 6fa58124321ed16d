/*
 * Exercises the product picker against a scripted server, then the texts shown around it. The
 * fixture filters and pages a small catalog, and the tests drive the picker with a controllable
 * clock, let its requests finish, and compare the state shown, the queries sent and the selections
 * reported. Opening asks for the frequent products first and falls back to another view if there
 * are none, so request counts include that probe. The last tests need no server: they call the
 * text functions with prepared products, states and invoice lines.
 */
#include "catalog/product_picker_providers.h"
#include "invoicing/product_picker_controller.h"
#include "support/picker_paging_cases.h"
#include "support/scripted_general_api.h"

#include <QSignalSpy>
#include <QUrlQuery>

#include <algorithm>
#include <mutex>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::TestRequest;
using testing::TestResponse;

struct ServedProduct
{
    qint64 id;
    std::string name;
    std::optional<qint64> categoryId;
    // Off unless set, so a row of the catalog names it just for products in the frequent view.
    bool frequent = false;
};

// Serves a catalog two to a page, narrowed by `q`, `category_id` (the category alone) and
// `frequent=1` as the server does; only active products are ever asked for.
class ProductPickerControllerTest : public testing::ScriptedGeneralApi
{
protected:
    // route() holds it while it reads the catalog and the failure flag, so a test must hold it
    // when it changes either.
    std::mutex mutex;
    std::vector<ServedProduct> products;
    bool frequentFails = false;

    // Filters first and pages afterwards, so the page count follows the narrowed list. Requests
    // for another path or method get a 404, which keeps a wrong address from passing as an empty
    // list.
    TestResponse route(const TestRequest& request) override
    {
        if (request.method != "GET" || request.path != "/api/products")
            return TestResponse(404, R"({"message":"not here"})");
        std::lock_guard lock(mutex);
        const int page = pageOf(request);
        const std::string q = queryValue(request, "q").toStdString();
        const QString category = queryValue(request, "category_id");
        const bool frequent = queryValue(request, "frequent") == u"1";
        if (frequent && frequentFails)
            return TestResponse(500, R"({"message":"سرور در دسترس نیست."})");
        std::vector<const ServedProduct*> matching;
        for (const ServedProduct& product : products) {
            // The match is case-sensitive and may start anywhere: "Al" finds Almond but not Apple.
            if (!q.empty() && product.name.find(q) == std::string::npos)
                continue;
            // Compares the product's own category, so asking for category 1 gives Cheese but not
            // Milk, which sits in its child 2. A product without a category matches no category
            // filter.
            if (!category.isEmpty() && product.categoryId != category.toLongLong())
                continue;
            if (frequent && !product.frequent)
                continue;
            matching.push_back(&product);
        }
        Json data = Json::array();
        // Pages count from 1: page 2 covers indexes 2 and 3, and a page past the end comes back
        // empty.
        for (size_t i = size_t(page - 1) * 2; i < matching.size() && i < size_t(page) * 2; ++i)
            data.push_back(Json{{"id", matching[i]->id},
                                {"type", "goods"},
                                {"name", matching[i]->name},
                                {"unit", "عدد"},
                                {"sale_price", 1000},
                                {"is_tax_exempt", false},
                                {"is_active", true},
                                {"barcodes", Json::array()}});
        // Rounds up, so five matches make three pages. No matches still make one page.
        const int lastPage = std::max<int>(1, int((matching.size() + 1) / 2));
        return TestResponse(
            200, Json{{"data", data}, {"meta", {{"current_page", page}, {"last_page", lastPage}}}}
                     .dump());
    }

    std::unique_ptr<ProductPickerController> picker;
    std::unique_ptr<QSignalSpy> reported;

    // The spy is attached before the picker opens, so a report sent while opening would be caught.
    // The 400 ms is the typing pause that the search tests step through.
    void make()
    {
        picker = std::make_unique<ProductPickerController>(
            container->read(productPageSourceProvider), clock, 400ms);
        reported =
            std::make_unique<QSignalSpy>(picker.get(), &ProductPickerController::selectionChanged);
    }
    // The categories are set before opening because the picker checks a remembered category
    // against them when it picks its starting view.
    void open(std::optional<ProductPickerSelection> initial = std::nullopt,
              const std::vector<ProductCategory>& categories = {})
    {
        make();
        picker->setCategories(categories);
        picker->open(initial);
        settle();
    }
    // Waits for both a fresh load and a further page. A failed ASSERT here leaves this helper
    // alone: the test is marked as failed, but its remaining lines still run.
    void settle()
    {
        ASSERT_TRUE(testing::driveUntil(
            [&] { return !picker->state().loading && !picker->state().loadingMore; }));
    }
    std::vector<qint64> ids() const
    {
        std::vector<qint64> shown;
        for (const Product& product : picker->state().items)
            shown.push_back(product.id);
        return shown;
    }
    // The queries of the product list requests since the last forgetRequests(), in order.
    std::vector<std::string> listQueries()
    {
        const std::vector<TestRequest> all = server.requests();
        std::vector<std::string> queries;
        for (size_t i = forgotten; i < all.size(); ++i)
            if (all[i].path == "/api/products")
                queries.push_back(all[i].rawQuery);
        return queries;
    }
    // Moves the mark instead of clearing the server's history.
    void forgetRequests() { forgotten = server.requests().size(); }
    size_t forgotten = 0;
    // Each entry is the first argument of one selectionChanged signal, oldest first.
    std::vector<ProductPickerSelection> reports() const
    {
        std::vector<ProductPickerSelection> said;
        for (const QList<QVariant>& signal : *reported)
            said.push_back(signal.at(0).value<ProductPickerSelection>());
        return said;
    }
    // Dairy (1) holds milk (2); snacks (3) stands alone.
    static std::vector<ProductCategory> categories()
    {
        return {{1, QStringLiteral("لبنیات"), std::nullopt, 0},
                {2, QStringLiteral("شیر"), 1, 0},
                {3, QStringLiteral("تنقلات"), std::nullopt, 0}};
    }
    // An unfiltered list makes three pages, the first holding 1 and 2. The frequent view, when
    // served, holds 1 and 4, so the ids alone tell the two views apart.
    void serveFive(bool withFrequent = true)
    {
        std::lock_guard lock(mutex);
        products = {{1, "Apple", 3, withFrequent},
                    {2, "Banana", 3},
                    {3, "Cheese", 1},
                    {4, "Milk", 2, withFrequent},
                    {5, "Almond", 3}};
    }

    // For the paging cases all pickers share.
    static constexpr const char* kListRequest = "GET /api/products";
    // Without frequent products the picker ends on the full list, which has further pages to load.
    void servePages() { serveFive(false); }
    void openPicker() { open(); }
    // Does not settle, so the first request is still under way when this returns.
    void startHeld()
    {
        make();
        picker->open(std::nullopt);
    }
    void dropPicker()
    {
        picker.reset();
        reported.reset();
    }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Products, PickerPaging, ProductPickerControllerTest);

// Queries are compared as raw text, so the order of the parameters counts as well as their values.
const std::string kAllPage1 = "is_active=true&page=1";

// The frequent page is asked for in each case, even when a remembered category wins, because its
// answer decides whether that view is on offer. With products 1 and 4 frequent and category 3
// remembered, the picker reports hasFrequent but shows 1 and 2. A remembered frequent view that
// has become empty gives way to the remembered category, or to the full list.
TEST_F(ProductPickerControllerTest, OpensOnTheFrequentProductsOrTheRememberedView)
{
    struct Case
    {
        const char* name;
        bool withFrequent;
        std::optional<ProductPickerSelection> initial;
        // When false the picker gets an empty category list, which stands for one that has not
        // loaded.
        bool knownCategories;
        bool frequent;
        std::optional<qint64> categoryId;
        // The exact requests, in order, so a needless extra request fails the case.
        std::vector<std::string> queries;
        std::vector<qint64> ids;
    };
    const std::string frequentPage = "is_active=true&frequent=1&page=1";
    const Case cases[] = {
        // The frequent view shows the page asked at the start: one request in all.
        {"frequent", true, std::nullopt, true, true, std::nullopt, {frequentPage}, {1, 4}},
        {"frequent asked",
         true,
         ProductPickerSelection{true, std::nullopt},
         true,
         true,
         std::nullopt,
         {frequentPage},
         {1, 4}},
        {"remembered category",
         true,
         ProductPickerSelection{false, 3},
         true,
         false,
         3,
         {frequentPage, "category_id=3&is_active=true&page=1"},
         {1, 2}},
        {"no frequent",
         false,
         std::nullopt,
         true,
         false,
         std::nullopt,
         {frequentPage, kAllPage1},
         {1, 2}},
        {"no frequent, remembered category",
         false,
         ProductPickerSelection{true, 2},
         true,
         false,
         2,
         {frequentPage, "category_id=2&is_active=true&page=1"},
         {4}},
        {"deleted category",
         false,
         ProductPickerSelection{false, 9},
         true,
         false,
         std::nullopt,
         {frequentPage, kAllPage1},
         {1, 2}},
        // Categories not loaded yet cannot prove the remembered one gone.
        {"categories not loaded",
         false,
         ProductPickerSelection{false, 9},
         false,
         false,
         9,
         {frequentPage, "category_id=9&is_active=true&page=1"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serveFive(c.withFrequent);
        // The server's history carries over from one case to the next, while open() builds a fresh
        // picker and spy for each.
        forgetRequests();
        open(c.initial, c.knownCategories ? categories() : std::vector<ProductCategory>{});
        EXPECT_EQ(listQueries(), c.queries);
        EXPECT_EQ(picker->state().hasFrequent, c.withFrequent);
        EXPECT_EQ(picker->state().frequent, c.frequent);
        EXPECT_EQ(picker->state().categoryId, c.categoryId);
        EXPECT_EQ(ids(), c.ids);
        // The starting view is not the user's choice: nothing is reported.
        EXPECT_TRUE(reports().empty());
    }
}

// The server's message must not reach the user: the frequent view was the picker's own guess, and
// the full list loads as if there were no frequent products.
TEST_F(ProductPickerControllerTest, AFailedFrequentRequestHidesThatViewWithoutAMessage)
{
    serveFive();
    {
        std::lock_guard lock(mutex);
        frequentFails = true;
    }
    open();
    EXPECT_FALSE(picker->state().hasFrequent);
    EXPECT_FALSE(picker->state().frequent);
    EXPECT_FALSE(picker->state().error);
    EXPECT_EQ(listQueries().back(), kAllPage1);
    EXPECT_EQ(ids(), (std::vector<qint64>{1, 2}));
}

TEST_F(ProductPickerControllerTest, SearchWaitsForThePauseAndLeavesTheFrequentView)
{
    serveFive();
    open();
    ASSERT_TRUE(picker->state().frequent);

    // Letters typed and deleted within the pause load nothing.
    picker->setSearchText(QStringLiteral("Al"));
    clock.advance(200ms);
    picker->setSearchText(QString());
    clock.advance(400ms);
    // The one request is the frequent page from opening. When the pause ends the text is back to
    // what is already shown, so there is nothing to load.
    EXPECT_EQ(listQueries().size(), 1u);
    EXPECT_TRUE(reports().empty());

    picker->setSearchText(QStringLiteral("A"));
    clock.advance(300ms);
    // Typing restarts the pause. The first letter is 699 ms old when the check below still finds
    // no request, and the load comes 400 ms after this last change.
    picker->setSearchText(QStringLiteral(" Al "));
    clock.advance(399ms);
    EXPECT_EQ(listQueries().size(), 1u);
    clock.advance(1ms);
    settle();
    // The query never carries the frequent filter; the view left is reported once.
    EXPECT_EQ(listQueries().back(), "q=Al&is_active=true&page=1");
    // The blanks around the typed text are trimmed before it becomes the query.
    EXPECT_EQ(picker->state().query, QStringLiteral("Al"));
    EXPECT_FALSE(picker->state().frequent);
    EXPECT_EQ(reports(), (std::vector<ProductPickerSelection>{{false, std::nullopt}}));
    EXPECT_EQ(ids(), (std::vector<qint64>{5}));

    // The same text again, blanks aside, asks nothing.
    picker->setSearchText(QStringLiteral("Al  "));
    clock.advance(400ms);
    // Two requests in total: the opening page and the search for "Al".
    EXPECT_EQ(listQueries().size(), 2u);

    // Clearing the search lists every product; it does not go back to the frequent ones.
    picker->setSearchText(QString());
    clock.advance(400ms);
    settle();
    EXPECT_EQ(listQueries().back(), kAllPage1);
    EXPECT_FALSE(picker->state().frequent);
    // Clearing the search changes the rows but not the selection, so no second report follows.
    EXPECT_EQ(reports().size(), 1u);
}

// No product is frequent here, yet choosing the frequent view by hand still loads and reports it.
// The fallback to the full list belongs to opening alone.
TEST_F(ProductPickerControllerTest, ChoosingAViewReportsItAndTappingTheBrowsedCategoryGoesUp)
{
    serveFive(false);
    open(std::nullopt, categories());
    struct Step
    {
        const char* name;
        std::function<void(ProductPickerController&)> act;
        bool frequent;
        std::optional<qint64> categoryId;
        // Whether the step loads and reports a new view.
        bool changes;
    };
    // The steps build on each other, each starting from the view the last one left, so their order
    // matters. Tapping 2 twice goes to its parent 1, and tapping 1 then goes to the full list.
    const Step steps[] = {
        {"all again", [](auto& p) { p.select(std::nullopt); }, false, std::nullopt, false},
        {"child", [](auto& p) { p.tapCategory(2); }, false, 2, true},
        {"child again: its parent", [](auto& p) { p.tapCategory(2); }, false, 1, true},
        {"root again: all", [](auto& p) { p.tapCategory(1); }, false, std::nullopt, true},
        {"frequent", [](auto& p) { p.select(std::nullopt, true); }, true, std::nullopt, true},
        {"frequent again", [](auto& p) { p.select(std::nullopt, true); }, true, std::nullopt,
         false},
        // Frequent and a category exclude each other.
        {"frequent with a category", [](auto& p) { p.select(3, true); }, true, std::nullopt, false},
        {"category", [](auto& p) { p.select(3); }, false, 3, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Both counts are taken before the step, so the checks measure what this step alone added.
        const size_t asked = listQueries().size();
        const size_t said = reports().size();
        step.act(*picker);
        settle();
        EXPECT_EQ(picker->state().frequent, step.frequent);
        EXPECT_EQ(picker->state().categoryId, step.categoryId);
        EXPECT_EQ(listQueries().size(), asked + (step.changes ? 1 : 0));
        // Asserted, since back() on an empty list of reports would be undefined.
        ASSERT_EQ(reports().size(), said + (step.changes ? 1 : 0));
        if (step.changes)
            EXPECT_EQ(reports().back(), (ProductPickerSelection{step.frequent, step.categoryId}));
    }
    EXPECT_EQ(listQueries().back(), "category_id=3&is_active=true&page=1");
}

TEST_F(ProductPickerControllerTest, ABrowsedCategoryThatIsDeletedFallsBackToAllProducts)
{
    serveFive(false);
    // Category 3 is known at this point, so the picker accepts it as the starting view without a
    // report.
    open(ProductPickerSelection{false, 3}, categories());
    ASSERT_EQ(picker->state().categoryId, 3);

    // A list that has not loaded (or failed) keeps the view.
    picker->setCategories({});
    EXPECT_EQ(picker->state().categoryId, 3);
    std::vector<ProductCategory> without = categories();
    // Drops the last entry, which is category 3, while the others stay. The list is not empty, so
    // the missing category now counts as deleted.
    without.pop_back();
    picker->setCategories(without);
    settle();
    EXPECT_EQ(picker->state().categoryId, std::nullopt);
    // Unlike the starting view, this change happens while the picker is open, so it is reported
    // and the remembered selection can follow.
    EXPECT_EQ(reports(), (std::vector<ProductPickerSelection>{{false, std::nullopt}}));
    EXPECT_EQ(listQueries().back(), kAllPage1);
    EXPECT_EQ(ids(), (std::vector<qint64>{1, 2}));
}

// Two requests are held back, a third view is shown, and the old answers are then let through. If
// a stale answer were applied the rows would change: the plain category page gives 1 and 2, and
// the search inside the category gives none.
TEST_F(ProductPickerControllerTest, APageOfAViewLeftWhileItLoadedIsNeverShown)
{
    serveFive(false);
    open(std::nullopt, categories());
    // Holds requests for category 3 and lets others pass, so the final view can load while the old
    // ones wait.
    gate->holds = [](const HttpRequest& request) {
        return std::find(request.query.begin(), request.query.end(),
                         std::pair(QStringLiteral("category_id"), QStringLiteral("3"))) !=
               request.query.end();
    };
    picker->select(3);
    awaitHeld(1);
    picker->setSearchText(QStringLiteral("Milk"));
    clock.advance(400ms);
    // The search inside the category is held too; choosing all products overtakes both.
    awaitHeld(2);
    // Leaves the category but keeps the search text, so the new request carries "Milk" without a
    // category and is not held.
    picker->select(std::nullopt);
    settle();
    EXPECT_EQ(ids(), (std::vector<qint64>{4}));
    gate->openAll();
    gate->holds = [](const HttpRequest&) { return false; };
    // Expects the wait to run out: for the length of the timeout the rows must not change, even
    // briefly.
    EXPECT_FALSE(testing::driveUntil([&] { return ids() != std::vector<qint64>{4}; }, 50));
    EXPECT_EQ(picker->state().query, QStringLiteral("Milk"));
    EXPECT_EQ(picker->state().categoryId, std::nullopt);
}

// The first page shows 1 and 2. Putting 2 first moves it instead of listing it twice, giving 2, 1,
// while the unknown 8 is added in front. The checks follow at once, so no reload is involved.
TEST_F(ProductPickerControllerTest, AProductMadeFromThePickerComesFirstOnce)
{
    serveFive(false);
    open();
    Product made;
    made.id = 2;
    made.name = QStringLiteral("Banana");
    picker->putFirst(made);
    EXPECT_EQ(ids(), (std::vector<qint64>{2, 1}));
    made.id = 8;
    picker->putFirst(made);
    EXPECT_EQ(ids(), (std::vector<qint64>{8, 2, 1}));
}

// ---- Texts ----

Product pickerGoods(std::optional<QString> code, bool trackStock, std::optional<double> stock)
{
    Product product;
    product.id = 1;
    product.type = ProductType::goods;
    product.name = QStringLiteral("شیر");
    product.code = std::move(code);
    product.unit = QStringLiteral("کیلو");
    product.trackStock = trackStock;
    product.stockQuantity = stock;
    return product;
}

// Parts that do not apply vanish along with their separator: a missing or blank code, and the
// stock of a product that is not tracked. Tracked stock of zero or below reads as out of stock and
// shows no number. The code is wrapped in direction isolates so that its Latin letters keep their
// order inside Persian text.
TEST(ProductPickerTexts, SubtitleJoinsCodePriceAndStock)
{
    const MoneyFormatter rial{CurrencyUnit::rial};
    struct Case
    {
        Product product;
        qint64 price;
        QString text;
    };
    // Built with the same formatter, so the test fixes how the parts are joined and not how money
    // is written.
    const QString price = rial.formatWithUnit(12'500);
    const Case cases[] = {
        {pickerGoods(QStringLiteral("M-1"), true, 2.5), 12'500,
         QStringLiteral("\u2066M-1\u2069 · ") + price + QStringLiteral(" · موجودی: 2.5 کیلو")},
        {pickerGoods(std::nullopt, false, std::nullopt), 12'500, price},
        {pickerGoods(QStringLiteral("  "), true, 0), 12'500, price + QStringLiteral(" · ناموجود")},
        {pickerGoods(std::nullopt, true, -3), 12'500, price + QStringLiteral(" · ناموجود")},
        // No stock known counts as none.
        {pickerGoods(std::nullopt, true, std::nullopt), 0,
         rial.formatWithUnit(0) + QStringLiteral(" · ناموجود")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(productPickerSubtitle(c.product, c.price, rial), c.text);
    }
}

// A search inside a category names that category and is the one situation where the last flag of
// the result is true. A search over the whole catalog and a view without a search text use the
// other icon with the flag off.
TEST(ProductPickerTexts, EmptyViewsSayWhatWasLookedFor)
{
    // Holds category 1 alone, so category 7 is unknown and its message falls back to a general
    // phrase in place of a name.
    const ProductCategoryTree tree({{1, QStringLiteral("لبنیات"), std::nullopt, 0}});
    struct Case
    {
        QString query;
        std::optional<qint64> categoryId;
        ProductPickerEmpty empty;
    };
    const Case cases[] = {
        {QStringLiteral("x"),
         1,
         {QStringLiteral("search_off"),
          QStringLiteral("در «لبنیات» کالایی با این مشخصات پیدا نشد."), true}},
        {QStringLiteral("x"),
         7,
         {QStringLiteral("search_off"),
          QStringLiteral("در «این دسته» کالایی با این مشخصات پیدا نشد."), true}},
        {QStringLiteral("x"),
         std::nullopt,
         {QStringLiteral("inventory_2"), QStringLiteral("کالایی با این مشخصات پیدا نشد."), false}},
        {QString(),
         std::nullopt,
         {QStringLiteral("inventory_2"), QStringLiteral("هنوز کالایی ثبت نشده است."), false}},
        {QString(),
         1,
         {QStringLiteral("inventory_2"), QStringLiteral("در این دسته هنوز کالایی ثبت نشده است."),
          false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.empty.text.toStdString());
        ProductPickerState view;
        view.query = c.query;
        view.categoryId = c.categoryId;
        EXPECT_EQ(productPickerEmpty(view, tree), c.empty);
    }
}

TEST(ProductPickerTexts, QuickCreateIsOfferedForATypedNameOnAQuietList)
{
    ProductPickerState loaded;
    loaded.loading = false;
    // Left as constructed, since a new state counts as loading. That is why the loaded one above
    // has to clear the flag.
    ProductPickerState loading;
    ProductPickerState failed = loaded;
    failed.error = QStringLiteral("خطا");
    struct Case
    {
        const char* name;
        // A reference to one of the states above, which must outlive the table.
        const ProductPickerState& view;
        bool allowed;
        QString text;
        std::optional<QString> row;
    };
    // The offer needs the permission, a text that is not blank, and a list that neither loads nor
    // shows an error. The name is trimmed before it is quoted in the row.
    const Case cases[] = {
        {"offered", loaded, true, QStringLiteral("  چای سبز "),
         QStringLiteral("افزودن «چای سبز» به‌عنوان کالای جدید")},
        {"not allowed", loaded, false, QStringLiteral("چای"), std::nullopt},
        {"blank", loaded, true, QStringLiteral("   "), std::nullopt},
        {"loading", loading, true, QStringLiteral("چای"), std::nullopt},
        {"failed", failed, true, QStringLiteral("چای"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(productPickerQuickCreateText(c.view, c.allowed, c.text), c.row);
    }
}

// Items are counted by distinct product and units by summed quantity. Lines of 1 and 2 for product
// 7 make 1 item and 3 units, so both numbers are shown. Where the two numbers agree, as for two
// products of quantity 1, the text gives the item count alone.
TEST(ProductPickerTexts, AddedCountTellsItemsFromUnits)
{
    // Sets the product id and the quantity, the two values that the count is worked out from.
    const auto lineOf = [](qint64 product, double quantity) {
        InvoiceFormLine line;
        line.product.id = product;
        line.quantity = quantity;
        return line;
    };
    struct Case
    {
        const char* name;
        std::vector<InvoiceFormLine> lines;
        std::optional<QString> text;
    };
    const Case cases[] = {
        {"none", {}, std::nullopt},
        {"one of one", {lineOf(7, 1)}, QStringLiteral("1 قلم کالا در فاکتور")},
        {"two lines of one product", {lineOf(7, 1), lineOf(7, 2)}, QStringLiteral("1 قلم · 3 عدد")},
        {"two products", {lineOf(7, 1), lineOf(8, 1)}, QStringLiteral("2 قلم کالا در فاکتور")},
        {"a fraction", {lineOf(7, 1.5)}, QStringLiteral("1 قلم · 1.5 عدد")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(productPickerAddedText(c.lines), c.text);
    }
    // The flag says whether the new product also went onto the invoice, and the text claims no
    // more than that.
    EXPECT_EQ(productPickerCreatedText(QStringLiteral("چای"), true),
              QStringLiteral("چای تعریف و به فاکتور اضافه شد"));
    EXPECT_EQ(productPickerCreatedText(QStringLiteral("چای"), false),
              QStringLiteral("چای تعریف شد"));
}

} // namespace
} // namespace orvane

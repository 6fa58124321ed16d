// The catalog's clients and controllers against the stand-in server, as the catalog screens use
// them: the product list with its filters and pages, a product's life from creation to deletion,
// the category tree, spreadsheet downloads, the import flow and barcode lookup.

#include "api/api_providers.h"
#include "api/connection_status.h"
#include "auth/auth_controller.h"
#include "catalog/barcode.h"
#include "catalog/catalog_providers.h"
#include "catalog/category_controller.h"
#include "catalog/category_tree.h"
#include "catalog/import_flow_controller.h"
#include "catalog/models/product_import_state.h"
#include "catalog/product_list_controller.h"
#include "catalog/product_list_state.h"
#include "catalog/product_repository.h"
#include "formatting/latin_digits.h"
#include "foundation/foundation_providers.h"
#include "platform/testing/kept_clock.h"
#include "platform/time/clock.h"
#include "support/stand_in_fixture.h"

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>
#include <functional>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::driveUntil;
using testing::syncAwait;

// Takes any range of products, so both the items of a loaded list and a plain vector can be
// printed in a failure message.
template<typename Items> QString catalogProductNames(const Items& items)
{
    QStringList names;
    for (const Product& product : items)
        names << product.name;
    return names.join(QStringLiteral(" | "));
}

// Compares ids alone, so a product whose other fields changed still counts as present. An empty
// range gives false.
template<typename Items> bool catalogListHas(const Items& items, qint64 id)
{
    return std::any_of(items.begin(), items.end(),
                       [id](const Product& product) { return product.id == id; });
}

// The data lines of a downloaded sheet: marker lines and the header row left out.
qsizetype catalogSheetDataLines(const QByteArray& bytes)
{
    // For example "#mark\nname\na\nb\n" splits into five pieces: the marker and the empty piece
    // after the last newline are skipped, "name" is taken as the header, and the result is 2. A
    // sheet that holds just a header gives 0.
    qsizetype lines = 0;
    bool header = true;
    for (const QByteArray& line : bytes.split('\n')) {
        // Trimming makes a line holding just a carriage return count as blank. The marker test
        // looks at the untrimmed line, so the '#' has to be its very first character.
        if (line.trimmed().isEmpty() || line.startsWith('#'))
            continue;
        // The header is the first line that survives the skip above, so it is found whether no,
        // one or several marker lines come before it.
        if (header) {
            header = false;
            continue;
        }
        ++lines;
    }
    return lines;
}

// Holds one signed-in provider container that the controllers, repositories and states below are
// read from, so a change made through a controller shows up in the next state read. GoogleTest
// builds a new fixture object for each test, so a test gets its own container. The helpers either
// wait for a state to be reached or read straight from the server, which lets a test compare what
// a controller shows with what the server holds.
class CatalogFlowTest : public testing::StandInFixture
{
protected:
    // Must stay declared before the container: members are initialised in declaration order, and
    // the container's override takes this clock's address. The fixture holds a reference and does
    // not own the clock.
    FakeClock& clock = testing::keptFakeClock();
    // With the clock provider overridden, the import's poll timer runs on the fake clock, so a
    // poll comes due when nextPoll() advances it and not as real time passes.
    std::unique_ptr<ProviderContainer> program =
        signedInTo(testing::kDemoShop, {clockProvider.overrideWithValue(&clock)});

    // This and the accessors below ask the container on each call and keep nothing, so a test that
    // switches business works with whatever the container holds at that moment.
    ProductRepository& products() { return *program->read(productRepositoryProvider); }
    ProductListController& list()
    {
        return program->read(productListControllerProvider.notifier());
    }
    ProductCategoryController& categories()
    {
        return program->read(productCategoryControllerProvider.notifier());
    }
    ProductImportController& importer()
    {
        return program->read(productImportControllerProvider.notifier());
    }

    // Returns a copy, so a test can keep the state from before an action and compare it with a
    // later read.
    ProductListState listState() { return program->read(productListControllerProvider); }

    // The list after its pending load has answered.
    ProductListLoaded loadedList()
    {
        list();
        // Waits for any state other than loading, so a failed load ends the wait at once and its
        // message is reported below instead of a plain timeout.
        EXPECT_TRUE(
            driveUntil([&] { return !std::holds_alternative<ProductListLoading>(listState()); }));
        // A named copy is needed because std::get_if takes a pointer, and the state read from the
        // container here is a temporary.
        const ProductListState state = listState();
        if (const auto* error = std::get_if<ProductListError>(&state))
            ADD_FAILURE() << "list failed: " << error->message.toStdString();
        // When the list did not load, the failure is already recorded and an empty result is
        // returned, so the calling test runs on and its own assertions have to cope with no items.
        const auto* loaded = std::get_if<ProductListLoaded>(&state);
        return loaded ? *loaded : ProductListLoaded{};
    }

    // Every page of a query, read through the client.
    std::vector<Product> allProducts(ProductListQuery query = {})
    {
        std::vector<Product> items;
        // The query is taken by value and its page is overwritten from 1, so the caller's query is
        // untouched and a page set in it is ignored.
        for (query.page = 1;; ++query.page) {
            ProductPage page = syncAwait(products().listProducts(query));
            items.insert(items.end(), page.data.begin(), page.data.end());
            // The page limit keeps an endless "has more" answer from hanging the test. It is
            // checked after the page is appended: at page 50 the test 50 > 50 is false, so page 51
            // is still read before the loop gives up.
            if (!page.hasMore || query.page > 50)
                return items;
        }
    }

    std::vector<ProductCategory> loadedCategories()
    {
        // Reloading first matters when the categories changed behind the controller's back, as
        // when an import job has created some on the server.
        syncAwait(categories().reload());
        return program->read(productCategoryControllerProvider);
    }

    ProductImportFlowState importState() { return program->read(productImportControllerProvider); }

    // The server's clock moves `server` on, which is what moves a job, then the program's clock
    // moves one poll on.
    void nextPoll(std::chrono::seconds server)
    {
        // The server's time has to move before the program's clock, because advancing the clock
        // fires the poll. In the other order the poll could read the job at its old stage and the
        // test would be one tick behind.
        serverTimeShift = serverTimeShift.load() + server;
        // Equals the poll delay that the import test checks through pendingDelays(). A shorter
        // step would not reach the timer.
        clock.advance(2s);
    }

    // Lets a tick's job read answer.
    void processEventsUntilImportSettles()
    {
        // Whole states are compared, not variant indexes, because a job going from queued to
        // processing stays in the same alternative and differs only in its job data.
        const ProductImportFlowState before = importState();
        // The outcome of the wait is ignored: a tick that changes nothing runs into the limit, and
        // the caller's loop decides whether to poll again.
        driveUntil([&] { return importState() != before; }, 2000);
    }

    // The import's state once it is a State; nothing when it never gets there.
    template<typename State> std::optional<State> awaitImport()
    {
        // This is an EXPECT because GoogleTest's fatal assertions need a function returning void.
        // Callers therefore assert on the returned optional before they dereference it.
        EXPECT_TRUE(driveUntil([&] { return std::holds_alternative<State>(importState()); }))
            << "import state index " << importState().index();
        const ProductImportFlowState state = importState();
        if (const auto* reached = std::get_if<State>(&state))
            return *reached;
        return std::nullopt;
    }
};

// The unfiltered catalog, read page by page through the client, is the yardstick. For each filter
// the expected products are picked from it by a local predicate and compared with the server's
// answer. Vector equality covers order as well as content, so a missing, repeated or misplaced
// product fails the comparison.
TEST_F(CatalogFlowTest, ListPagesAppendInTheServersOrderAndFiltersNarrowIt)
{
    const std::vector<Product> everything = allProducts();
    // A page holds 20 products, as the check after the filters shows. With 20 or fewer the loop
    // over further pages would never run and paging would go untested.
    ASSERT_GT(everything.size(), 20u) << "the demo catalog spans more than one page";

    ProductListLoaded loaded = loadedList();
    EXPECT_TRUE(loaded.hasMore);
    // The loop ends because each pass must make the list longer, and the assertion leaves the test
    // when it does not. If loading more ended in an error state, std::get would throw and
    // GoogleTest would report that as a failure.
    while (loaded.hasMore) {
        const std::size_t before = loaded.items.size();
        syncAwait(list().loadMore());
        loaded = std::get<ProductListLoaded>(listState());
        ASSERT_GT(loaded.items.size(), before) << "a next page added nothing";
    }
    EXPECT_EQ(loaded.items, everything) << "pages appended out of order or twice";

    const std::vector<ProductCategory> categoryList = loadedCategories();
    const ProductCategoryTree tree(categoryList);
    const QHash<qint64, qint64> totals = tree.totalProductCounts();
    ASSERT_FALSE(tree.roots().empty());
    const qint64 root = tree.roots().front().id;
    QSet<qint64> underRoot = tree.descendantIds(root);
    // The root is added so that products filed directly under it match too. Inserting into a set
    // does no harm if the id is already there.
    underRoot.insert(root);

    const QString query = QStringLiteral("گوشي"); // typed with the Arabic yeh
    // Product names go through the same normalisation in the predicate below. Comparing raw text
    // would miss names written with the Persian yeh, while the server is expected to find them.
    const QString queryKey = ProductCategoryTree::normalizeForSearch(query);

    struct FilterCase
    {
        const char* name;
        std::function<QCoro::Task<>(ProductListController&)> apply;
        std::function<bool(const Product&)> matches;
    };
    // The two stock cases do not overlap: a tracked product at 0 or below is out of stock, with a
    // missing quantity counted as 0, while low stock needs a quantity above 0. A product without a
    // category never matches the category case.
    const std::vector<FilterCase> cases{
        {"search text, any letter forms", [&](ProductListController& c) { return c.search(query); },
         [&](const Product& p) {
             return ProductCategoryTree::normalizeForSearch(p.name).contains(queryKey);
         }},
        {"category with its subcategories",
         [&](ProductListController& c) { return c.filterByCategory(root); },
         [&](const Product& p) { return p.categoryId && underRoot.contains(*p.categoryId); }},
        {"out of stock",
         [](ProductListController& c) { return c.filterByStock(ProductStockFilter::out); },
         [](const Product& p) { return p.trackStock && p.stockQuantity.value_or(0) <= 0; }},
        {"low stock",
         [](ProductListController& c) { return c.filterByStock(ProductStockFilter::low); },
         [](const Product& p) { return p.isLowStock && p.stockQuantity.value_or(0) > 0; }},
    };
    for (const FilterCase& filter : cases) {
        SCOPED_TRACE(filter.name);
        // Filters add up in the controller, so each case starts from none. Otherwise the category
        // case could still be narrowed by the search text of the case before it.
        syncAwait(list().resetFilters());
        syncAwait(filter.apply(list()));
        const ProductListState state = listState();
        const auto* filtered = std::get_if<ProductListLoaded>(&state);
        ASSERT_TRUE(filtered);
        std::vector<Product> expected;
        std::copy_if(everything.begin(), everything.end(), std::back_inserter(expected),
                     filter.matches);
        // An empty expectation would let a filter that returns nothing pass, so the demo data must
        // hold at least one match for each case.
        ASSERT_FALSE(expected.empty()) << "the demo data has no case for this filter";
        // Only the first page is compared with the full expectation, so the matches of each case
        // have to fit on one page.
        EXPECT_FALSE(filtered->hasMore);
        EXPECT_EQ(filtered->items, expected)
            << "got " << catalogProductNames(filtered->items).toStdString();
    }
    // Picks the category case by its position in the list, so a case inserted before it must move
    // this index along. The predicate is counted over the whole catalog and must give the same
    // number as the tree's own sum for the root.
    EXPECT_EQ(totals.value(root), static_cast<qint64>(std::count_if(
                                      everything.begin(), everything.end(), cases[1].matches)))
        << "the tree's total and the category filter disagree";

    // After the last filter the list must go back to its plain first page. Taking begin() + 20 is
    // valid because the catalog was asserted to hold more than 20 products.
    syncAwait(list().resetFilters());
    EXPECT_EQ(std::get<ProductListLoaded>(listState()).items,
              std::vector<Product>(everything.begin(), everything.begin() + 20));

    // The filters only the pickers use.
    struct QueryCase
    {
        const char* name;
        ProductListQuery query;
        std::function<bool(const Product&)> matches;
    };
    ProductListQuery services;
    services.type = ProductType::service;
    // The type is left unset here, so inactive goods and inactive services are both expected.
    ProductListQuery retired;
    retired.isActive = false;
    ProductListQuery activeGoods;
    activeGoods.type = ProductType::goods;
    activeGoods.isActive = true;
    const std::vector<QueryCase> queries{
        {"services", services, [](const Product& p) { return p.type == ProductType::service; }},
        {"inactive", retired, [](const Product& p) { return !p.isActive; }},
        {"active goods", activeGoods,
         [](const Product& p) { return p.isActive && p.type == ProductType::goods; }},
    };
    for (const QueryCase& c : queries) {
        SCOPED_TRACE(c.name);
        std::vector<Product> expected;
        std::copy_if(everything.begin(), everything.end(), std::back_inserter(expected), c.matches);
        ASSERT_FALSE(expected.empty());
        // Reads through the client and not the list controller, and follows the pages, so these
        // matches may span more than one page.
        EXPECT_EQ(allProducts(c.query), expected);
    }
}

// One product is carried through the whole test, so the parts build on each other: the update
// checks rely on values set at creation, the stock adjustment on the opening quantity of 5, and
// the refusal on the quantity that adjustment left behind.
TEST_F(CatalogFlowTest, AProductFromCreationToDeletion)
{
    const ProductCategoryTree tree(loadedCategories());
    const std::vector<ProductCategoryNode> rows = tree.flatten();
    // Two rows are needed for the first and last category to differ. With a single one, the later
    // move to another category would change nothing.
    ASSERT_GE(rows.size(), 2u);
    const qint64 firstCategory = rows.front().category.id;
    const qint64 otherCategory = rows.back().category.id;
    // The list must be loaded before the create, since the test goes on to check that the list
    // shown on screen follows each change.
    loadedList();

    // The opening unit cost of 3,900,000 differs from the purchase price of 4,000,000, so the
    // average cost checked below shows which of the two the stock was valued at.
    ProductCreate values;
    values.type = ProductType::goods;
    values.code = QStringLiteral("E2E-100");
    values.name = QStringLiteral("هدفون آزمایشی سفید");
    values.categoryId = firstCategory;
    values.unit = QStringLiteral("عدد");
    values.salePrice = 5'500'000;
    values.purchasePrice = 4'000'000;
    values.description = QStringLiteral("برای آزمون");
    values.trackStock = true;
    values.minStock = 2;
    values.openingQuantity = 5;
    values.openingUnitCost = 3'900'000;
    // Typed in Persian digits with spaces, as three groups of 3, 4 and 6 digits. Normalising must
    // join them into the 13 Latin digits expected in the created product.
    values.barcodes = QStringList{normalizeBarcode(QStringLiteral("۶۲۶ ۰۰۰۰ ۰۰۰۰۱۷"))};
    const Product created = syncAwait(list().createProduct(values));

    EXPECT_EQ(created.code, values.code);
    EXPECT_EQ(created.name, values.name);
    EXPECT_EQ(created.categoryId, firstCategory);
    EXPECT_EQ(created.purchasePrice, 4'000'000);
    EXPECT_EQ(created.barcodes, QStringList{QStringLiteral("6260000000017")});
    EXPECT_EQ(created.stockQuantity, 5.0);
    EXPECT_EQ(created.minStock, 2.0);
    EXPECT_EQ(created.avgCost, 3'900'000);
    // The stock is valued at opening quantity times opening cost: 5 × 3,900,000 = 19,500,000.
    EXPECT_EQ(created.stockValue, 5 * 3'900'000);
    EXPECT_TRUE(catalogListHas(std::get<ProductListLoaded>(listState()).items, created.id))
        << "the list was not reloaded after the create";
    // The answer to the create and a separate read must agree in full, which shows that the answer
    // describes what was stored.
    EXPECT_EQ(syncAwait(products().getProduct(created.id)), created);

    // Each step's changes, then what reading the product back must show.
    struct UpdateStep
    {
        const char* name;
        bool active;
        ProductUpdate changes;
        std::function<void(const Product&)> check;
    };
    // A field left unset in an update means "keep the stored value". The rename step below depends
    // on this: it sends only a name and barcodes, then expects the category, price and code to be
    // unchanged.
    ProductUpdate move;
    move.categoryId = otherCategory;
    move.purchasePrice = 4'100'000;
    ProductUpdate rename;
    rename.name = QStringLiteral("هدفون آزمایشی مشکی");
    rename.barcodes = QStringList{QStringLiteral("6260000000024"), QStringLiteral("6260000000031")};
    // Since an unset field means "keep", emptying a field needs its own flag. Leaving out the
    // category and the price here would change nothing.
    ProductUpdate clearCategoryAndPrice;
    clearCategoryAndPrice.clearCategory = true;
    clearCategoryAndPrice.clearPurchasePrice = true;
    ProductUpdate clearTexts;
    clearTexts.clearCode = true;
    clearTexts.clearDescription = true;
    clearTexts.clearMinStock = true;
    // The order of the steps matters, because each runs on the product the previous one left. The
    // rename expects the category and price set by the move, so it must come before the step that
    // clears them, and the last step still expects the renamed name.
    const std::vector<UpdateStep> steps{
        {"new category and purchase price", true, move,
         [&](const Product& p) {
             EXPECT_EQ(p.categoryId, otherCategory);
             EXPECT_EQ(p.purchasePrice, 4'100'000);
         }},
        {"keys left out keep their values", true, rename,
         [&](const Product& p) {
             EXPECT_EQ(p.name, rename.name);
             EXPECT_EQ(p.barcodes, *rename.barcodes);
             EXPECT_EQ(p.categoryId, otherCategory);
             EXPECT_EQ(p.purchasePrice, 4'100'000);
             EXPECT_EQ(p.code, values.code);
         }},
        {"no category and no purchase price", true, clearCategoryAndPrice,
         [&](const Product& p) {
             EXPECT_EQ(p.categoryId, std::nullopt);
             EXPECT_EQ(p.purchasePrice, std::nullopt);
             EXPECT_EQ(p.salePrice, values.salePrice);
         }},
        {"code, description and minimum stock cleared", true, clearTexts,
         [&](const Product& p) {
             EXPECT_EQ(p.code, std::nullopt);
             EXPECT_EQ(p.description, std::nullopt);
             EXPECT_EQ(p.minStock, std::nullopt);
             EXPECT_EQ(p.stockQuantity, 5.0);
         }},
        {"deactivated alone",
         false,
         {},
         [&](const Product& p) {
             EXPECT_FALSE(p.isActive);
             EXPECT_EQ(p.name, rename.name);
         }},
    };
    for (const UpdateStep& step : steps) {
        SCOPED_TRACE(step.name);
        syncAwait(list().updateProduct(created.id, step.active, step.changes));
        // Checks a fresh read from the server and not the update's own answer, so a change that
        // was echoed but not stored would be caught.
        step.check(syncAwait(products().getProduct(created.id)));
    }
    // Puts back the active flag that the last update step took away, this time through the
    // controller's separate method.
    syncAwait(list().setProductActive(created.id, true));
    EXPECT_TRUE(syncAwait(products().getProduct(created.id)).isActive);

    // The quantity passed is the counted stock, not a difference. Going from 5 to 7.5 is recorded
    // as a movement of 2.5 with 7.5 afterwards, which the movement checks below confirm.
    const Product adjusted = syncAwait(
        list().adjustStock(created.id, 7.5, 4'000'000, QStringLiteral("شمارش پایان ماه")));
    EXPECT_EQ(adjusted.stockQuantity, 7.5);
    const ProductListState afterAdjust = listState();
    const auto* reloaded = std::get_if<ProductListLoaded>(&afterAdjust);
    ASSERT_TRUE(reloaded);
    const auto shown = std::find_if(reloaded->items.begin(), reloaded->items.end(),
                                    [&](const Product& p) { return p.id == created.id; });
    ASSERT_NE(shown, reloaded->items.end());
    EXPECT_EQ(shown->stockQuantity, 7.5) << "the list still shows the old stock";

    const StockMovementPage movements = syncAwait(products().listStockMovements(created.id, 1));
    // Only the creation and the adjustment leave movements, and the updates in between leave none.
    // The newest comes first, so the adjustment is at the front and the opening stock at the back.
    ASSERT_EQ(movements.data.size(), 2u);
    EXPECT_FALSE(movements.hasMore);
    const StockMovement& adjustment = movements.data.front();
    EXPECT_EQ(adjustment.type, StockMovementType::adjustment);
    EXPECT_EQ(adjustment.quantity, 2.5);
    EXPECT_EQ(adjustment.quantityAfter, 7.5);
    EXPECT_EQ(adjustment.unitCost, 4'000'000);
    EXPECT_EQ(adjustment.note, QStringLiteral("شمارش پایان ماه"));
    EXPECT_EQ(movements.data.back().type, StockMovementType::opening);
    EXPECT_EQ(movements.data.back().quantityAfter, 5.0);

    // Refusals carry the server's own words and change nothing.
    const ProductListState beforeRefusal = listState();
    // The stock already stands at 7.5, so adjusting it to 7.5 again must be refused. Without the
    // ADD_FAILURE an accepted call would pass unnoticed, because nothing would be thrown.
    try {
        syncAwait(list().adjustStock(created.id, 7.5, std::nullopt, QStringLiteral("دوباره")));
        ADD_FAILURE() << "the same quantity was accepted";
    } catch (const CatalogException& error) {
        EXPECT_FALSE(error.message().isEmpty());
        // Differing from the generic text shows that the message came from the server's answer and
        // is not the client's fallback.
        EXPECT_NE(error.message(), genericFallbackText());
    }
    EXPECT_EQ(listState(), beforeRefusal);

    // The deletion is checked in three places: the list on screen, a fresh read of the catalog and
    // the lookup by id, which must fail with a reason of its own.
    syncAwait(list().deleteProduct(created.id));
    EXPECT_FALSE(catalogListHas(std::get<ProductListLoaded>(listState()).items, created.id));
    EXPECT_FALSE(catalogListHas(allProducts(), created.id));
    try {
        syncAwait(products().getProduct(created.id));
        ADD_FAILURE() << "a deleted product is still found";
    } catch (const CatalogException& error) {
        EXPECT_NE(error.message(), genericFallbackText());
    }
}

TEST_F(CatalogFlowTest, AProductOnAnInvoiceIsNotDeleted)
{
    // A product with purchase history appears on a purchase invoice.
    std::optional<Product> used;
    std::vector<ProductPurchase> history;
    // Stops at the first product that has a purchase. The first page of purchases is enough, since
    // the history only has to be non-empty.
    for (const Product& product : allProducts()) {
        ProductPurchasePage page = syncAwait(products().listPurchases(product.id, 1));
        if (!page.data.empty()) {
            used = product;
            history = page.data;
            break;
        }
    }
    // Must be fatal, because the code below dereferences the product and takes the first entry of
    // its history.
    ASSERT_TRUE(used) << "no demo product has purchases";
    EXPECT_FALSE(history.front().supplierName.isEmpty());
    EXPECT_TRUE(history.front().date.isValid());
    EXPECT_GT(history.front().quantity, 0);

    loadedList();
    const ProductListState before = listState();
    try {
        syncAwait(list().deleteProduct(used->id));
        ADD_FAILURE() << "a product on an invoice was deleted";
    } catch (const CatalogException& error) {
        EXPECT_NE(error.message(), genericFallbackText());
    }
    // A refused delete must leave both sides alone: the list state is compared as a whole, then
    // the product is read back from the server.
    EXPECT_EQ(listState(), before);
    EXPECT_EQ(syncAwait(products().getProduct(used->id)), *used);
}

TEST_F(CatalogFlowTest, TheCategoryTreeIsBuiltFromTheServersList)
{
    // Nothing here calls reload(), so the list has to fill from the load that starts when the
    // provider is first read.
    ASSERT_TRUE(driveUntil([&] {
        return !program->read(productCategoryControllerProvider).empty();
    })) << "the first reload never filled the list";
    const std::vector<ProductCategory> list = program->read(productCategoryControllerProvider);
    EXPECT_EQ(list, syncAwait(program->read(productCategoryRepositoryProvider)->listCategories()));

    const ProductCategoryTree tree(list);
    const std::vector<ProductCategoryNode> rows = tree.flatten();
    // The rows come from walking the tree down from its roots, so a category whose chain of
    // parents reaches no root would be left out and make the row count smaller.
    ASSERT_EQ(rows.size(), list.size()) << "some category hangs under no root";
    QSet<qint64> seen;
    for (const ProductCategoryNode& row : rows) {
        // Depth starts at 0 for a root, so depth 2 is the third level.
        EXPECT_LE(row.depth, 2) << "more than three levels";
        if (row.category.parentId) {
            // Checks parent-first order by remembering the ids already passed, which is what lets
            // the rows be shown top to bottom as an indented list.
            EXPECT_TRUE(seen.contains(*row.category.parentId)) << "a child before its parent";
        }
        seen.insert(row.category.id);
    }

    // Each category's total is what the list filtered by it holds.
    const std::vector<Product> everything = allProducts();
    // Two counts are checked for each category. The total includes subcategories, while
    // productsCount covers products filed directly under it. A parent with 2 products of its own
    // and a child with 3 has a productsCount of 2 and a total of 5.
    const QHash<qint64, qint64> totals = tree.totalProductCounts();
    for (const ProductCategoryNode& row : rows) {
        SCOPED_TRACE(tree.pathLabel(row.category.id).toStdString());
        ProductListQuery query;
        query.categoryId = row.category.id;
        EXPECT_EQ(totals.value(row.category.id), static_cast<qint64>(allProducts(query).size()));
        EXPECT_EQ(row.category.productsCount,
                  std::count_if(everything.begin(), everything.end(),
                                [&](const Product& p) { return p.categoryId == row.category.id; }));
    }

    const auto deepest = std::find_if(
        rows.begin(), rows.end(), [](const ProductCategoryNode& row) { return row.depth == 2; });
    ASSERT_NE(deepest, rows.end());
    // A third-level label names three categories and so holds two separators, as in "A › B › C".
    EXPECT_EQ(tree.pathLabel(deepest->category.id).count(QStringLiteral(" › ")), 2);
}

TEST_F(CatalogFlowTest, CategoriesAreCreatedMovedAndDeleted)
{
    const ProductCategoryTree before(loadedCategories());
    const std::vector<ProductCategory> roots = before.roots();
    // The moves below go from the first root to the second, so two are needed.
    ASSERT_GE(roots.size(), 2u);

    const ProductCategory created =
        syncAwait(categories().createCategory(QStringLiteral("لوازم آزمایشی"), roots[0].id));
    EXPECT_EQ(created.parentId, roots[0].id);
    EXPECT_EQ(created.productsCount, 0);

    // The flag and the optional id together tell three requests apart: move to the top level, move
    // under a given parent, or leave the parent alone. An empty id on its own means the last, so
    // the top level needs the flag.
    struct MoveStep
    {
        const char* name;
        bool clearParent;
        std::optional<qint64> parentId;
        std::optional<qint64> expectedParent;
    };
    // The steps build on each other: the rename sends no parent and must still find the second
    // root, which the step before it set.
    const std::vector<MoveStep> steps{
        {"to the top level", true, std::nullopt, std::nullopt},
        {"under another category", false, roots[1].id, roots[1].id},
        {"renamed only: the parent stays", false, std::nullopt, roots[1].id},
    };
    for (const MoveStep& step : steps) {
        SCOPED_TRACE(step.name);
        syncAwait(categories().updateCategory(created.id, QStringLiteral("لوازم جانبی آزمایشی"),
                                              step.clearParent, step.parentId));
        // Looks in the controller's own tree, not on the server, so a list that was not refreshed
        // after the update fails here.
        const auto stored = categories().tree().byId(created.id);
        ASSERT_TRUE(stored) << "the list was not reloaded";
        EXPECT_EQ(stored->parentId, step.expectedParent);
        EXPECT_EQ(stored->name, QStringLiteral("لوازم جانبی آزمایشی"));
    }

    // A fourth level is refused with the server's reason; the list stays as it was.
    const std::vector<ProductCategoryNode> rows = before.flatten();
    const auto deepest = std::find_if(
        rows.begin(), rows.end(), [](const ProductCategoryNode& row) { return row.depth == 2; });
    ASSERT_NE(deepest, rows.end());
    // Taken after the moves, so it includes the new category. Comparing with the tree built at the
    // start of the test would fail for that reason alone.
    const std::vector<ProductCategory> listed = program->read(productCategoryControllerProvider);
    try {
        syncAwait(categories().createCategory(QStringLiteral("سطح چهارم"), deepest->category.id));
        ADD_FAILURE() << "a fourth level was accepted";
    } catch (const CatalogException& error) {
        EXPECT_NE(error.message(), genericFallbackText());
    }
    EXPECT_EQ(program->read(productCategoryControllerProvider), listed);

    syncAwait(categories().deleteCategory(created.id));
    EXPECT_FALSE(categories().tree().byId(created.id));
}

// The product export takes its filter from the list controller, so the list is narrowed first and
// the sheet must hold as many data rows as the filtered list shows.
TEST_F(CatalogFlowTest, SpreadsheetsDownloadWithTheServersFileName)
{
    loadedList();
    syncAwait(list().filterByStock(ProductStockFilter::out));
    // Counts the items loaded so far, which is the complete filter result only while the
    // out-of-stock products fit on the first page.
    const auto outOfStock = std::get<ProductListLoaded>(listState()).items.size();
    ASSERT_GT(outOfStock, 0u);

    struct DownloadCase
    {
        const char* name;
        std::function<QCoro::Task<CatalogExportFile>()> download;
        QString fileName;
        QByteArray marker;                 // the first line; empty for a blank template
        std::optional<qsizetype> dataRows; // when known
    };
    // A blank template must hold a header and no data, hence 0 rows. The row count of the category
    // export is left unset and so is not checked.
    const std::vector<DownloadCase> cases{
        {"the filtered product list", [&] { return list().exportProducts(); },
         QStringLiteral("products-export.xlsx"), "#orvane-export:products",
         static_cast<qsizetype>(outOfStock)},
        {"every category", [&] { return categories().exportCategories(); },
         QStringLiteral("product-categories-export.xlsx"), "#orvane-export:categories",
         std::nullopt},
        {"blank products sheet",
         [&] { return importer().downloadTemplate(ProductImportKind::products); },
         QStringLiteral("products-import-template.xlsx"),
         {},
         0},
        {"blank categories sheet",
         [&] { return importer().downloadTemplate(ProductImportKind::categories); },
         QStringLiteral("product-categories-import-template.xlsx"),
         {},
         0},
    };
    for (const DownloadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CatalogExportFile file = syncAwait(c.download());
        EXPECT_EQ(file.fileName, c.fileName);
        ASSERT_FALSE(file.bytes.isEmpty());
        if (!c.marker.isEmpty()) {
            EXPECT_TRUE(file.bytes.startsWith(c.marker)) << file.bytes.left(60).toStdString();
        }
        if (c.dataRows) {
            EXPECT_EQ(catalogSheetDataLines(file.bytes), *c.dataRows);
        }
    }

    // A filter the server cannot use is answered with a JSON error instead of bytes.
    const auto client = program->read(generalApiClientProvider);
    // Calls the download function directly because the controller's stock filter is an enum and
    // could not express a value such as "soon".
    try {
        syncAwait(downloadCatalogExport(client, QStringLiteral("/api/products/export"),
                                        QStringLiteral("products.xlsx"),
                                        {{QStringLiteral("stock"), QStringLiteral("soon")}}));
        ADD_FAILURE() << "an unusable filter was exported";
    } catch (const CatalogException& error) {
        EXPECT_FALSE(error.message().isEmpty());
        EXPECT_NE(error.message(), genericFallbackText()) << "the JSON error was not read";
    }
}

// A small sheet of new products: one row has a price that is not a number.
QByteArray newProductsSheet(const QByteArray& marker = {})
{
    // The marker gets a line of its own before the header. A marker made of two lines works as
    // well, because just the final newline is added here.
    QByteArray sheet = marker.isEmpty() ? QByteArray() : marker + "\n";
    // Seven columns and three rows. The first two rows share one category that the import has to
    // create. The first row has a barcode, which lets a test tell whether that column was read,
    // and the third has a word where its price should be.
    sheet += QStringLiteral("کد کالا,نام کالا,قیمت فروش,واحد,دسته,بارکد,یادداشت\n"
                            "E2E-IMP-1,چای سبز آزمایشی,1200000,بسته,نوشیدنی آزمایشی,"
                            "6260000000048,تازه\n"
                            "E2E-IMP-2,قهوه آزمایشی,2500000,بسته,نوشیدنی آزمایشی,,\n"
                            "E2E-IMP-3,فنجان آزمایشی,ارزان,عدد,,,\n")
                 .toUtf8();
    return sheet;
}

// Follows one file through the whole flow: analysis, changes to the mapping, a saved preset,
// validation, commit, two polls and the imported products. A second file of the same shape then
// shows that the preset is offered again and restores the mapping.
TEST_F(CatalogFlowTest, AnImportRunsFromAnalysisToItsCompletedJob)
{
    syncAwait(importer().pickFile(newProductsSheet(), QStringLiteral("کالاهای تازه.csv")));
    const auto mapping = awaitImport<ProductImportMappingReady>();
    ASSERT_TRUE(mapping);
    EXPECT_FALSE(mapping->analysis.isOwnExport);
    EXPECT_EQ(mapping->analysis.kind, ProductImportKind::products);
    EXPECT_EQ(mapping->analysis.headers.size(), 7);
    EXPECT_EQ(mapping->analysis.sampleRows.size(), 3u);
    EXPECT_EQ(mapping->strategy, ProductImportDuplicateStrategy::createOnly);
    const ProductImportColumnMapping& suggested = mapping->currentMapping;
    EXPECT_EQ(suggested.target(QStringLiteral("نام کالا")), ProductImportTargetField::name);
    EXPECT_EQ(suggested.target(QStringLiteral("قیمت فروش")), ProductImportTargetField::salePrice);
    EXPECT_EQ(suggested.target(QStringLiteral("یادداشت")), std::nullopt);

    // The barcode column is deliberately set to no target. The imported products must then have no
    // barcodes although the sheet holds one, which shows that the edited mapping reached the
    // server.
    importer().updateMapping(QStringLiteral("دسته"), ProductImportTargetField::category);
    importer().updateMapping(QStringLiteral("بارکد"), std::nullopt);
    // Read again from the state, since the mapping obtained earlier is a copy from before the two
    // changes.
    const ProductImportColumnMapping chosen =
        std::get<ProductImportMappingReady>(importState()).currentMapping;
    syncAwait(importer().saveCurrentMappingAsPreset(QStringLiteral("نگاشت آزمایشی")));
    const auto presets = program->read(productImportMappingPresetListControllerProvider);
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_EQ(presets.front().name, QStringLiteral("نگاشت آزمایشی"));
    EXPECT_EQ(presets.front().mapping, chosen) << "the saved mapping came back changed";

    syncAwait(importer().validate());
    const auto validated = awaitImport<ProductImportValidationReady>();
    ASSERT_TRUE(validated);
    EXPECT_EQ(validated->result.totalRows, 3);
    EXPECT_EQ(validated->result.validRows, 2);
    EXPECT_EQ(validated->result.errorRows, 1);
    ASSERT_FALSE(validated->result.errors.empty());
    // The header is row 1 and the data rows are 2, 3 and 4, so the bad price in the third data row
    // is reported at row 4.
    EXPECT_EQ(validated->result.errors.front().row, 4) << "rows are numbered as in the sheet";
    EXPECT_EQ(validated->result.errors.front().type, ProductImportRowErrorType::error);
    ASSERT_TRUE(validated->result.preview);
    EXPECT_EQ(validated->result.preview->createdCount, 2);
    // Both valid rows name the same new category, so it is counted once.
    EXPECT_EQ(validated->result.preview->categoriesCreated, 1);

    syncAwait(importer().commit());
    const auto queued = awaitImport<ProductImportJobInProgress>();
    ASSERT_TRUE(queued);
    EXPECT_EQ(queued->job.status, ProductImportJobStatus::queued);
    EXPECT_TRUE(importer().isPolling());
    // Exactly one timer may be waiting after the commit. A second one would mean that the job is
    // polled twice.
    EXPECT_EQ(clock.pendingDelays(), std::vector<std::chrono::milliseconds>{2s});

    nextPoll(standin::kImportJobQueuedFor);
    // Waits on the job's status because queued and processing share one state alternative:
    // awaitImport() would return at once with the queued job.
    ASSERT_TRUE(driveUntil([&] {
        const ProductImportFlowState state = importState();
        const auto* running = std::get_if<ProductImportJobInProgress>(&state);
        return running && running->job.status == ProductImportJobStatus::processing;
    })) << "the first tick did not read the job again";

    // Shifts of the server's time add up, so only the remainder is added. The two shifts together
    // come to kImportJobEndsAfter, the point at which the job is over.
    nextPoll(standin::kImportJobEndsAfter - standin::kImportJobQueuedFor);
    const auto completed = awaitImport<ProductImportCompleted>();
    ASSERT_TRUE(completed);
    EXPECT_EQ(completed->job.createdCount, 2);
    EXPECT_EQ(completed->job.categoriesCreated, 1);
    EXPECT_EQ(completed->job.errorReport.size(), 1u);
    EXPECT_FALSE(importer().isPolling());
    // The end of the job must leave no timer behind, or the flow would keep polling a finished
    // job.
    EXPECT_EQ(clock.pendingTimers(), 0);

    ProductListQuery imported;
    imported.q = QStringLiteral("E2E-IMP");
    const std::vector<Product> found = allProducts(imported);
    // The sheet has three codes with this prefix. Finding two shows that the row with the unusable
    // price was left out and the valid rows were kept.
    ASSERT_EQ(found.size(), 2u) << catalogProductNames(found).toStdString();
    const ProductCategoryTree tree(loadedCategories());
    for (const Product& product : found) {
        ASSERT_TRUE(product.categoryId);
        EXPECT_EQ(tree.pathLabel(*product.categoryId), QStringLiteral("نوشیدنی آزمایشی"));
        EXPECT_TRUE(product.barcodes.isEmpty()) << "an ignored column was imported";
    }

    // The next file of the same shape is offered the saved mapping.
    syncAwait(importer().pickFile(newProductsSheet(), QStringLiteral("more-items.csv")));
    const auto next = awaitImport<ProductImportMappingReady>();
    ASSERT_TRUE(next);
    ASSERT_EQ(next->analysis.mappingPresets, presets);
    // Makes the last check meaningful: if the suggestion already equalled the saved mapping,
    // applying the preset would prove nothing.
    EXPECT_NE(next->currentMapping, chosen) << "the suggestion already ignores the barcodes";
    importer().applyPreset(next->analysis.mappingPresets.front());
    EXPECT_EQ(std::get<ProductImportMappingReady>(importState()).currentMapping, chosen);
}

TEST_F(CatalogFlowTest, ACategoriesSheetBuildsTheTree)
{
    // Each row names its parent by the full path, with the same separator the tree uses in its
    // labels, and parents come before their children. An empty path puts the category at the top
    // level.
    const QByteArray sheet = QStringLiteral("نام,مسیر والد\n"
                                            "لوازم آزمایشی,\n"
                                            "کابل آزمایشی,لوازم آزمایشی\n"
                                            "رابط آزمایشی,لوازم آزمایشی › کابل آزمایشی\n")
                                 .toUtf8();
    syncAwait(importer().pickFile(sheet, QStringLiteral("categories.csv")));
    const auto mapping = awaitImport<ProductImportMappingReady>();
    ASSERT_TRUE(mapping);
    EXPECT_EQ(mapping->analysis.kind, ProductImportKind::categories);
    EXPECT_EQ(mapping->currentMapping.target(QStringLiteral("مسیر والد")),
              ProductImportTargetField::categoryParentPath);

    syncAwait(importer().validate());
    const auto validated = awaitImport<ProductImportValidationReady>();
    ASSERT_TRUE(validated);
    EXPECT_EQ(validated->result.kind, ProductImportKind::categories);
    EXPECT_EQ(validated->result.errorRows, 0);

    syncAwait(importer().commit());
    // Each tick moves the server past the end of the job, so one poll should be enough. The limit
    // of five keeps a job that never ends from hanging the test, and a job already finished at the
    // commit skips the loop.
    for (int tick = 0; tick < 5 && importer().isPolling(); ++tick) {
        nextPoll(standin::kImportJobEndsAfter);
        processEventsUntilImportSettles();
    }
    const auto completed = awaitImport<ProductImportCompleted>();
    ASSERT_TRUE(completed);
    EXPECT_EQ(completed->job.kind, ProductImportKind::categories);
    EXPECT_EQ(completed->job.createdCount, 3);
    EXPECT_TRUE(importChangesCategories(completed->job));

    const ProductCategoryTree tree(loadedCategories());
    const QSet<qint64> found = tree.searchIds(QStringLiteral("رابط آزمایشی"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(tree.pathLabel(*found.begin()),
              QStringLiteral("لوازم آزمایشی › کابل آزمایشی › رابط آزمایشی"));
}

TEST_F(CatalogFlowTest, AnUploadTheServerCannotReadEndsOnItsReason)
{
    struct UploadCase
    {
        const char* name;
        QByteArray bytes;
        QString fileName;
    };
    // The byte array is given its length because it contains zero bytes, at which a plain C string
    // would end. The file with the other extension has readable content, so its name is what has
    // to cause the refusal.
    const std::vector<UploadCase> cases{
        {"an empty file", {}, QStringLiteral("items.csv")},
        {"a binary file that is no workbook", QByteArray("\xD0\xCF\x11\xE0\0\0", 6),
         QStringLiteral("items.xlsx")},
        {"another file type", newProductsSheet(), QStringLiteral("items.txt")},
        {"a header without rows", QStringLiteral("نام کالا\n").toUtf8(),
         QStringLiteral("items.csv")},
    };
    for (const UploadCase& c : cases) {
        SCOPED_TRACE(c.name);
        syncAwait(importer().pickFile(c.bytes, c.fileName));
        const auto error = awaitImport<ProductImportError>();
        ASSERT_TRUE(error);
        EXPECT_FALSE(error->message.isEmpty());
        EXPECT_NE(error->message, genericFallbackText()) << "the server's reason was lost";
    }
}

TEST_F(CatalogFlowTest, AnotherBusinessShowsOnlyItsOwnCatalog)
{
    const ProductCategoryTree shopTree(loadedCategories());
    loadedList();
    // A category id has meaning only within its own business, while a search text carries over.
    // Both are set before the switch so that the test can tell which of them survives it.
    syncAwait(list().filterByCategory(shopTree.roots().front().id));
    syncAwait(list().search(QStringLiteral("گوشی")));

    syncAwait(session(*program).switchTenant(tenantNamed(*program, testing::kDemoMarket)));
    const auto marketCategories =
        syncAwait(program->read(productCategoryRepositoryProvider)->listCategories());
    // The refresh after the switch runs on its own, so the test waits until the controller's list
    // equals what the repository reads for the new business.
    ASSERT_TRUE(driveUntil([&] {
        return program->read(productCategoryControllerProvider) == marketCategories;
    })) << "the category list still holds the other business's categories";

    // The category was the other business's; the search text means the same here.
    ProductListQuery searched;
    searched.q = QStringLiteral("گوشی");
    // The expected page is requested with the search text alone. If the list still sent the old
    // category id, its items would not match this page.
    const ProductPage firstPage = syncAwait(products().listProducts(searched));
    EXPECT_TRUE(driveUntil([&] {
        return listState() ==
               ProductListState(ProductListLoaded{firstPage.data, firstPage.hasMore, false});
    })) << "the list does not show the first page of the business now active";
    EXPECT_EQ(list().categoryId(), std::nullopt) << "a filter of the other business survived";
    EXPECT_EQ(list().searchText(), QStringLiteral("گوشی"));
}

// Every catalog record of a demo business, read the way the screens read it.
class CatalogDemoRecordsTest : public testing::StandInFixture,
                               public ::testing::WithParamInterface<QString>
{
};

// Reads each product of the business again by id, with its movements and purchases, and compares
// it with its entry in the list. This would show a record that the client cannot read, or one that
// the list and the single read describe differently.
TEST_P(CatalogDemoRecordsTest, EveryRecordTheServerHoldsReads)
{
    auto program = signedInTo(GetParam());
    const auto repository = program->read(productRepositoryProvider);
    std::vector<Product> everything;
    ProductListQuery query;
    for (query.page = 1; query.page < 50; ++query.page) {
        const ProductPage page = syncAwait(repository->listProducts(query));
        everything.insert(everything.end(), page.data.begin(), page.data.end());
        if (!page.hasMore)
            break;
    }
    ASSERT_FALSE(everything.empty());

    int movements = 0;
    int purchases = 0;
    for (const Product& product : everything) {
        SCOPED_TRACE(product.name.toStdString());
        EXPECT_EQ(syncAwait(repository->getProduct(product.id)), product);
        // Must hold in both directions: a tracked product has a quantity, and an untracked one has
        // none, not even 0.
        EXPECT_EQ(product.trackStock, product.stockQuantity.has_value());
        for (int page = 1; page < 50; ++page) {
            const StockMovementPage read =
                syncAwait(repository->listStockMovements(product.id, page));
            for (const StockMovement& movement : read.data) {
                EXPECT_NE(movement.type, StockMovementType::unknown) << movement.id;
                EXPECT_FALSE(movement.date.isEmpty());
            }
            movements += static_cast<int>(read.data.size());
            if (!read.hasMore)
                break;
        }
        for (int page = 1; page < 50; ++page) {
            const ProductPurchasePage read = syncAwait(repository->listPurchases(product.id, page));
            purchases += static_cast<int>(read.data.size());
            if (!read.hasMore)
                break;
        }
    }
    // Without at least one movement and one purchase the loops above would have checked nothing of
    // that kind and still passed.
    EXPECT_GT(movements, 0);
    EXPECT_GT(purchases, 0);

    const auto categories =
        syncAwait(program->read(productCategoryRepositoryProvider)->listCategories());
    EXPECT_EQ(ProductCategoryTree(categories).flatten().size(), categories.size());
}

INSTANTIATE_TEST_SUITE_P(DemoBusinesses, CatalogDemoRecordsTest,
                         ::testing::Values(testing::kDemoShop, testing::kDemoMarket),
                         [](const auto& info) {
                             // GoogleTest requires unique names made of letters, digits and
                             // underscores, so fixed words are used. Any value other than the shop
                             // is labelled "market", so a third business would need a name of its
                             // own here.
                             return info.param == testing::kDemoShop ? std::string("shop")
                                                                     : std::string("market");
                         });

// How a committed job ends, by the marker its file carries.
struct ImportEndCase
{
    // Also becomes part of the test's name, with its spaces turned into underscores, so it has to
    // stay unique and free of other punctuation.
    const char* name;
    QByteArray marker;
    bool polls;     // whether the job is followed after the commit
    bool completes; // ends on the result, else on the error
    // Either 0 or 2, never 3, because one row of the sheet has an unusable price and is not
    // imported even when the job succeeds.
    qsizetype productsAfterwards;
};

// Joins the flow fixture's helpers with a test parameter, so each case runs the same steps and
// differs just in the marker its file carries.
class CatalogImportEndTest : public CatalogFlowTest,
                             public ::testing::WithParamInterface<ImportEndCase>
{
};

TEST_P(CatalogImportEndTest, TheFlowEndsOnTheJobsLastWord)
{
    const ImportEndCase& c = GetParam();
    syncAwait(importer().pickFile(newProductsSheet(c.marker), QStringLiteral("items.csv")));
    ASSERT_TRUE(awaitImport<ProductImportMappingReady>());
    syncAwait(importer().validate());
    ASSERT_TRUE(awaitImport<ProductImportValidationReady>());

    // Declared before the subscription whose callback writes to it, so it is destroyed after it.
    // Recording starts once validation is done and therefore holds only the states set from the
    // commit on.
    std::vector<std::size_t> seen;
    auto recording = program->listen(
        productImportControllerProvider,
        [&](const auto&, const ProductImportFlowState& next) { seen.push_back(next.index()); });
    syncAwait(importer().commit());
    EXPECT_EQ(importer().isPolling(), c.polls);
    for (int tick = 0; tick < 5 && importer().isPolling(); ++tick) {
        // Each poll finds the job a step on: processing, then at its end.
        nextPoll(tick == 0 ? standin::kImportJobQueuedFor : standin::kImportJobEndsAfter);
        // The count is taken after the clock has moved and before the wait, so the wait ends on a
        // state set while it runs.
        const std::size_t before = seen.size();
        ASSERT_TRUE(driveUntil([&] { return seen.size() > before; })) << "tick " << tick;
    }
    EXPECT_FALSE(importer().isPolling());

    const ProductImportFlowState end = importState();
    if (c.completes) {
        ASSERT_TRUE(std::holds_alternative<ProductImportCompleted>(end));
        EXPECT_EQ(productImportScreenToOpen(ProductImportScreen::validation, end),
                  ProductImportScreen::result)
            << "a finished job must open the result, never a blank screen";
    } else {
        ASSERT_TRUE(std::holds_alternative<ProductImportError>(end));
        EXPECT_EQ(std::get<ProductImportError>(end).message, productImportFailedText());
    }
    // Counts how often the final alternative was set since the commit. A second time would mean
    // that the end was announced twice, for instance by a poll arriving after the job had ended.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), importState().index()), 1)
        << "the end state was set more than once";

    ProductListQuery imported;
    imported.q = QStringLiteral("E2E-IMP");
    EXPECT_EQ(static_cast<qsizetype>(allProducts(imported).size()), c.productsAfterwards);
}

// The cases cover success and failure, each both directly at the commit and after polling. The
// last one combines two markers on separate lines to get a job that has already failed when the
// commit returns.
INSTANTIATE_TEST_SUITE_P(
    Jobs, CatalogImportEndTest,
    ::testing::Values(ImportEndCase{"failed", "#stand-in:fail-job", true, false, 0},
                      ImportEndCase{"finished at the commit", "#stand-in:instant-job", false, true,
                                    2},
                      ImportEndCase{"finished on a later read", {}, true, true, 2},
                      ImportEndCase{"failed at the commit",
                                    "#stand-in:fail-job\n#stand-in:instant-job", false, false, 0}),
    [](const auto& info) {
        std::string name = info.param.name;
        // Turns "finished at the commit" into "finished_at_the_commit", since GoogleTest does not
        // accept spaces in the name of a case.
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(CatalogFlowTest, AnOwnExportSkipsTheMappingAndRevalidatesOnAnotherStrategy)
{
    const std::size_t productCount = allProducts().size();
    const CatalogExportFile exported = syncAwait(products().exportProducts());

    // Listening starts before the file is picked, so a mapping step that was shown only briefly
    // would still be recorded. Looking at the final state alone would miss it.
    std::vector<std::size_t> seen;
    auto recording = program->listen(
        productImportControllerProvider,
        [&](const auto&, const ProductImportFlowState& next) { seen.push_back(next.index()); });
    syncAwait(importer().pickFile(exported.bytes, exported.fileName));
    const auto validated = awaitImport<ProductImportValidationReady>();
    ASSERT_TRUE(validated);
    // The index is taken from a freshly built state and not written as a number, so it stays right
    // if the order of the alternatives changes.
    EXPECT_TRUE(std::none_of(seen.begin(), seen.end(), [](std::size_t index) {
        return index == ProductImportFlowState(ProductImportMappingReady{}).index();
    })) << "an own export went through the mapping";
    EXPECT_TRUE(validated->result.isOwnExport);
    EXPECT_EQ(validated->strategy, ProductImportDuplicateStrategy::createOnly);
    EXPECT_EQ(validated->result.totalRows, static_cast<qint64>(productCount));
    ASSERT_TRUE(validated->result.preview);
    EXPECT_EQ(validated->result.preview->createdCount, 0) << "every row is already on file";

    syncAwait(importer().changeStrategyAndRevalidate(ProductImportDuplicateStrategy::upsert));
    const auto upsert = awaitImport<ProductImportValidationReady>();
    ASSERT_TRUE(upsert);
    EXPECT_EQ(upsert->strategy, ProductImportDuplicateStrategy::upsert);
    ASSERT_TRUE(upsert->result.preview);
    // The same rows that created nothing under createOnly must now all count as updates, which
    // shows that validation ran again with the new strategy.
    EXPECT_EQ(upsert->result.preview->updatedCount, static_cast<qint64>(productCount));
}

TEST_F(CatalogFlowTest, BarcodeLookupTellsFoundInactiveAndUnknownApart)
{
    ProductListQuery active;
    active.isActive = true;
    ProductListQuery inactive;
    inactive.isActive = false;
    const auto withBarcode = [](const std::vector<Product>& items) {
        const auto found = std::find_if(items.begin(), items.end(),
                                        [](const Product& p) { return !p.barcodes.isEmpty(); });
        // Gives an empty product when no item has a barcode, which the assertions below detect
        // before front() is called on the list.
        return found == items.end() ? Product{} : *found;
    };
    const Product sold = withBarcode(allProducts(active));
    const Product retired = withBarcode(allProducts(inactive));
    ASSERT_FALSE(sold.barcodes.isEmpty());
    ASSERT_FALSE(retired.barcodes.isEmpty()) << "the demo data has no inactive product with a code";

    // As a scanner in a Persian keyboard layout would type it.
    QString typed = toPersianDigits(sold.barcodes.front());
    // Puts a space and a zero-width non-joiner after the third digit. The lookup has to drop both,
    // as well as convert the digits, to find the product.
    typed.insert(3, QStringLiteral(" \u200C"));

    struct LookupCase
    {
        const char* name;
        QString code;
        BarcodeLookupResult expected;
    };
    // An inactive product is its own result and carries the product, so it can be told from an
    // unknown code. The code in the last case is passed with spaces around it and expected back
    // without them.
    const std::vector<LookupCase> cases{
        {"active, typed in Persian digits", typed, BarcodeFound{sold}},
        {"inactive", retired.barcodes.front(), BarcodeInactive{retired}},
        {"on no product", QStringLiteral(" 0000000000000 "),
         BarcodeNotFound{QStringLiteral("0000000000000")}},
    };
    const auto repository = program->read(productRepositoryProvider);
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(syncAwait(lookupBarcode(repository, c.code)), c.expected);
    }
}

} // namespace
} // namespace orvane

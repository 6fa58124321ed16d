/*
 * Exercises the product list controller in a provider container: the first read loads page 1, and
 * searches, filters, further pages and product changes then go to the fixture's test server. Tests
 * look at the state, which is loading, loaded or an error, and compare the recorded requests to
 * prove what was and was not sent. Where timing matters, the gate holds calls back, so a test can
 * start several tasks and let them finish in the order it picks. Tests that need a clean
 * controller put in a new container and run the base SetUp again, while the server's request log
 * carries on.
 */
#include "api/json_read.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "auth/auth_state.h"
#include "catalog/models/product.h"
#include "catalog/product_list_controller.h"
#include "catalog/product_list_state.h"
#include "catalog/product_test_support.h"

namespace orvane {
namespace {

using testing::status;
using testing::syncAwait;
using testing::TestResponse;

// Grows over the whole program run and is not set back, so compare it with a value taken
// beforehand, not with a fixed count.
int lowStockBuilds = 0;

// Stands in for the dashboard's low-stock card: counts how often it is fetched.
const FutureProvider<int> productListLowStockProbe{
    [](Ref&) -> QCoro::Task<int> { co_return ++lowStockBuilds; }};

// Adds to the product fixture a controller wired to the probe above, and helpers that turn the
// event loop until a condition holds, since loads run as coroutines and finish later than the call
// that starts them.
class ProductListControllerTest : public testing::ProductClientFixture
{
protected:
    // Containers made here are independent and start with a new controller, but they share the
    // fixture's server, clock and storage.
    std::unique_ptr<ProviderContainer> makeListContainer()
    {
        std::vector<Override> overrides;
        // The general API and the hub both point at the one test server.
        overrides.push_back(generalApiBaseUrlProvider.overrideWithValue(server.baseUrl()));
        overrides.push_back(hubBaseUrlProvider.overrideWithValue(server.baseUrl()));
        overrides.push_back(clockProvider.overrideWithValue(&clock));
        overrides.push_back(
            secureStorageProvider.overrideWithValue(std::shared_ptr<SecureStorage>(secure)));
        // Reports failure at once, so no test depends on a token exchange.
        overrides.push_back(tokenRefresherProvider.overrideWithValue(
            TokenRefresher([]() -> QCoro::Task<bool> { co_return false; })));
        // The controller is given the probe's address; the probe is a namespace-scope constant and
        // so outlives the containers.
        overrides.push_back(productListControllerProvider.overrideWith(
            [] { return std::make_shared<ProductListController>(&productListLowStockProbe); }));
        return std::make_unique<ProviderContainer>(std::move(overrides));
    }

    void SetUp() override
    {
        // The container is in place before the base SetUp runs. Tests that replace it keep this
        // order.
        container = makeListContainer();
        ProductClientFixture::SetUp();
    }

    ProductListController& controller()
    {
        // Looked up at each call, so the helper follows a test that swaps the container. The first
        // lookup creates the controller and thereby starts its first load.
        return container->read(productListControllerProvider.notifier());
    }
    // The state now; the reference stays valid until the next call.
    const ProductListState& state()
    {
        // The copy lets std::get_if point at something that outlives the statement. loadedNames
        // and startLoaded go through here too, so a pointer taken earlier must not be used after
        // calling them.
        m_shown = container->read(productListControllerProvider);
        return m_shown;
    }

    // The names of the loaded items; empty in any other state.
    std::vector<std::string> loadedNames()
    {
        std::vector<std::string> names;
        if (const auto* loaded = std::get_if<ProductListLoaded>(&state()))
            for (const Product& product : loaded->items)
                names.push_back(product.name.toStdString());
        return names;
    }

    // Reads the controller and waits for its first load to settle.
    void startLoaded()
    {
        // This read is what starts the load, so an answer meant for page 1 has to be queued
        // before. The load may settle as an error as well as a list.
        controller();
        ASSERT_TRUE(testing::driveUntil(
            [&] { return !std::holds_alternative<ProductListLoading>(state()); }));
    }

    // A failed ASSERT leaves just this helper; the calling test goes on and may report follow-up
    // failures.
    void awaitHeld(std::size_t count)
    {
        ASSERT_TRUE(testing::driveUntil([&] { return gate->heldCount() >= count; }))
            << "held " << gate->heldCount() << " of " << count;
    }

    // Waits for the end of a started task, be it a result or an error; the test looks at the
    // outcome afterwards.
    void awaitDone(const testing::Running& running)
    {
        ASSERT_TRUE(testing::driveUntil([&] { return running.done(); })) << "never finished";
    }

    // Queries in the order the server recorded them, across all containers a test has used.
    std::vector<std::string> rawQueries() const
    {
        std::vector<std::string> queries;
        for (const auto& request : server.requests())
            queries.push_back(request.rawQuery);
        return queries;
    }

private:
    ProductListState m_shown;
};

TEST_F(ProductListControllerTest, TheFirstReadLoadsPageOne)
{
    // Reading the state starts the load as well, and it is seen as loading because the event loop
    // has not yet run.
    EXPECT_TRUE(std::holds_alternative<ProductListLoading>(state()));
    startLoaded();
    const auto* loaded = std::get_if<ProductListLoaded>(&state());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->items.size(), 2u);
    EXPECT_TRUE(loaded->hasMore);
    EXPECT_FALSE(loaded->loadMoreFailed);
    // A single entry proves that looking at the state and fetching the controller started one load
    // between them.
    EXPECT_EQ(rawQueries(), std::vector<std::string>{"page=1"});
}

TEST_F(ProductListControllerTest, AFailedLoadShowsTheMessageAndAnUnreadableOneTheGenericText)
{
    server.enqueue(status(500, R"({"message":"سرور در دسترس نیست"})"));
    startLoaded();
    EXPECT_EQ(state(), ProductListState(ProductListError{QStringLiteral("سرور در دسترس نیست")}));

    // The status is 200, but a text is no product id. load() throws to its caller and also puts
    // the generic message in the state, so the list does not stay on loading.
    server.enqueue(status(200, R"({"data":[{"id":"x"}],"meta":{"current_page":1,"last_page":1}})"));
    EXPECT_THROW(syncAwait(controller().load()), MalformedAnswer);
    EXPECT_EQ(state(), ProductListState(ProductListError{QStringLiteral(
                           "خطای غیرمنتظره‌ای رخ داد. لطفاً "
                           "دوباره تلاش کنید.")}));
}

TEST_F(ProductListControllerTest, OnlyTheLatestSearchIsShownWhateverOrderTheAnswersCome)
{
    startLoaded();
    // Holding begins after the first load, which would otherwise be stuck at the gate itself.
    gate->holding = true;
    const auto first = testing::startRunning(controller().search(QStringLiteral("a")));
    const auto second = testing::startRunning(controller().search(QStringLiteral("b")));
    awaitHeld(2);
    EXPECT_TRUE(std::holds_alternative<ProductListLoading>(state()));

    // Held calls are numbered as they arrived: 1 is the search for b, which therefore finishes
    // before the older search for a.
    gate->release(1);
    awaitDone(second);
    // The fixture's server names its products after the query they were served for, two to a page,
    // so the names tell whose answer is in the list.
    EXPECT_EQ(loadedNames(), (std::vector<std::string>{"q=b&page=1", "q=b&page=1"}));

    gate->release(0);
    awaitDone(first);
    // An overtaken search ends quietly: no error for its caller and no change to the list.
    EXPECT_FALSE(first.state->error);
    EXPECT_EQ(loadedNames(), (std::vector<std::string>{"q=b&page=1", "q=b&page=1"}));
}

TEST_F(ProductListControllerTest, ASecondLoadMoreWhileOneRunsSendsNothing)
{
    startLoaded();
    gate->holding = true;
    const auto first = testing::startRunning(controller().loadMore());
    const auto second = testing::startRunning(controller().loadMore());
    // The second call ends while the first is still held back, so it returned without waiting for
    // an answer.
    awaitDone(second);
    awaitHeld(1);
    // Gives a wrongly sent second request the chance to arrive before the count is taken.
    testing::processEvents();
    EXPECT_EQ(gate->heldCount(), 1u);

    gate->release(0);
    awaitDone(first);
    EXPECT_EQ(loadedNames().size(), 4u);
    EXPECT_EQ(loadedNames().back(), "page=2");

    gate->holding = false;
    syncAwait(controller().loadMore());
    // Pages are appended, so the list grows from 2 to 4 to 6 items, and page 3 of 3 ends it.
    EXPECT_EQ(rawQueries(), (std::vector<std::string>{"page=1", "page=2", "page=3"}));
    const auto* loaded = std::get_if<ProductListLoaded>(&state());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->items.size(), 6u);
    EXPECT_FALSE(loaded->hasMore);

    // The last page is loaded: nothing more is asked for.
    syncAwait(controller().loadMore());
    // The retry flag lifts the block that a failure leaves, not the one at the last page.
    syncAwait(controller().loadMore(true));
    EXPECT_EQ(server.requestCount(), 3);
}

TEST_F(ProductListControllerTest, AFailedNextPageKeepsTheItemsAndIsRetriedOnlyWhenAsked)
{
    const struct
    {
        const char* name;
        TestResponse answer;
        bool reachesTheCaller; // not the area's error: the caller hears of it too
    } cases[] = {
        {"refused", status(500, R"({"message":"x"})"), false},
        {"unreadable",
         status(200, R"({"data":[{"id":"x"}],"meta":{"current_page":2,"last_page":3}})"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        container = makeListContainer();
        ProductClientFixture::SetUp();
        // The server records every case's requests: this case's start here.
        const auto sent = [&, from = rawQueries().size()] {
            // The start index was fixed when the lambda was made, while the log is read afresh at
            // each call.
            const std::vector<std::string> all = rawQueries();
            return std::vector<std::string>(all.begin() + std::ptrdiff_t(from), all.end());
        };
        startLoaded();
        server.enqueue(c.answer);
        // A refusal ends in the state alone. An unreadable answer marks the list in the same way
        // and is thrown to the caller besides.
        if (c.reachesTheCaller)
            EXPECT_THROW(syncAwait(controller().loadMore()), MalformedAnswer);
        else
            syncAwait(controller().loadMore());
        // The two flags are hasMore and loadMoreFailed. The items are taken from the state itself,
        // so this checks the flags and the count below checks the items.
        EXPECT_EQ(state(), ProductListState(ProductListLoaded{
                               std::get<ProductListLoaded>(state()).items, true, true}));
        EXPECT_EQ(loadedNames().size(), 2u);

        // Still page 1 and one try at page 2: without the flag a failed list sends nothing.
        syncAwait(controller().loadMore());
        EXPECT_EQ(sent().size(), 2u) << "asked again without a retry";

        syncAwait(controller().loadMore(true));
        EXPECT_EQ(sent(), (std::vector<std::string>{"page=1", "page=2", "page=2"}));
        const auto* loaded = std::get_if<ProductListLoaded>(&state());
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->items.size(), 4u);
        EXPECT_FALSE(loaded->loadMoreFailed);
    }
}

TEST_F(ProductListControllerTest, LoadMoreDoesNothingUnlessALoadedListHasMore)
{
    // Even a retry must send nothing when the last page is shown or the first load failed; a load
    // still under way is tried after the loop.
    const struct
    {
        const char* name;
        std::optional<TestResponse> firstAnswer;
        int lastPage;
    } cases[] = {
        {"last page", std::nullopt, 1},
        {"error", status(500, R"({"message":"x"})"), 3},
    };
    for (const auto& c : cases) {
        container = makeListContainer();
        ProductClientFixture::SetUp();
        // Set before the load, as the answer to page 1 already reports it. With 1 the first page
        // is also the last.
        lastPage = c.lastPage;
        if (c.firstAnswer)
            server.enqueue(*c.firstAnswer);
        startLoaded();
        const int before = server.requestCount();
        syncAwait(controller().loadMore(true));
        EXPECT_EQ(server.requestCount(), before) << c.name;
    }

    // While loading.
    container = makeListContainer();
    ProductClientFixture::SetUp();
    // Holding starts before the controller is created, so its first load stays unfinished.
    gate->holding = true;
    controller();
    awaitHeld(1);
    // This must return by itself: a loadMore that waited for the held load would not end here.
    syncAwait(controller().loadMore(true));
    EXPECT_EQ(gate->heldCount(), 1u);
}

TEST_F(ProductListControllerTest, ANextPageThatOverlapsAFreshLoadIsDropped)
{
    startLoaded();
    gate->holding = true;
    const auto more = testing::startRunning(controller().loadMore());
    awaitHeld(1);
    // The fresh load starts while page 2 of the old list is under way and lands first. The late
    // page belongs to the list from before, so the result is 2 items, not 4.
    const auto fresh = testing::startRunning(controller().load());
    awaitHeld(2);

    gate->release(1);
    awaitDone(fresh);
    gate->release(0);
    awaitDone(more);
    const auto* loaded = std::get_if<ProductListLoaded>(&state());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->items.size(), 2u);
    EXPECT_FALSE(loaded->loadMoreFailed);

    // The dropped page did not move the page number: the next page is 2 again.
    gate->holding = false;
    syncAwait(controller().loadMore());
    EXPECT_EQ(server.requests().back().rawQuery, "page=2");
}

TEST_F(ProductListControllerTest, FiltersTravelWithEveryListRequestAndTheExport)
{
    startLoaded();
    // A change keeps the other filters and goes back to page 1; loadMore repeats them for page 2,
    // and the export sends them without a page.
    syncAwait(controller().filterByCategory(7));
    syncAwait(controller().filterByStock(ProductStockFilter::low));
    syncAwait(controller().search(QStringLiteral("چای+")));
    syncAwait(controller().loadMore());
    // Queued right before the export, because the next request takes the queued answer.
    server.enqueue(TestResponse(200, "xlsx", "application/octet-stream"));
    const CatalogExportFile file = syncAwait(controller().exportProducts());
    EXPECT_EQ(file.fileName, QStringLiteral("products.xlsx"));
    syncAwait(controller().search(std::nullopt));
    syncAwait(controller().resetFilters());
    // With nothing left to clear, the second reset sends no request, so the expected list ends
    // with one plain page=1.
    syncAwait(controller().resetFilters());

    // The search text as percent-encoded UTF-8. The typed plus has to travel as %2B, since a bare
    // + may be read as a blank.
    const std::string filtered = "q=%DA%86%D8%A7%DB%8C%2B&category_id=7&stock=low";
    EXPECT_EQ(rawQueries(), (std::vector<std::string>{
                                "page=1",
                                "category_id=7&page=1",
                                "category_id=7&stock=low&page=1",
                                filtered + "&page=1",
                                filtered + "&page=2",
                                filtered,
                                "category_id=7&stock=low&page=1",
                                "page=1",
                            }));
    EXPECT_EQ(server.requests()[5].path, "/api/products/export");
    EXPECT_FALSE(controller().searchText() || controller().categoryId() ||
                 controller().stockFilter());
}

TEST_F(ProductListControllerTest, EveryChangeReloadsPageOneAndAFailedOneReloadsNothing)
{
    startLoaded();
    // Two pages are loaded first, so that the later single item shows a return to page 1 and not
    // an addition to the old list.
    syncAwait(controller().loadMore());
    ASSERT_EQ(loadedNames().size(), 4u);
    // Answers by method: a deletion gets an empty 204, other writes get product 5, and a read gets
    // one product under a different name that marks a reloaded list.
    server.setHandler([](const testing::TestRequest& request) {
        if (request.method == "DELETE")
            return TestResponse(204, "");
        if (request.method != "GET")
            return TestResponse(200, testing::productAnswerText(5, "تغییر"));
        return TestResponse(200, R"({"data":[)" + testing::productJsonText(1, "تازه") +
                                     R"(],"meta":{"current_page":1,"last_page":1}})");
    });

    const struct
    {
        const char* name;
        std::function<QCoro::Task<>(ProductListController&)> change;
        const char* line;
        const char* body;
    } cases[] = {
        {"create",
         [](ProductListController& c) -> QCoro::Task<> {
             ProductCreate values;
             values.name = QStringLiteral("تغییر");
             const Product created = co_await c.createProduct(values);
             EXPECT_EQ(created.id, 5);
         },
         "POST /api/products", nullptr},
        {"update",
         [](ProductListController& c) {
             ProductUpdate changes;
             // Clearing sends category_id as null, whereas fields left unset do not appear in the
             // body at all.
             changes.clearCategory = true;
             return c.updateProduct(5, true, changes);
         },
         "PATCH /api/products/5", R"({"category_id":null,"is_active":true})"},
        {"deactivate", [](ProductListController& c) { return c.setProductActive(5, false); },
         "PATCH /api/products/5", R"({"is_active":false})"},
        {"delete", [](ProductListController& c) { return c.deleteProduct(5); },
         "DELETE /api/products/5", nullptr},
        {"adjust stock",
         [](ProductListController& c) -> QCoro::Task<> {
             // The absent third argument leaves no key in the body, and the quantity is sent as a
             // floating-point number, 3.0.
             const Product updated =
                 co_await c.adjustStock(5, 3, std::nullopt, QStringLiteral("شمارش"));
             EXPECT_EQ(updated.name, QStringLiteral("تغییر"));
         },
         "POST /api/products/5/stock-adjustments", R"({"new_quantity":3.0,"note":"شمارش"})"},
    };
    for (const auto& c : cases) {
        const std::size_t before = server.requests().size();
        syncAwait(c.change(controller()));
        const auto lines = requestLines();
        // Exactly two requests follow: the change at index before and the reload right after it.
        // ASSERT guards the two index reads below.
        ASSERT_EQ(lines.size(), before + 2) << c.name;
        EXPECT_EQ(lines[before], c.line) << c.name;
        EXPECT_EQ(lines[before + 1], "GET /api/products?page=1") << c.name;
        if (c.body) {
            EXPECT_EQ(server.requests()[before].body, c.body) << c.name;
        }
        EXPECT_EQ(loadedNames(), std::vector<std::string>{"تازه"}) << c.name;
    }

    // The queued refusal is served ahead of the handler set above.
    server.enqueue(status(422, R"({"message":"این کالا در فاکتور استفاده شده است."})"));
    // A copy, because the reference from state() is overwritten by the next call.
    const ProductListState shown = state();
    const std::size_t before = server.requests().size();
    try {
        syncAwait(controller().deleteProduct(5));
        ADD_FAILURE() << "the refused deletion succeeded";
    } catch (const CatalogException& error) {
        EXPECT_EQ(error.message(), QStringLiteral("این کالا در فاکتور استفاده شده است."));
    }
    // The refused deletion alone was sent; no reload followed.
    EXPECT_EQ(server.requests().size(), before + 1);
    EXPECT_EQ(state(), shown);
}

TEST_F(ProductListControllerTest, EveryFreshLoadFetchesTheLowStockCardAgain)
{
    // Not shown: a load creates nothing.
    startLoaded();
    EXPECT_FALSE(container->exists(productListLowStockProbe));

    const Subscription card = container->listen(productListLowStockProbe, [](auto&&...) {});
    // Lets the build caused by listening finish, so it is not counted as the result of a search.
    testing::processEvents();
    for (int load = 1; load <= 2; ++load) {
        // Both rounds search for the same text; the second one still counts as a fresh load.
        const int before = lowStockBuilds;
        syncAwait(controller().search(QStringLiteral("x")));
        ASSERT_TRUE(testing::driveUntil([&] { return lowStockBuilds > before; })) << load;
        // Another turn of the loop would bring a surplus build to light before the exact count.
        testing::processEvents();
        EXPECT_EQ(lowStockBuilds, before + 1) << load;
    }
}

TEST_F(ProductListControllerTest, ANewActiveBusinessDropsTheCategoryAndReloads)
{
    // The list screen is open.
    const Subscription screen = container->listen(productListControllerProvider, [](auto&&...) {});
    startLoaded();
    syncAwait(controller().filterByCategory(12));
    syncAwait(controller().search(QStringLiteral("x")));
    auto& auth = container->read(authControllerProvider.notifier());
    // The 1 is the active business; the listening above keeps the list alive to react to it.
    auth.setState(AuthAuthenticated{{}, 1});
    // Four requests: the first load, the category, the search, and the reload caused by the new
    // business.
    ASSERT_TRUE(testing::driveUntil([&] { return server.requestCount() == 4; }));
    EXPECT_EQ(server.requests().back().rawQuery, "q=x&page=1");
    EXPECT_FALSE(controller().categoryId());
    EXPECT_EQ(controller().searchText(), QStringLiteral("x"));

    // The same business again changes nothing.
    syncAwait(controller().filterByCategory(30));
    auth.setState(AuthAuthenticated{{}, 1});
    testing::processEvents();
    // The fifth request is the filter by category 30; setting the same business again added none.
    EXPECT_EQ(server.requestCount(), 5);
    EXPECT_EQ(controller().categoryId(), 30);
}

} // namespace
} // namespace orvane

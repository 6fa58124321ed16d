/*
 * Drives the two paged histories of a product, stock movements and purchases, against the
 * fixture's server, whose handler hands out queued answers in order and logs what was asked. A
 * test queues its answers first, then calls watched, which subscribes to product 7 and waits for
 * page 1 to settle. After that it calls loadMore or load and looks into the state variant. The
 * subscription is kept in the fixture, so the controller lives on between calls until release
 * drops it.
 */
#include "api/connection_status.h"
#include "catalog/catalog_providers.h"
#include "catalog/product_history_controllers.h"
#include "support/general_client_fixture.h"

#include <deque>
#include <mutex>
#include <string>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::syncAwait;
using testing::TestRequest;
using testing::TestResponse;

// A page with a single movement whose id tells the pages apart. Arguments (1, 1, 2) leave a
// further page to load, (2, 2, 2) do not.
std::string movementsPage(qint64 id, int page, int lastPage)
{
    const Json movement{
        {"id", id},       {"type", "sale"}, {"quantity", "-1"},     {"quantity_after", "4"},
        {"unit_cost", 0}, {"value", 0},     {"date", "2024-03-20"}, {"invoice_id", nullptr},
        {"note", nullptr}};
    return Json{{"data", Json::array({movement})},
                {"meta", {{"current_page", page}, {"last_page", lastPage}}}}
        .dump();
}

// The supplier's name is read from the nested party object, and the null landed cost is an
// accepted value, not a failure.
std::string purchasesPage(qint64 invoiceId, int page, int lastPage)
{
    const Json purchase{{"invoice_id", invoiceId},
                        {"number", "P-1"},
                        {"date", "2024-03-20T10:00:00Z"},
                        {"party", {{"id", 3}, {"name", "پخش البرز"}}},
                        {"quantity", "2"},
                        {"unit_price", 1000},
                        {"landed_unit_cost", nullptr},
                        {"net_total", 2000}};
    return Json{{"data", Json::array({purchase})},
                {"meta", {{"current_page", page}, {"last_page", lastPage}}}}
        .dump();
}

class ProductHistoryControllersTest : public testing::GeneralClientFixture
{
protected:
    void SetUp() override
    {
        server.setHandler([this](const TestRequest& request) {
            std::lock_guard lock(m_mutex);
            m_asked.push_back(request.path + "?" + request.rawQuery);
            // A request beyond the queued answers gets a 404 with a message, so it surfaces as a
            // failed load instead of leaving the test waiting.
            if (m_answers.empty())
                return TestResponse(404, R"({"message":"no answer"})");
            TestResponse next = m_answers.front();
            m_answers.pop_front();
            return next;
        });
    }

    void answer(TestResponse response)
    {
        std::lock_guard lock(m_mutex);
        m_answers.push_back(std::move(response));
    }
    std::vector<std::string> asked()
    {
        // The log is copied under the lock, so a caller can compare it without holding the mutex.
        std::lock_guard lock(m_mutex);
        return m_asked;
    }

    // Watches the history of product 7 and waits until its first page has settled.
    template<typename Controller, typename Record>
    Controller& watched(const Family<qint64, NotifierProvider<Controller>>& family)
    {
        // Listening comes before the read so that the controller outlives this method; the
        // callback may be empty because just the subscription matters.
        m_watch = container->listen(family(7), [](const auto&, const auto&) {});
        Controller& controller = container->read(family(7).notifier());
        // An error counts as settled too, so a failing first page ends this wait as a loaded one
        // does.
        EXPECT_TRUE(driveUntil(
            [&] { return !std::holds_alternative<ProductHistoryLoading>(controller.state()); }));
        return controller;
    }

    // Lets go of the history, which nothing else watches, so that it is freed.
    template<typename Controller>
    void release(const Family<qint64, NotifierProvider<Controller>>& family)
    {
        // Assigning an empty subscription ends the listening. The provider goes away later, on the
        // event loop, hence the wait.
        m_watch = {};
        EXPECT_TRUE(driveUntil([&] { return !container->exists(family(7)); }));
    }

private:
    // Covers both the queue and the log, which the server's handler and the test's own calls
    // share.
    std::mutex m_mutex;
    std::deque<TestResponse> m_answers;
    std::vector<std::string> m_asked;
    Subscription m_watch;
};

TEST_F(ProductHistoryControllersTest, AFailedFurtherPageKeepsItsMessageUntilItsRetryLands)
{
    // One answer for each expected request: page 1 of 2, the refused page 2, and page 2 again for
    // the retry.
    answer(TestResponse(200, movementsPage(1, 1, 2)));
    answer(TestResponse(422, R"({"message":"صفحه نیامد."})"));
    answer(TestResponse(200, movementsPage(2, 2, 2)));
    auto& controller =
        watched<StockMovementsController, StockMovement>(stockMovementsControllerProvider);
    using Loaded = ProductHistoryLoaded<StockMovement>;

    syncAwait(controller.loadMore());
    // The pointer leads into the controller's own state, so it is taken anew after the retry has
    // replaced that state.
    const auto* failed = std::get_if<Loaded>(&controller.state());
    ASSERT_NE(failed, nullptr);
    EXPECT_TRUE(failed->loadMoreFailed);
    EXPECT_EQ(failed->loadMoreError, QStringLiteral("صفحه نیامد."));
    EXPECT_EQ(failed->items.size(), 1u) << "the first page stays";

    // Only a retry asks again after a failure.
    syncAwait(controller.loadMore());
    EXPECT_EQ(asked().size(), 2u);
    syncAwait(controller.loadMore(true));
    const auto* grown = std::get_if<Loaded>(&controller.state());
    ASSERT_NE(grown, nullptr);
    EXPECT_FALSE(grown->loadMoreFailed);
    EXPECT_EQ(grown->loadMoreError, QString());
    ASSERT_EQ(grown->items.size(), 2u);
    EXPECT_EQ(grown->items[1].id, 2);
    EXPECT_FALSE(grown->hasMore);
    // The page number moves when a page lands. The refused attempt left it at 1, which is why
    // page=2 is asked for twice.
    EXPECT_EQ(controller.page(), 2);
    EXPECT_EQ(asked(), (std::vector<std::string>{"/api/products/7/stock-movements?page=1",
                                                 "/api/products/7/stock-movements?page=2",
                                                 "/api/products/7/stock-movements?page=2"}));
}

// Whatever fails, the sheet gets a message to show: the server's own, else the generic text.
TEST_F(ProductHistoryControllersTest, EveryFailureEndsAsAMessage)
{
    // Both answers with status 200 fail while they are being read, so they carry no server message
    // and the generic text is expected.
    const struct
    {
        const char* name;
        TestResponse failure;
        QString message;
    } cases[] = {
        {"a refusal", TestResponse(403, R"({"message":"دسترسی ندارید."})"),
         QStringLiteral("دسترسی ندارید.")},
        {"an answer that is not JSON", TestResponse(200, "<html>down</html>"),
         genericFallbackText()},
        {"records of the wrong shape", TestResponse(200, R"({"data":[{"invoice_id":"x"}]})"),
         genericFallbackText()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answer(c.failure);
        auto& controller = watched<ProductPurchasesController, ProductPurchase>(
            productPurchasesControllerProvider);
        const auto* error = std::get_if<ProductHistoryError>(&controller.state());
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->message, c.message);

        // Its retry reads page 1 again; the same failure of page 2 marks the list with it.
        answer(TestResponse(200, purchasesPage(41, 1, 2)));
        syncAwait(controller.load());
        answer(c.failure);
        syncAwait(controller.loadMore());
        const auto* loaded =
            std::get_if<ProductHistoryLoaded<ProductPurchase>>(&controller.state());
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(loaded->items.size(), 1u);
        EXPECT_EQ(loaded->items[0].invoiceId, 41);
        EXPECT_EQ(loaded->items[0].supplierName, QStringLiteral("پخش البرز"));
        EXPECT_TRUE(loaded->loadMoreFailed);
        EXPECT_EQ(loaded->loadMoreError, c.message);
        EXPECT_EQ(asked().back(), "/api/products/7/purchases?page=2");
        // The next case starts from nothing read.
        release(productPurchasesControllerProvider);
    }
}

} // namespace
} // namespace orvane

// The product list's states against a scripted server: loading, a failed first page and its
// retry, the two empty texts, a failed further page and its retry up to the end of the list;
// an export whose file name is hostile or whose answer is an error; and the insights strip and
// action, shown only to users who may see reports, its card shown once.

#include "catalog/catalog_providers.h"
#include "catalog/product_list_controller.h"
#include "catalog/stock_text.h"
#include "dashboard/dashboard_providers.h"
#include "dashboard/models/product_insights.h"
#include "features/catalog/product_insights_strip.h"
#include "features/catalog/product_list_page.h"
#include "features/catalog/stock_adjust_dialog.h"
#include "features/catalog/stock_movements_sheet.h"
#include "formatting/currency_unit.h"
#include "formatting/formatting_providers.h"
#include "formatting/money_format.h"
#include "platform/testing/sync_await.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "preferences/preferences_providers.h"
#include "preferences/user_preferences_controller.h"
#include "support/general_client_fixture.h"
#include "support/kept_back_answer.h"
#include "support/typing.h"
#include "widgets/catalog_chip.h"
#include "widgets/empty_state_view.h"
#include "widgets/error_state_view.h"
#include "widgets/kit/sheet_rows.h"
#include "widgets/paged_list_footer.h"
#include "widgets/paged_list_view.h"
#include "widgets/signal_colors.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <map>
#include <mutex>
#include <optional>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::driveUntil;
using testing::processEvents;
using testing::TestRequest;
using testing::TestResponse;

// A full product row built from its id alone. Ids therefore tell rows apart in the list checks.
// The same row also serves as the body of a successful stock adjustment for product 7.
Json productJson(qint64 id)
{
    return Json{
        {"id", id},          {"type", "goods"},          {"name", "کالای " + std::to_string(id)},
        {"unit", "عدد"},     {"sale_price", 1000},       {"is_tax_exempt", false},
        {"is_active", true}, {"barcodes", Json::array()}};
}

// Answers by "METHOD path"; a path without an answer gets 404. Pages of products are made up by
// number, 20 a page, up to `lastPage`.
class ScriptedCatalog
{
public:
    // Sets the standing answer to a route. A second call for the same route replaces the first,
    // which is how a test turns a lasting refusal into a success halfway through.
    void answer(const std::string& route, TestResponse response)
    {
        std::lock_guard lock(m_mutex);
        m_answers.insert_or_assign(route, std::move(response));
    }
    // The next `count` answers to `route` are `response`, then it answers as before.
    void answerNext(const std::string& route, TestResponse response, int count = 1)
    {
        std::lock_guard lock(m_mutex);
        // Answers queue behind those already scripted for the route and are served in that order,
        // so a test can script a first page, then a failure, then the second page before it opens
        // anything.
        for (int i = 0; i < count; ++i)
            m_once[route].push_back(response);
    }
    // Sets how many pages the made-up product list claims to have. At 0, the starting value, the
    // list is empty.
    void setPages(int lastPage)
    {
        std::lock_guard lock(m_mutex);
        m_lastPage = lastPage;
    }

    // Picks the answer in a fixed order: a queued one-time answer, then the standing answer, then
    // the made-up products or the empty category list, and last a 404. The lock covers only the
    // choosing, since a response's delay is part of the returned value and is not waited for here.
    TestResponse handle(const TestRequest& request)
    {
        std::lock_guard lock(m_mutex);
        // The query is left out of the route, so every page of one path draws from the same queue.
        // Tests that script several pages rely on the order of the requests, not on their page
        // numbers.
        const std::string route = request.method + " " + request.path;
        // A queue that has run out stays in the map as an empty vector, so finding the route is
        // not enough: without the emptiness check, front() would be called on nothing.
        if (auto once = m_once.find(route); once != m_once.end() && !once->second.empty()) {
            TestResponse response = once->second.front();
            once->second.erase(once->second.begin());
            return response;
        }
        if (const auto it = m_answers.find(route); it != m_answers.end())
            return it->second;
        if (route == "GET /api/products") {
            const QUrlQuery query(QString::fromStdString(request.rawQuery));
            // A missing or unreadable page number converts to 0 and is raised to 1, so a request
            // without a page gets the first one.
            const int page = std::max(1, query.queryItemValue(QStringLiteral("page")).toInt());
            // Ids are the page times 100 plus the place in the page: page 1 holds 101 to 120 and
            // page 2 holds 201 to 220, so no id repeats across pages. The requested page is not
            // compared with the last one; only last_page in the meta tells the client where the
            // list ends.
            Json data = Json::array();
            if (m_lastPage > 0)
                for (int i = 1; i <= 20; ++i)
                    data.push_back(productJson(page * 100 + i));
            return {200,
                    Json{{"data", data},
                         {"meta", {{"current_page", page}, {"last_page", std::max(1, m_lastPage)}}}}
                        .dump()};
        }
        // An empty category list by default, so that a test about products need not script the
        // categories.
        if (route == "GET /api/product-categories")
            return {200, R"({"data":[]})"};
        return {404, R"({"message":"no route"})"};
    }

private:
    // Guards the three members below, which the test body writes while the server's handler reads
    // them.
    std::mutex m_mutex;
    std::map<std::string, TestResponse> m_answers;
    std::map<std::string, std::vector<TestResponse>> m_once;
    int m_lastPage = 0;
};

// Joins the scripted catalog, a container with its outside dependencies overridden and a window
// holding the real page. The constructor only prepares the server and the container; a test calls
// open() itself, so that it can script answers before the page sends its first request.
class ProductListStatesTest : public testing::GeneralClientFixture
{
protected:
    ProductListStatesTest()
    {
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        activeTenant = 1;
        storeSession(QStringLiteral("token"));
        // The handler captures its own copy of the shared pointer, so the script lives as long as
        // the handler does and does not depend on the fixture's member.
        server.setHandler(
            [catalog = catalog](const TestRequest& request) { return catalog->handle(request); });
        container = makeContainerWithChooser();
    }

    // The page was built on the container, so the window goes first and the events it leaves
    // behind are processed while the container and the server still exist. The container goes
    // last, after the server has stopped answering.
    ~ProductListStatesTest() override
    {
        window.reset();
        processEvents(5);
        server.stop();
        container.reset();
    }

    // As the fixture's scope, with a save dialog that is always cancelled and records the name
    // it was offered.
    std::unique_ptr<ProviderContainer>
    makeContainerWithChooser(std::vector<Override> overrides = {})
    {
        // Both base URLs point at the one test server, so whichever API a request is meant for, it
        // ends up in the same script and the same request record. The caller's own overrides come
        // before these in the vector.
        overrides.push_back(generalApiBaseUrlProvider.overrideWithValue(server.baseUrl()));
        overrides.push_back(hubBaseUrlProvider.overrideWithValue(server.baseUrl()));
        overrides.push_back(clockProvider.overrideWithValue(&clock));
        overrides.push_back(
            secureStorageProvider.overrideWithValue(std::shared_ptr<SecureStorage>(secure)));
        overrides.push_back(activeTenantReaderProvider.overrideWithValue(activeTenantReader()));
        // Refreshing a token reports failure at once and sends nothing, so no extra request from
        // it appears among those the tests count.
        overrides.push_back(tokenRefresherProvider.overrideWithValue(
            TokenRefresher([]() -> QCoro::Task<bool> { co_return false; })));
        overrides.push_back(
            catalogSaveLocationChooserProvider.overrideWithValue(CatalogSaveLocationChooser(
                [this](CatalogSaveRequest request) -> QCoro::Task<std::optional<QString>> {
                    // The name is recorded before the dialog reports a cancel, so a test can wait
                    // for an entry here and then judge the name, while no file is ever written.
                    proposedNames.push_back(request.proposedName);
                    co_return std::nullopt;
                })));
        return std::make_unique<ProviderContainer>(std::move(overrides));
    }

    // Builds the window anew. The page and the snack bar host are children of the window, so both
    // raw pointers are valid only until the window is reset.
    void open(int width = 480)
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        page = new ProductListPage(*container, std::nullopt, window.get());
        layout->addWidget(page);
        snackBars = new SnackBarHost(window.get(), clock);
        window->resize(width, 800);
        window->show();
        processEvents();
    }

    // The page of the first stacked widget found under the window; the caller compares its object
    // name with the key of the expected state.
    QWidget* currentState() { return window->findChild<QStackedWidget*>()->currentWidget(); }
    // Returns the state by value. A caller that wants std::get_if must first keep it in a local,
    // because the pointer it gets back points into that local.
    ProductListState listState() { return container->read(productListControllerProvider); }
    // Finds by type and object name; a null QString matches any name. Qt calls a widget visible
    // only when its ancestors are shown too, so children of a stacked widget's hidden pages are
    // passed over, and a null result means that nothing of the kind is on screen.
    template<typename W = QWidget> W* visible(const QString& key)
    {
        for (W* widget : window->findChildren<W*>(key))
            if (widget->isVisible())
                return widget;
        return nullptr;
    }
    void click(const QString& key)
    {
        // The assertion leaves only this helper when the button is missing. The test is marked as
        // failed, but its body goes on after the call.
        auto* button = visible<QAbstractButton>(key);
        ASSERT_NE(button, nullptr) << key.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        processEvents();
    }
    // Joins the texts of all labels in the current bar with spaces, and gives an empty string when
    // no bar is shown. A comparison with a bare message therefore also fails if the bar carries
    // further label text.
    QString snackText()
    {
        QWidget* bar = snackBars->current();
        if (!bar)
            return {};
        QStringList texts;
        for (QLabel* label : bar->findChildren<QLabel*>())
            texts << label->text();
        return texts.join(u' ');
    }
    // Puts the loaded state straight into the controller, with no request for preferences. Each
    // call starts from fresh preferences, so the given permissions replace the earlier ones
    // instead of adding to them; leaving one out withdraws it.
    void setPreferences(QSet<QString> permissions)
    {
        UserPreferences preferences;
        preferences.permissions = std::move(permissions);
        container->read(userPreferencesControllerProvider.notifier())
            .setState(UserPreferencesLoaded{preferences});
        processEvents();
    }

    // Created by its member initializer, before the constructor body copies the pointer into the
    // server's handler.
    std::shared_ptr<ScriptedCatalog> catalog = std::make_shared<ScriptedCatalog>();
    // One entry for each time the save dialog was asked for, so its size also tells that a failed
    // export never got that far.
    std::vector<QString> proposedNames;
    std::unique_ptr<QWidget> window;
    ProductListPage* page = nullptr;
    SnackBarHost* snackBars = nullptr;
};

TEST_F(ProductListStatesTest, LoadingErrorRetryAndBothEmptyTexts)
{
    // A delay of 60 seconds keeps the first load unanswered, so the loading state can be looked at
    // without a race.
    catalog->answerNext("GET /api/products", TestResponse(200, "{}", "application/json", {}, 60s));
    open();
    ASSERT_TRUE(driveUntil([&] { return server.requestCount() >= 1; }));
    EXPECT_EQ(currentState()->objectName(), ProductListPage::kLoadingKey);

    // The held first load is overtaken by the page's own reset only when a filter was set, so
    // it still holds: fail the next one instead by reloading.
    catalog->answerNext("GET /api/products",
                        TestResponse(422, R"({"message":"فهرست در دسترس نیست."})"));
    // Starts a second load while the first is still held. It takes the queued 422, and the
    // server's own message must reach the error view.
    runDetached(container->read(productListControllerProvider.notifier()).load());
    ASSERT_TRUE(driveUntil([&] { return std::holds_alternative<ProductListError>(listState()); }));
    processEvents();
    auto* error = visible<ErrorStateView>(QString());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->message(), QStringLiteral("فهرست در دسترس نیست."));

    // The queue is used up by now, so the retry gets a made-up page. No pages were set, so it is
    // an empty list that counts as loaded and leads to the empty text.
    click(ErrorStateView::kRetryObjectName);
    ASSERT_TRUE(driveUntil([&] { return std::holds_alternative<ProductListLoaded>(listState()); }));
    processEvents();
    auto* empty = visible<QLabel>(EmptyStateView::kMessageObjectName);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), ProductListPage::kEmptyText);
    EXPECT_NE(visible(EmptyStateView::kActionObjectName), nullptr);

    // Only a stock filter set: the other text, and no action.
    click(ProductListPage::kStockLowKey);
    // The state was already loaded before the click, so waiting for that alone would pass at once
    // and check the old text. The filter must be set as well.
    ASSERT_TRUE(driveUntil([&] {
        return std::holds_alternative<ProductListLoaded>(listState()) &&
               container->read(productListControllerProvider.notifier()).stockFilter();
    }));
    processEvents();
    empty = visible<QLabel>(EmptyStateView::kMessageObjectName);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), ProductListPage::kNoMatchText);
    EXPECT_EQ(visible(EmptyStateView::kActionObjectName), nullptr);
}

// Checks that a refused second page leaves the first 20 rows alone, and that the footer's retry
// adds the rest in place of starting over.
TEST_F(ProductListStatesTest, AFailedFurtherPageKeepsTheRowsAndItsRetryReachesTheEnd)
{
    catalog->setPages(2);
    open();
    ASSERT_TRUE(driveUntil([&] {
        const ProductListState state = listState();
        const auto* loaded = std::get_if<ProductListLoaded>(&state);
        return loaded && loaded->items.size() == 20;
    }));
    processEvents();
    // Queued only once the first page is in; any earlier, the first load would take this refusal
    // itself.
    catalog->answerNext("GET /api/products", TestResponse(422, R"({"message":"بعدی نیامد."})"));
    auto* list = visible<PagedListView>(ProductListPage::kListKey);
    ASSERT_NE(list, nullptr);
    // Jumping to the bottom is what makes the list ask for its next page; no button is pressed for
    // it.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    ASSERT_TRUE(driveUntil([&] {
        const ProductListState state = listState();
        const auto* loaded = std::get_if<ProductListLoaded>(&state);
        return loaded && loaded->loadMoreFailed;
    }));
    processEvents();
    auto* footer = visible<PagedListFooter>(ProductListPage::kFooterKey);
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->mode(), PagedListFooter::Mode::failed);
    EXPECT_EQ(list->model()->rowCount(), 20) << "the loaded rows stay";
    // The last loaded row is the twentieth of page 1, with id 100 + 20 = 120.
    EXPECT_EQ(list->model()->index(19, 0).data(PagedListView::kKeyRole).toString(),
              ProductListPage::rowKey(120));

    click(PagedListFooter::kRetryObjectName);
    ASSERT_TRUE(driveUntil([&] {
        const ProductListState state = listState();
        const auto* loaded = std::get_if<ProductListLoaded>(&state);
        // Both conditions matter: 40 items show that the second page was added to the first, and
        // the cleared hasMore shows that last_page 2 was recognised as the end.
        return loaded && loaded->items.size() == 40 && !loaded->hasMore;
    }));
    processEvents();
    EXPECT_EQ(footer->mode(), PagedListFooter::Mode::none);
    ASSERT_TRUE(list->isVisible());
    // The count is asserted first because the loop reads 40 rows. Its expected ids are 100 + 0 + 1
    // = 101 for row 0 and 120 for row 19, then 180 + 20 + 1 = 201 for row 20 and 220 for row 39.
    ASSERT_EQ(list->model()->rowCount(), 40);
    // The second page follows the first, in the server's order.
    for (int row = 0; row < 40; ++row)
        EXPECT_EQ(list->model()->index(row, 0).data(PagedListView::kKeyRole).toString(),
                  ProductListPage::rowKey((row < 20 ? 100 : 180) + row + 1))
            << row;
}

TEST_F(ProductListStatesTest, ExportNamesTheFileSafelyAndShowsTheServersRefusal)
{
    catalog->setPages(1);
    open();
    ASSERT_TRUE(driveUntil([&] { return std::holds_alternative<ProductListLoaded>(listState()); }));
    // The offered name climbs out of its folder, holds a right-to-left override before its ending
    // and ends in .exe. Four backslashes in the source are two in the header, which a quoted
    // header string reads as one escaped backslash. The hex escape stops before the s, since s is
    // no hex digit.
    catalog->answerNext(
        "GET /api/products/export",
        TestResponse(
            200, "PK-sheet", "application/octet-stream",
            {{"Content-Disposition",
              "attachment; filename=\"..\\\\..\\\\Windows\\\\evil\xE2\x80\xAEslx.exe\""}}));
    // The export entry is a QAction and not a widget, so visible() cannot find it; it is looked up
    // by name and triggered directly.
    window->findChild<QAction*>(ProductListPage::kExportMenuKey)->trigger();
    ASSERT_TRUE(driveUntil([&] { return !proposedNames.empty(); }));
    const QString name = proposedNames.front();
    EXPECT_TRUE(name.endsWith(QStringLiteral(".xlsx"))) << name.toStdString();
    EXPECT_FALSE(name.contains(u'/') || name.contains(u'\\') || name.contains(QChar(0x202E)))
        << name.toStdString();
    // The dialog has only been asked at this point. The cancelled answer still has to travel back
    // through the export, so the snack bar is checked after the export has ended.
    ASSERT_TRUE(driveUntil([&] { return !page->isExporting(); }));
    processEvents();
    // Cancelled: nothing to say.
    EXPECT_EQ(snackText(), QString());

    catalog->answerNext("GET /api/products/export",
                        TestResponse(422, R"({"message":"خروجی گرفتن ممکن نیست."})"));
    window->findChild<QAction*>(ProductListPage::kExportMenuKey)->trigger();
    ASSERT_TRUE(driveUntil([&] { return !page->isExporting(); }));
    processEvents();
    EXPECT_EQ(snackText(), QStringLiteral("خروجی گرفتن ممکن نیست."));
    // Still the one name from the first export: a refused export reports the server's message
    // without ever asking where to save.
    EXPECT_EQ(proposedNames.size(), 1u);
}

TEST_F(ProductListStatesTest, TheInsightsStripAndActionAreForUsersWhoMaySeeReports)
{
    catalog->setPages(1);
    catalog->answer("GET /api/products/insights/summary",
                    TestResponse(200, R"({"data":{"goods_count":10,"service_count":2,
                        "low_stock_count":3,"out_of_stock_count":1,
                        "capital":{"cost_value":0,"sale_value":0}}})"));
    open();
    // Preferences still loading: neither shows, and the snapshot is not asked for.
    EXPECT_EQ(visible(ProductInsightsStrip::kKey), nullptr);
    EXPECT_EQ(visible(ProductListPage::kInsightsActionKey), nullptr);

    setPreferences({permissions::kCatalogManage});
    EXPECT_EQ(visible(ProductInsightsStrip::kKey), nullptr);
    EXPECT_EQ(visible(ProductListPage::kInsightsActionKey), nullptr);
    // Some more rounds of events give a wrongly started request time to reach the server before
    // the record is searched for it.
    processEvents(10);
    for (const TestRequest& request : server.requests())
        EXPECT_NE(request.path, "/api/products/insights/summary");

    setPreferences({permissions::kCatalogManage, permissions::kReportsView});
    EXPECT_NE(visible(ProductListPage::kInsightsActionKey), nullptr);
    // The action depends on the permission alone and shows at once, while the strip appears only
    // after the summary has arrived and has to be waited for.
    ASSERT_TRUE(driveUntil([&] { return visible(ProductInsightsStrip::kKey) != nullptr; }));
    // The number of products is goods and services together, 10 + 2 = 12, written in Persian
    // digits. The attention figure below adds low stock and out of stock, 3 + 1 = 4.
    EXPECT_EQ(visible<QLabel>(ProductInsightsStrip::kProductsKey)->text(),
              QStringLiteral("۱۲ محصول"));
    // No capital at all: no capital text; four need attention.
    EXPECT_EQ(visible(ProductInsightsStrip::kCapitalKey), nullptr);
    EXPECT_EQ(visible<QLabel>(ProductInsightsStrip::kAttentionKey)->text(),
              QStringLiteral("۴ نیازمند توجه"));

    // Withdrawing the permission must take away both the strip and the action, although the
    // summary has already been loaded.
    setPreferences({permissions::kCatalogManage});
    EXPECT_EQ(visible(ProductInsightsStrip::kKey), nullptr);
    EXPECT_EQ(visible(ProductListPage::kInsightsActionKey), nullptr);
}

// The strip made again while the money unit is stale: reading the unit remakes it and tells the
// strip, which makes its card within the first making; one card stays, never two.
TEST_F(ProductListStatesTest, TheInsightsStripKeepsOneCardWhenTheMoneyUnitChangesWhileItIsMade)
{
    // Shared with the formatter override, so the test can change the unit after the container has
    // been built around it.
    auto unit = std::make_shared<CurrencyUnit>(CurrencyUnit::toman);
    window.reset();
    // Replaces the container made by the constructor, because overrides are handed over when a
    // container is created. This has to come before open(), which builds the page on whichever
    // container is current.
    container = makeContainerWithChooser(
        {moneyFormatterProvider.overrideWith([unit](Ref&) { return MoneyFormatter(*unit); })});
    catalog->setPages(1);
    catalog->answer("GET /api/products/insights/summary",
                    TestResponse(200, R"({"data":{"goods_count":10,"service_count":2,
                        "low_stock_count":3,"out_of_stock_count":1,
                        "capital":{"cost_value":0,"sale_value":0}}})"));
    // Read and kept while the strip lets go of it, as the list's other readers keep it.
    const Subscription kept = container->listen(
        productSnapshotProvider, [](const auto&, const AsyncValue<ProductSnapshot>&) {});
    open();
    setPreferences({permissions::kCatalogManage, permissions::kReportsView});
    ASSERT_TRUE(driveUntil([&] { return visible(ProductInsightsStrip::kKey) != nullptr; }));

    *unit = CurrencyUnit::rial;
    // The override reads the unit when it runs. Invalidating makes the formatter stale, so the
    // next reader gets one built with rial.
    container->invalidate(moneyFormatterProvider);
    auto& preferences = container->read(userPreferencesControllerProvider.notifier());
    // Permission is taken away and given back with no event processing in between, so the strip is
    // remade in the same turn, while the formatter is still stale.
    for (const bool reports : {false, true}) {
        UserPreferences next;
        next.permissions = {permissions::kCatalogManage};
        if (reports)
            next.permissions.insert(permissions::kReportsView);
        preferences.setState(UserPreferencesLoaded{next});
    }
    processEvents(5);
    // Only visible cards are counted, so a hidden one that is still a child of the window does not
    // spoil the result.
    int cards = 0;
    for (QWidget* card : window->findChildren<QWidget*>(ProductInsightsStrip::kKey))
        cards += card->isVisible() ? 1 : 0;
    EXPECT_EQ(cards, 1);
}

// The id 7 matches the paths scripted in the stock tests. The stock value is cost times quantity
// cut to a whole number, so 4 in stock at 4 gives 16, and it stays empty when either is missing.
// An empty quantity stands for a product with no balance yet.
Product stockProduct(std::optional<double> stock, std::optional<qint64> avgCost)
{
    Product product;
    product.id = 7;
    product.type = ProductType::goods;
    product.name = QStringLiteral("برنج");
    product.unit = QStringLiteral("کیلو");
    product.trackStock = true;
    product.stockQuantity = stock;
    product.avgCost = avgCost;
    product.stockValue =
        avgCost && stock ? std::optional<qint64>(qint64(*avgCost * *stock)) : std::nullopt;
    return product;
}

// Searches all top-level widgets of the application, as a modal is not looked for under the test's
// window. Null means that no modal is showing, which the sheet tests wait for after pressing
// Escape.
QWidget* openModal()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->objectName() == QStringLiteral("modal-barrier"))
            return top;
    return nullptr;
}

// Null both when no modal is open and when it lacks the child, so it can be polled while a dialog
// is still opening. With a null QString the type alone decides.
template<typename W> W* modalChild(const QString& key)
{
    QWidget* modal = openModal();
    return modal ? modal->findChild<W*>(key) : nullptr;
}

// Carries the dialog's result from the coroutine to the test. The flag is separate from the
// product so that a finished dialog can be told from one that gave no product.
struct Outcome
{
    bool done = false;
    std::optional<Product> product;
};

// The tests call this without awaiting it: the coroutine starts at once and is suspended while the
// dialog is open. The product and the outcome are held by value in its frame, but the anchor and
// the container must outlive the dialog.
QCoro::Task<> adjustInto(QWidget* anchor, ProviderContainer& container, Product product,
                         std::shared_ptr<Outcome> outcome)
{
    outcome->product =
        co_await showDialogOf<StockAdjustDialog>(anchor, container, std::move(product));
    // Set after the product, so a test that has seen the flag can read the product.
    outcome->done = true;
}

// Parses the bodies of the adjustments for product 7 in the order of the server's record, so
// front() is the first one sent and back() the latest. Other requests are skipped.
std::vector<Json> adjustmentBodies(const testing::TestHttpServer& server)
{
    std::vector<Json> bodies;
    for (const TestRequest& request : server.requests())
        if (request.method == "POST" && request.path == "/api/products/7/stock-adjustments")
            bodies.push_back(Json::parse(request.body));
    return bodies;
}

TEST_F(ProductListStatesTest, AFirstBalanceNeedsNoReasonAndSendsNoCostWhenNoneIsTyped)
{
    open();
    catalog->answer("POST /api/products/7/stock-adjustments",
                    TestResponse(200, Json{{"data", productJson(7)}}.dump()));
    auto outcome = std::make_shared<Outcome>();
    adjustInto(window.get(), *container, stockProduct(std::nullopt, std::nullopt), outcome);
    ASSERT_TRUE(driveUntil([] { return modalChild<QLineEdit>(StockAdjustDialog::kQuantityKey); }));
    auto* quantity = modalChild<QLineEdit>(StockAdjustDialog::kQuantityKey);
    EXPECT_EQ(quantity->text(), QStringLiteral("0"));
    EXPECT_EQ(openModal()->focusWidget(), quantity) << "typing starts in the quantity";
    EXPECT_EQ(modalChild<QLineEdit>(StockAdjustDialog::kNoteKey)->accessibleName(),
              QStringLiteral("توضیح (اختیاری)"));
    // The field starts with a 0. Selecting it lets the typed digits replace it instead of joining
    // it.
    quantity->selectAll();
    testing::typeText(quantity, QStringLiteral("10"));
    EXPECT_TRUE(modalChild<QLineEdit>(StockAdjustDialog::kCostKey)->isVisible());
    QTest::keyClick(quantity, Qt::Key_Return);
    ASSERT_TRUE(driveUntil([&] { return outcome->done; }));
    ASSERT_TRUE(outcome->product.has_value());
    const std::vector<Json> sent = adjustmentBodies(server);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["new_quantity"], 10);
    // The key itself must be absent, not null or 0: a cost that nobody typed must not be stated as
    // a cost of zero.
    EXPECT_FALSE(sent[0].contains("unit_cost"));
    EXPECT_FALSE(sent[0].contains("note"));
}

TEST_F(ProductListStatesTest, AnAdjustmentIsCheckedSentWithTheStoredCostAndARefusalStaysInTheDialog)
{
    open();
    catalog->answer("POST /api/products/7/stock-adjustments",
                    TestResponse(422, R"({"message":"انبار قفل است."})"));
    auto outcome = std::make_shared<Outcome>();
    // An average of 4 rials reads 0 toman in the field.
    adjustInto(window.get(), *container, stockProduct(4, 4), outcome);
    ASSERT_TRUE(driveUntil([] { return modalChild<QLineEdit>(StockAdjustDialog::kQuantityKey); }));
    auto* quantity = modalChild<QLineEdit>(StockAdjustDialog::kQuantityKey);
    auto* note = modalChild<QLineEdit>(StockAdjustDialog::kNoteKey);
    auto* submit = modalChild<QPushButton>(StockAdjustDialog::kSubmitKey);
    EXPECT_EQ(note->accessibleName(), QStringLiteral("دلیل تعدیل"));

    // Unchanged and without a reason: both refused here, nothing sent.
    QTest::mouseClick(submit, Qt::LeftButton);
    processEvents();
    // The field errors are looked for by text among all visible labels of the dialog. Collecting
    // them first lets both messages be checked from the same click.
    QStringList shownErrors;
    for (QLabel* label : openModal()->findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty())
            shownErrors << label->text();
    EXPECT_TRUE(shownErrors.contains(QStringLiteral("موجودی جدید با موجودی فعلی برابر است.")));
    EXPECT_TRUE(shownErrors.contains(QStringLiteral("دلیل تعدیل الزامی است.")));

    quantity->selectAll();
    // Typed as a Persian digit. The field later reads a Latin 5, and the request carries the
    // number 5.
    testing::typeText(quantity, QStringLiteral("۵"));
    // One toman is ten rials, so the stored 4 rials are shown as 0. Raising the stock from 4 to 5
    // is what brings the cost field into play.
    EXPECT_EQ(modalChild<QLineEdit>(StockAdjustDialog::kCostKey)->text(), QStringLiteral("0"));
    note->setFocus();
    testing::typeText(note, QStringLiteral("شمارش"));
    QTest::mouseClick(submit, Qt::LeftButton);
    ASSERT_TRUE(driveUntil([&] { return adjustmentBodies(server).size() == 1; }));
    // The request being recorded does not mean that its answer has been handled, so the error
    // label is waited for separately.
    ASSERT_TRUE(driveUntil([] {
        auto* error = modalChild<QLabel>(StockAdjustDialog::kErrorKey);
        return error && error->isVisible();
    }));
    EXPECT_EQ(modalChild<QLabel>(StockAdjustDialog::kErrorKey)->text(),
              QStringLiteral("انبار قفل است."));
    EXPECT_FALSE(outcome->done);
    EXPECT_EQ(quantity->text(), QStringLiteral("5"));
    EXPECT_TRUE(submit->isEnabled());
    const Json sent = adjustmentBodies(server).front();
    EXPECT_EQ(sent["new_quantity"], 5);
    // Taking the cost from the field's text would send 0 here and lose the stored average.
    EXPECT_EQ(sent["unit_cost"], 4) << "the untouched cost goes as the stored rials";
    EXPECT_EQ(sent["note"], "شمارش");

    // Coming back down hides the cost and sends none.
    catalog->answer("POST /api/products/7/stock-adjustments",
                    TestResponse(200, Json{{"data", productJson(7)}}.dump()));
    quantity->selectAll();
    testing::typeText(quantity, QStringLiteral("3"));
    // With 3 against a current stock of 4 the quantity goes down, so the cost field that 5 had
    // brought up must disappear again.
    EXPECT_FALSE(modalChild<QLineEdit>(StockAdjustDialog::kCostKey)->isVisible());
    QTest::mouseClick(submit, Qt::LeftButton);
    ASSERT_TRUE(driveUntil([&] { return outcome->done; }));
    EXPECT_TRUE(outcome->product.has_value());
    EXPECT_FALSE(adjustmentBodies(server).back().contains("unit_cost"));
}

// Every movement is a sale with a balance of 7 after it, whatever the sign of its quantity.
// Quantities are strings, as in "2.5", while the value is a whole number of rials.
Json movementJson(qint64 id, const char* quantity, qint64 value)
{
    return Json{{"id", id},       {"type", "sale"}, {"quantity", quantity}, {"quantity_after", "7"},
                {"unit_cost", 0}, {"value", value}, {"date", "2024-03-20"}, {"invoice_id", nullptr},
                {"note", nullptr}};
}

// Takes the movements by value so that they can be moved into the array. The current and last page
// in the meta tell the sheet whether there is more to load.
std::string movementPage(std::vector<Json> movements, int page, int lastPage)
{
    Json data = Json::array();
    for (Json& movement : movements)
        data.push_back(std::move(movement));
    return Json{{"data", data}, {"meta", {{"current_page", page}, {"last_page", lastPage}}}}.dump();
}

// The face of the row of movement `movementId` in the sheet's painted list; none while no shown
// row has it.
std::optional<SheetRowFace> movementFace(StockMovementsSheet* sheet, qint64 movementId)
{
    // Rows are painted by a delegate and have no widgets to look for, so the face is read from the
    // model with the role the delegate draws from.
    auto* list = sheet->findChild<PagedListView*>();
    if (!list || !list->isVisible())
        return std::nullopt;
    const QModelIndex row = list->indexOfKey(StockMovementsSheet::rowKey(movementId));
    if (!row.isValid())
        return std::nullopt;
    return row.data(SheetRowDelegate::kFaceRole).value<SheetRowFace>();
}

TEST_F(ProductListStatesTest, TheMovementsSheetLoadsPagesAndRetriesAFailedOne)
{
    open();
    const std::string path = "GET /api/products/7/stock-movements";
    // The delay of 300 ms leaves time to see the sheet loading before its first page arrives.
    catalog->answerNext(path, TestResponse(200, movementPage({movementJson(1, "-3", 0)}, 1, 2),
                                           "application/json", {}, 300ms));
    catalog->answerNext(path, TestResponse(422, R"({"message":"صفحه نیامد."})"));
    catalog->answerNext(path,
                        TestResponse(200, movementPage({movementJson(2, "2.5", -150'000)}, 2, 2)));
    runDetached(showStockMovementsSheet(window.get(), *container, stockProduct(7, 1)));
    ASSERT_TRUE(driveUntil([] { return modalChild<StockMovementsSheet>(QString()) != nullptr; }));
    auto* sheet = modalChild<StockMovementsSheet>(QString());
    // Loading from its first frame, and never the empty text meanwhile.
    EXPECT_TRUE(sheet->isLoading());
    EXPECT_EQ(sheet->findChild<QWidget*>(StockMovementsSheet::kKeys.empty), nullptr);
    ASSERT_TRUE(driveUntil([&] { return !sheet->isLoading(); }));
    processEvents();
    ASSERT_EQ(sheet->movements().size(), 1u);
    const std::optional<SheetRowFace> first = movementFace(sheet, 1);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->title, stockMovementTypeLabel(StockMovementType::sale));
    ASSERT_EQ(first->figures.size(), 2u);
    // The expected sign is the true minus, U+2212, and not the hyphen the server sent. The escape
    // takes exactly four hex digits, so the 3 after it is the quantity itself.
    EXPECT_EQ(first->figures[0].text, QStringLiteral("\u22123"));
    EXPECT_TRUE(first->figures[0].leftToRight) << "the sign stays before the digits";
    EXPECT_EQ(first->figures[0].ink, currentOrvaneTheme().scheme.error);
    EXPECT_EQ(first->figures[1].text, QStringLiteral("مانده: 7 کیلو"));
    // A value of 0 adds no amount.
    EXPECT_EQ(first->subtitle, QStringLiteral("1403/01/01"));

    // Looks the button up afresh on each call, as it comes and goes with the pages. The null is
    // cast because both return statements of the lambda must have the same type.
    auto more = [&] {
        for (QPushButton* button :
             sheet->findChildren<QPushButton*>(StockMovementsSheet::kKeys.more))
            if (button->isVisible())
                return button;
        return static_cast<QPushButton*>(nullptr);
    };
    ASSERT_NE(more(), nullptr);
    QTest::mouseClick(more(), Qt::LeftButton);
    ASSERT_TRUE(driveUntil([&] { return !sheet->isLoading(); }));
    processEvents();
    QPushButton* retry = nullptr;
    for (QPushButton* button : sheet->findChildren<QPushButton*>(StockMovementsSheet::kKeys.retry))
        if (button->isVisible())
            retry = button;
    // The failed page swaps in a retry button that carries the server's message together with the
    // invitation to try again.
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry->text(), QStringLiteral("صفحه نیامد. — تلاش دوباره"));
    EXPECT_EQ(sheet->movements().size(), 1u) << "the loaded movements stay";

    QTest::mouseClick(retry, Qt::LeftButton);
    ASSERT_TRUE(driveUntil([&] { return sheet->movements().size() == 2; }));
    processEvents();
    // Page 2 of 2 is in, so nothing offers a further page.
    EXPECT_EQ(more(), nullptr);
    const std::optional<SheetRowFace> second = movementFace(sheet, 2);
    ASSERT_TRUE(second.has_value());
    ASSERT_FALSE(second->figures.empty());
    EXPECT_EQ(second->figures[0].text, QStringLiteral("+2.5"));
    EXPECT_EQ(second->figures[0].ink, successColor(currentOrvaneTheme()));
    // The value of -150,000 rials reads as 15,000 toman: divided by ten and without its sign. The
    // date 2024-03-20 is the first day of 1403 in the Persian calendar.
    EXPECT_EQ(second->subtitle, QStringLiteral("1403/01/01 · 15,000 تومان"));
    // The second page is asked for as page 2, the retry too.
    std::vector<std::string> pages;
    for (const TestRequest& request : server.requests())
        if (request.path == "/api/products/7/stock-movements")
            pages.push_back(request.rawQuery);
    // Three requests in all: the first page, the refused second page and its retry. The failure
    // must not move the page number on.
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_NE(pages[1].find("page=2"), std::string::npos);
    EXPECT_NE(pages[2].find("page=2"), std::string::npos);

    QTest::keyClick(openModal(), Qt::Key_Escape);
    ASSERT_TRUE(driveUntil([] { return openModal() == nullptr; }));
}

// A long history is painted: two pages of movements build no widget per movement.
TEST_F(ProductListStatesTest, ALongMovementsSheetBuildsNoWidgetPerMovement)
{
    // Serves both as the page size and as the limit on widgets: one widget per movement would make
    // at least 50 on the first page alone.
    constexpr int kPerPage = 50;
    open();
    const std::string path = "GET /api/products/7/stock-movements";
    for (int page = 1; page <= 2; ++page) {
        std::vector<Json> movements;
        // Ids run on over the pages, 1 to 50 and then 51 to 100, so the row with id 100 appears
        // only once the second page is in.
        for (int i = 1; i <= kPerPage; ++i)
            movements.push_back(movementJson((page - 1) * kPerPage + i, "-1", 0));
        catalog->answerNext(path, TestResponse(200, movementPage(std::move(movements), page, 2)));
    }
    runDetached(showStockMovementsSheet(window.get(), *container, stockProduct(7, 1)));
    ASSERT_TRUE(driveUntil([] { return modalChild<StockMovementsSheet>(QString()) != nullptr; }));
    auto* sheet = modalChild<StockMovementsSheet>(QString());
    ASSERT_TRUE(driveUntil([&] { return movementFace(sheet, 1).has_value(); }));
    processEvents(3);
    EXPECT_LT(sheet->findChildren<QWidget*>().size(), kPerPage) << "a widget per movement";

    QPushButton* more = nullptr;
    for (QPushButton* button : sheet->findChildren<QPushButton*>(StockMovementsSheet::kKeys.more))
        if (button->isVisible())
            more = button;
    ASSERT_NE(more, nullptr);
    QTest::mouseClick(more, Qt::LeftButton);
    ASSERT_TRUE(driveUntil([&] { return movementFace(sheet, 2 * kPerPage).has_value(); }));
    processEvents(3);
    EXPECT_EQ(sheet->findChild<PagedListView*>()->model()->rowCount(), 2 * kPerPage);
    // The limit stays at 50 although 100 movements are loaded by now, so the number of widgets may
    // not grow with the history.
    EXPECT_LT(sheet->findChildren<QWidget*>().size(), kPerPage) << "a widget per movement";

    QTest::keyClick(openModal(), Qt::Key_Escape);
    ASSERT_TRUE(driveUntil([] { return openModal() == nullptr; }));
}

// A failed first page says its message on a button that asks for page 1 again.
TEST_F(ProductListStatesTest, AFailedFirstPageOfTheMovementsSheetAsksAgain)
{
    open();
    const std::string path = "GET /api/products/7/stock-movements";
    catalog->answerNext(path, TestResponse(422, R"({"message":"گردش نیامد."})"));
    catalog->answerNext(path, TestResponse(200, movementPage({movementJson(4, "1", 0)}, 1, 1)));
    runDetached(showStockMovementsSheet(window.get(), *container, stockProduct(7, 1)));
    ASSERT_TRUE(driveUntil([] { return modalChild<StockMovementsSheet>(QString()) != nullptr; }));
    auto* sheet = modalChild<StockMovementsSheet>(QString());
    QPushButton* retry = nullptr;
    // The button is assigned inside the condition, so once the wait succeeds it can be clicked
    // without a second search.
    ASSERT_TRUE(driveUntil([&] {
        for (QPushButton* button :
             sheet->findChildren<QPushButton*>(StockMovementsSheet::kKeys.retry))
            if (button->isVisible())
                retry = button;
        return retry != nullptr;
    }));
    EXPECT_FALSE(sheet->isLoading());
    EXPECT_EQ(retry->text(), QStringLiteral("گردش نیامد. — تلاش دوباره"));
    QTest::mouseClick(retry, Qt::LeftButton);
    ASSERT_TRUE(driveUntil([&] { return movementFace(sheet, 4).has_value(); }));
    EXPECT_FALSE(sheet->isLoading());

    QTest::keyClick(openModal(), Qt::Key_Escape);
    ASSERT_TRUE(driveUntil([] { return openModal() == nullptr; }));
}

TEST_F(ProductListStatesTest, EachOpeningOfTheMovementsSheetStartsLoadingFromTheFirstPage)
{
    open();
    // Each opening's page is kept back until the sheet has been seen loading.
    const std::vector<std::shared_ptr<testing::KeptBackAnswer>> held{
        std::make_shared<testing::KeptBackAnswer>(
            TestResponse(200, movementPage({movementJson(1, "-3", 0)}, 1, 2))),
        std::make_shared<testing::KeptBackAnswer>(
            TestResponse(200, movementPage({movementJson(2, "4", 0)}, 1, 1)))};
    // A shared counter, because the handler's captures are const and it must still be able to move
    // on to the next held answer.
    auto asked = std::make_shared<std::size_t>(0);
    server.setClaimingHandler([catalog = catalog, held,
                               asked](const TestRequest& request) -> std::function<TestResponse()> {
        // The held answer is claimed when the request comes in, and the waiting happens in the
        // returned function. The first opening thus gets the first answer however long it is held.
        // Once both are claimed, requests go to the script.
        if (request.path == "/api/products/7/stock-movements" && *asked < held.size())
            return [answer = held[(*asked)++]] { return answer->await(); };
        // The request is captured by value, since the returned function runs after the handler has
        // returned.
        return [catalog, request] { return catalog->handle(request); };
    });
    const auto pagesAsked = [&] {
        std::vector<std::string> pages;
        for (const TestRequest& request : server.requests())
            if (request.path == "/api/products/7/stock-movements")
                pages.push_back(request.rawQuery);
        return pages;
    };
    // The id does three jobs: it is the movement expected in the sheet, one more than the index of
    // the held answer, and the number of requests sent so far.
    for (const qint64 shownId : {1, 2}) {
        SCOPED_TRACE(shownId);
        runDetached(showStockMovementsSheet(window.get(), *container, stockProduct(7, 1)));
        ASSERT_TRUE(
            driveUntil([] { return modalChild<StockMovementsSheet>(QString()) != nullptr; }));
        auto* sheet = modalChild<StockMovementsSheet>(QString());
        EXPECT_TRUE(sheet->isLoading());
        EXPECT_TRUE(sheet->movements().empty());
        // Released only after the sheet was seen loading and empty, so that check cannot lose a
        // race against a fast answer.
        held[shownId - 1]->release();
        ASSERT_TRUE(driveUntil([&] { return !sheet->isLoading(); }));
        processEvents();
        ASSERT_EQ(sheet->movements().size(), 1u);
        EXPECT_EQ(sheet->movements().front().id, shownId);
        const std::vector<std::string> pages = pagesAsked();
        ASSERT_EQ(pages.size(), std::size_t(shownId));
        // The first opening was told of a second page, so a sheet that resumed the earlier state
        // would ask for page 2 here, or show movement 1 again.
        EXPECT_NE(pages.back().find("page=1"), std::string::npos) << pages.back();
        QTest::keyClick(openModal(), Qt::Key_Escape);
        // The old sheet must be gone before the next round, or the search for a sheet could find
        // it instead of the new one.
        ASSERT_TRUE(driveUntil([] { return openModal() == nullptr; }));
    }
}

TEST_F(ProductListStatesTest, AProductWithoutMovementsSaysSo)
{
    open();
    catalog->answer("GET /api/products/7/stock-movements",
                    TestResponse(200, movementPage({}, 1, 1)));
    runDetached(showStockMovementsSheet(window.get(), *container, stockProduct(0, std::nullopt)));
    // Waits for the sheet to exist and to have finished loading, since the empty text may appear
    // only once the server has said that there is nothing.
    ASSERT_TRUE(driveUntil([] {
        auto* sheet = modalChild<StockMovementsSheet>(QString());
        return sheet && !sheet->isLoading();
    }));
    processEvents();
    auto* empty = modalChild<QLabel>(StockMovementsSheet::kKeys.empty);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), StockMovementsSheet::kEmptyText);
    QTest::keyClick(openModal(), Qt::Key_Escape);
    ASSERT_TRUE(driveUntil([] { return openModal() == nullptr; }));
}

} // namespace
} // namespace orvane

// A change of the active business, the same way in every kept catalog controller: each one that
// holds the business's data reads it again for the new business, filters naming the old
// business's records go while the others stay, and nothing of the old business is shown or sent
// once the new one is active, whatever arrives late.

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "catalog/catalog_providers.h"
#include "catalog/category_controller.h"
#include "catalog/import_flow_controller.h"
#include "catalog/product_list_controller.h"
#include "catalog/product_test_support.h"

#include <QRegularExpression>

#include <cctype>
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::driveUntil;
using testing::processEvents;
using testing::syncAwait;
using testing::TestRequest;
using testing::TestResponse;

// The server below derives record ids from these, so no two businesses share one: products 401 and
// 601, categories 40 and 60, import jobs 4001 and 6001.
constexpr qint64 kOld = 4;
constexpr qint64 kNew = 6;

// What a record of business b is called by the server below.
std::string of(qint64 business)
{
    return "of-" + std::to_string(business);
}

// Answers every catalog read with records named after the business the request names.
TestResponse answerFor(const TestRequest& request)
{
    // The leading zero turns an empty header into business 0, where std::stoll would throw on
    // empty text; "04" still reads as 4.
    const qint64 business = std::stoll("0" + request.header("X-Tenant-Id"));
    const std::string name = of(business);
    const auto data = [](const Json& value) {
        return TestResponse(200, Json{{"data", value}}.dump());
    };
    // The page is also the last one, so the list has nothing more to load and sends no request of
    // its own accord.
    if (request.method == "GET" && request.path == "/api/products")
        return TestResponse(200, Json{{"data", Json::array({Json::parse(testing::productJsonText(
                                                   business * 100 + 1, name))})},
                                      {"meta", {{"current_page", 1}, {"last_page", 1}}}}
                                     .dump());
    if (request.method == "GET" && request.path == "/api/product-categories")
        return data(Json::array({Json{{"id", business * 10}, {"name", name}}}));
    if (request.method == "GET" && request.path == "/api/products/import/mapping-presets")
        return data(
            Json::array({Json{{"id", business}, {"name", name}, {"mapping", Json::array()}}}));
    if (request.method == "POST" && request.path == "/api/products/import/analyze")
        return data(Json{{"import_id", business * 1000 + 1},
                         {"kind", "products"},
                         {"is_orvane_export", false},
                         {"headers", Json::array({name})},
                         {"sample_rows", Json::array()},
                         {"suggested_mapping",
                          Json::array({Json{{"source_column", name}, {"target_field", "name"}}})},
                         {"mapping_presets", Json::array()}});
    // Built from the business that asks, so job 4001 exists only for business 4. Asked for under
    // business 6 it matches no route and gets the 404 below.
    const std::string job = "/api/products/import/" + std::to_string(business * 1000 + 1);
    if (request.method == "POST" && request.path == job + "/validate")
        return data(Json{{"total_rows", 1},
                         {"valid_rows", 1},
                         {"error_rows", 0},
                         {"kind", "products"},
                         {"errors", Json::array()}});
    if (request.method == "POST" && request.path == job + "/commit")
        return TestResponse(200, "{}");
    // The job reports the same unfinished status every time, which keeps the import polling for as
    // long as the test needs.
    if (request.method == "GET" && request.path == job)
        return data(Json{{"id", business * 1000 + 1},
                         {"status", "processing"},
                         {"created_count", 0},
                         {"updated_count", 0},
                         {"skipped_count", 0}});
    return TestResponse(404, R"({"message":"no route"})");
}

// Needed ahead of the class because the cases take the fixture as an argument, while the fixture
// is itself parameterized by the case.
class BusinessSwitchTest;

// One kept controller, described by functions so that a single test body can drive them all. To
// cover another controller, add a case to the list at the end.
struct SwitchCase
{
    const char* name;
    // Opens the controller as its screen would and brings it to the old business's data.
    std::function<void(BusinessSwitchTest&)> open;
    // Starts work for the old business whose request the gate holds (none for a poll tick).
    std::function<std::optional<QCoro::Task<>>(BusinessSwitchTest&)> startHeld;
    // The names of the businesses whose records the state shows.
    std::function<std::set<std::string>(BusinessSwitchTest&)> shown;
    // Reads again for the new business (a running import starts over instead).
    bool reloads;
    // Anything else the rule says of this controller, once the new business is shown.
    std::function<void(BusinessSwitchTest&)> afterwards = [](BusinessSwitchTest&) {};
};

// GoogleTest finds this by argument lookup and prints the case's name in failures; otherwise it
// would print the bytes of the struct.
void PrintTo(const SwitchCase& c, std::ostream* os)
{
    *os << c.name;
}

// WithParamInterface only adds the parameter; the other base supplies the GoogleTest fixture. The
// using declarations and public members let the case functions, which are outside the class, reach
// them.
class BusinessSwitchTest : public testing::GeneralClientFixture,
                           public ::testing::WithParamInterface<SwitchCase>
{
public:
    using GeneralClientFixture::clock;
    using GeneralClientFixture::container;

    BusinessSwitchTest()
    {
        server.setHandler(answerFor);
        // Every request of the general client passes the gate, which lets them through until a
        // test sets holding.
        container->read(generalApiClientProvider)->addInterceptor(gate);
    }

    void signInTo(qint64 business)
    {
        // Set before the state changes, so whatever reacts to the new state already finds the new
        // business here.
        activeTenant = business;
        container->read(authControllerProvider.notifier())
            .setState(AuthAuthenticated{{}, business});
    }

    template<typename Entry> void keepOpen(const Entry& entry)
    {
        // The subscription lives as long as the fixture, standing in for a screen that stays open
        // across the switch. The callback takes any arguments because each provider has its own
        // state type.
        screens.push_back(container->listen(entry, [](auto&&...) {}));
    }

    void awaitShown(const std::set<std::string>& expected)
    {
        // The sets must be equal, so old and new records shown together do not pass. A failure
        // here ends only this helper; the calling test goes on.
        ASSERT_TRUE(driveUntil([&] { return GetParam().shown(*this) == expected; }))
            << "shows " << GetParam().shown(*this).size() << " businesses' records";
    }

    // Counts what reached the server. A request held at the gate is not among them until it is
    // released.
    int requestsNaming(qint64 business) const
    {
        int count = 0;
        for (const TestRequest& request : server.requests())
            count += request.header("X-Tenant-Id") == std::to_string(business);
        return count;
    }

    ProductListController& products()
    {
        return container->read(productListControllerProvider.notifier());
    }
    ProductImportController& import()
    {
        return container->read(productImportControllerProvider.notifier());
    }

    std::shared_ptr<testing::RequestGate> gate = std::make_shared<testing::RequestGate>();
    std::vector<Subscription> screens;
};

// Held requests are numbered in the order they reach the gate: 0 is the old business's and 1 the
// new one's. Releasing 1 before 0 makes the old answer arrive last, which is the case a controller
// is most likely to get wrong.
TEST_P(BusinessSwitchTest, theNewBusinessIsReadAndNothingOfTheOldOneIsShownOrSent)
{
    const SwitchCase& c = GetParam();
    signInTo(kOld);
    c.open(*this);
    awaitShown({of(kOld)});

    // Turned on only after the old business's data is shown, so the reads made while opening are
    // not held.
    gate->holding = true;
    std::optional<QCoro::Task<>> held = c.startHeld(*this);
    ASSERT_TRUE(driveUntil([&] { return gate->heldCount() == 1; }));
    // Taken while the old request is still held, so it is not included. Once released it must
    // raise the count by exactly one.
    const int oldRequests = requestsNaming(kOld);

    signInTo(kNew);
    processEvents();
    // Checked while the new business's read is still held: the old records must go at the switch
    // itself, not when new ones replace them.
    EXPECT_EQ(c.shown(*this), std::set<std::string>{}) << "the old business's records stay shown";
    if (c.reloads) {
        ASSERT_TRUE(driveUntil([&] { return gate->heldCount() == 2; }))
            << "no read for the new one";
        gate->release(1);
        awaitShown({of(kNew)});
    } else {
        processEvents();
        // Still only the old request: an import that starts over has nothing to read for the new
        // business.
        EXPECT_EQ(gate->heldCount(), 1u);
    }

    // The old business's answer comes last and changes nothing.
    gate->release(0);
    // The poll tick has no task to wait for. The others must finish normally even though their
    // business is no longer active.
    if (held)
        syncAwait(std::move(*held));
    // Makes sure the server has really received the late request, or the checks below could pass
    // before its answer existed.
    ASSERT_TRUE(driveUntil([&] { return requestsNaming(kOld) == oldRequests + 1; }));
    // Its answer is given time to land.
    driveUntil([] { return false; }, 200);
    // Moves the test clock past several polling intervals, so a timer left running for the old
    // business would send a request and raise the count checked below.
    clock.advance(10s);
    processEvents();
    EXPECT_EQ(c.shown(*this),
              c.reloads ? std::set<std::string>{of(kNew)} : std::set<std::string>{});
    EXPECT_EQ(requestsNaming(kOld), oldRequests + 1) << "only the held one went, none after it";
    c.afterwards(*this);
}

std::set<std::string> namesOf(const std::vector<ProductCategory>& categories)
{
    std::set<std::string> names;
    for (const ProductCategory& category : categories)
        names.insert(category.name.toStdString());
    return names;
}

INSTANTIATE_TEST_SUITE_P(
    KeptControllers, BusinessSwitchTest,
    ::testing::Values(
        SwitchCase{
            "categories",
            [](BusinessSwitchTest& t) { t.keepOpen(productCategoryControllerProvider); },
            [](BusinessSwitchTest& t) -> std::optional<QCoro::Task<>> {
                // The work to hold is a plain reload, so the same read is under way for both
                // businesses at the switch.
                return t.container->read(productCategoryControllerProvider.notifier()).reload();
            },
            [](BusinessSwitchTest& t) {
                return namesOf(t.container->read(productCategoryControllerProvider));
            },
            true},
        SwitchCase{"product list and its filters",
                   [](BusinessSwitchTest& t) {
                       t.keepOpen(productListControllerProvider);
                       // The filters are applied only once the first page is loaded.
                       ASSERT_TRUE(driveUntil([&] {
                           return std::holds_alternative<ProductListLoaded>(
                               t.container->read(productListControllerProvider));
                       }));
                       // Category 40, the one the server gives business 4. Together with the stock
                       // filter, this sets one filter that belongs to the business and one that
                       // does not.
                       syncAwait(t.products().filterByCategory(kOld * 10));
                       syncAwait(t.products().filterByStock(ProductStockFilter::low));
                   },
                   [](BusinessSwitchTest& t) -> std::optional<QCoro::Task<>> {
                       // The held request is a search, so the text must survive the switch
                       // although its own answer never gets shown.
                       return t.products().search(QStringLiteral("چای"));
                   },
                   [](BusinessSwitchTest& t) {
                       std::set<std::string> names;
                       const ProductListState state =
                           t.container->read(productListControllerProvider);
                       // Any state other than loaded shows no names, which is the empty set the
                       // test expects between the two businesses.
                       if (const auto* loaded = std::get_if<ProductListLoaded>(&state))
                           for (const Product& product : loaded->items)
                               names.insert(product.name.toStdString());
                       return names;
                   },
                   true,
                   [](BusinessSwitchTest& t) {
                       // The category was the old business's; the search text and the chip stay.
                       EXPECT_EQ(t.products().categoryId(), std::nullopt);
                       EXPECT_EQ(t.products().searchText(), QStringLiteral("چای"));
                       EXPECT_EQ(t.products().stockFilter(), ProductStockFilter::low);
                       // Request 1 is the new business's first read. It repeats the search and the
                       // stock filter, starts at page 1 and names no category.
                       EXPECT_EQ(t.gate->heldQuery(1), QStringLiteral("q=چای&stock=low&page=1"));
                   }},
        SwitchCase{"import presets",
                   [](BusinessSwitchTest& t) {
                       t.keepOpen(productImportMappingPresetListControllerProvider);
                   },
                   [](BusinessSwitchTest& t) -> std::optional<QCoro::Task<>> {
                       return t.container
                           ->read(productImportMappingPresetListControllerProvider.notifier())
                           .reload();
                   },
                   [](BusinessSwitchTest& t) {
                       std::set<std::string> names;
                       for (const auto& preset :
                            t.container->read(productImportMappingPresetListControllerProvider))
                           names.insert(preset.name.toStdString());
                       return names;
                   },
                   true},
        SwitchCase{"a running import",
                   [](BusinessSwitchTest& t) {
                       t.keepOpen(productImportControllerProvider);
                       // The steps must run in this order: the analysis gives job 4001, which
                       // validation and commit then name. After the commit the controller polls
                       // the job.
                       syncAwait(t.import().pickFile("bytes", "list.xlsx"));
                       syncAwait(t.import().validate());
                       syncAwait(t.import().commit());
                       ASSERT_TRUE(t.import().isPolling());
                   },
                   [](BusinessSwitchTest& t) -> std::optional<QCoro::Task<>> {
                       // The next read of the job is on its way when the business changes.
                       t.clock.advance(2s);
                       // The poll is sent by the controller's own timer, so there is no task to
                       // hand back.
                       return std::nullopt;
                   },
                   [](BusinessSwitchTest& t) {
                       const ProductImportFlowState state =
                           t.container->read(productImportControllerProvider);
                       std::set<std::string> names;
                       if (const auto* running = std::get_if<ProductImportJobInProgress>(&state))
                           names.insert(of(running->job.id / 1000));
                       // The mapping step shows the file's headers, which the server names after
                       // the business, so falling back to an old analysis would be noticed too.
                       if (const auto* mapping = std::get_if<ProductImportMappingReady>(&state))
                           for (const QString& header : mapping->analysis.headers)
                               names.insert(header.toStdString());
                       return names;
                   },
                   false,
                   [](BusinessSwitchTest& t) {
                       // An empty set of names would also fit other states, so the idle state and
                       // the stopped polling are checked by themselves.
                       EXPECT_TRUE(std::holds_alternative<ProductImportIdle>(
                           t.container->read(productImportControllerProvider)));
                       EXPECT_FALSE(t.import().isPolling());
                   }}),
    [](const auto& info) {
        // GoogleTest names may hold only letters, digits and underscores: "import presets" becomes
        // "import_presets". The cast is needed because std::isalnum is undefined for negative
        // values.
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

} // namespace
} // namespace orvane

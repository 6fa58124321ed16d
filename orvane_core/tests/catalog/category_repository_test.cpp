/*
 * Runs the category repository and the list controller against a local HTTP server whose answers
 * come from a script. A test adds its answers first, makes the call, then compares the result and
 * the recorded requests; a request without a matching answer gets a 404, so extra traffic tends to
 * show up as a failure. The first fixture covers single calls and their errors. The second builds
 * on it by signing in to a business and recording the states of the shared list, including reloads
 * that overlap or outlast a switch of business.
 */
#include "api/json_read.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "auth/auth_state.h"
#include "catalog/catalog_exception.h"
#include "catalog/catalog_providers.h"
#include "catalog/categories_test_support.h"
#include "catalog/category_controller.h"
#include "catalog/category_repository.h"
#include "catalog/models/product_category.h"
#include "support/general_client_fixture.h"

#include <optional>
#include <string>
#include <vector>

namespace orvane {
namespace {

using testing::catalogDataAnswer;
using testing::driveUntil;
using testing::processEvents;
using testing::syncAwait;
using testing::TestRequest;
using testing::TestResponse;

// The text expected when a failed answer carries no usable message of its own.
const QString kCategoryGenericText = QStringLiteral(
    "خطای غیرمنتظره‌ای رخ داد. لطفاً دوباره تلاش کنید.");
// The count 2.0 is deliberate input: a whole number written as a decimal must be read as the
// integer 2. The null parent must become an empty optional.
constexpr const char* kTwoCategories =
    R"([{"id":1,"name":"نوشیدنی","parent_id":null,"products_count":3},)"
    R"({"id":2,"name":"چای","parent_id":1,"products_count":2.0}])";
const std::vector<ProductCategory> kTwoCategoriesRead{
    {1, QStringLiteral("نوشیدنی"), std::nullopt, 3}, {2, QStringLiteral("چای"), 1, 2}};

// A task run to its end: its CatalogException message, or nothing when it succeeded.
template<typename T> std::optional<QString> catalogFailureOf(QCoro::Task<T> task)
{
    // Only CatalogException is turned into a value. Anything else, such as MalformedAnswer, passes
    // through and fails the test instead of looking like an ordinary refusal.
    try {
        syncAwait(std::move(task));
    } catch (const CatalogException& error) {
        return error.message();
    }
    return std::nullopt;
}

// The constructor connects the script to the server that the base fixture has already built. The
// destructor body runs before the base is torn down, which is what shutDown() needs: the server
// and the clock are still there while the last answers go out.
class CategoryClientTest : public testing::GeneralClientFixture
{
protected:
    CategoryClientTest() { script->answerOn(server); }
    ~CategoryClientTest() override { script->shutDown(); }

    ProductCategoryRepository& repository()
    {
        return *container->read(productCategoryRepositoryProvider);
    }

    // Must be owned by a shared_ptr, because answerOn() calls shared_from_this(). The handler
    // keeps a reference of its own, so the script stays alive for as long as the server holds that
    // handler.
    std::shared_ptr<testing::AnswerScript> script = std::make_shared<testing::AnswerScript>();
};

TEST_F(CategoryClientTest, ListReadsEveryCategoryInServerOrder)
{
    script->add("GET", "/api/product-categories", catalogDataAnswer(kTwoCategories));
    EXPECT_EQ(syncAwait(repository().listCategories()), kTwoCategoriesRead);
    const auto requests = server.requests();
    // One request and an empty query string: the list is read in one go, without paging or
    // filters.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].rawQuery, "");
}

// Bodies are compared as text, so key order and absent keys count. On an update the parent has
// three forms: a number moves the category, null moves it to the top, and leaving the key out
// sends a plain rename. The flag asks for null, but a given parent overrides it.
TEST_F(CategoryClientTest, WritesSendExactBodies)
{
    const std::string created = R"({"id":5,"name":"قهوه","parent_id":1,"products_count":0})";
    const struct
    {
        const char* name;
        std::function<QCoro::Task<ProductCategory>(ProductCategoryRepository&)> call;
        std::string method, path, body;
    } cases[] = {
        {"create at the top",
         [](auto& r) { return r.createCategory(QStringLiteral("قهوه"), std::nullopt); }, "POST",
         "/api/product-categories", R"({"name":"قهوه"})"},
        {"create under a parent",
         [](auto& r) { return r.createCategory(QStringLiteral("قهوه"), 1); }, "POST",
         "/api/product-categories", R"({"name":"قهوه","parent_id":1})"},
        {"move under a parent",
         [](auto& r) { return r.updateCategory(5, QStringLiteral("قهوه"), false, 1); }, "PATCH",
         "/api/product-categories/5", R"({"name":"قهوه","parent_id":1})"},
        {"a given parent wins over clearing",
         [](auto& r) { return r.updateCategory(5, QStringLiteral("قهوه"), true, 1); }, "PATCH",
         "/api/product-categories/5", R"({"name":"قهوه","parent_id":1})"},
        {"move to the top",
         [](auto& r) { return r.updateCategory(5, QStringLiteral("قهوه"), true, std::nullopt); },
         "PATCH", "/api/product-categories/5", R"({"name":"قهوه","parent_id":null})"},
        {"rename only",
         [](auto& r) { return r.updateCategory(5, QStringLiteral("قهوه"), false, std::nullopt); },
         "PATCH", "/api/product-categories/5", R"({"name":"قهوه"})"},
    };
    for (const auto& c : cases) {
        script->add(c.method, c.path, catalogDataAnswer(created));
        // The result is read from the answer and not from the arguments: "create at the top" sends
        // no parent, yet the expected category has parent 1 because the scripted answer says so.
        EXPECT_EQ(syncAwait(c.call(repository())),
                  (ProductCategory{5, QStringLiteral("قهوه"), 1, 0}))
            << c.name;
        const TestRequest sent = server.requests().back();
        EXPECT_EQ(sent.method, c.method) << c.name;
        EXPECT_EQ(sent.path, c.path) << c.name;
        EXPECT_EQ(sent.body, c.body) << c.name;
        // Creates and updates both must carry this header; its value is not checked.
        EXPECT_TRUE(sent.hasHeader("Idempotency-Key")) << c.name;
    }
}

// Neither an empty 204 nor a 200 with text that is not JSON may fail the call, so the status alone
// decides.
TEST_F(CategoryClientTest, DeleteIgnoresTheAnswerBody)
{
    script->add("DELETE", "/api/product-categories/7", TestResponse(204, "", ""));
    script->add("DELETE", "/api/product-categories/8", TestResponse(200, "not json", "text/plain"));
    EXPECT_NO_THROW(syncAwait(repository().deleteCategory(7)));
    EXPECT_NO_THROW(syncAwait(repository().deleteCategory(8)));
    EXPECT_EQ(server.requests().back().method, "DELETE");
}

TEST_F(CategoryClientTest, ExportDownloadsTheBytesUnderTheServersNameOrTheDefault)
{
    // Without a header the default name is used, and likewise when only the filename* form is
    // present. For "../../startup/run.xlsx" just the last part is kept. In the last case the bytes
    // E2 80 AE are the right-to-left override in UTF-8, which would make the name display
    // misleadingly; it is removed, and .xlsx is added because the name ends in .exe.
    const struct
    {
        std::vector<std::pair<std::string, std::string>> headers;
        QString fileName;
    } cases[] = {
        {{}, QStringLiteral("product-categories.xlsx")},
        {{{"Content-Disposition", R"(attachment; filename="dastehha-1403.xlsx")"}},
         QStringLiteral("dastehha-1403.xlsx")},
        {{{"Content-Disposition", "attachment; filename*=UTF-8''x.xlsx"}},
         QStringLiteral("product-categories.xlsx")},
        // A name from outside never leaves the chosen folder or hides its real ending.
        {{{"Content-Disposition", R"(attachment; filename="../../startup/run.xlsx")"}},
         QStringLiteral("run.xlsx")},
        {{{"Content-Disposition", "attachment; filename=\"cats\xE2\x80\xAExslx.exe\""}},
         QStringLiteral("catsxslx.exe.xlsx")},
    };
    for (const auto& c : cases) {
        script->add("GET", "/api/product-categories/export",
                    TestResponse(200, std::string("PK\x03\x04\x00\xff", 6),
                                 "application/octet-stream", c.headers));
        const CatalogExportFile file = syncAwait(repository().exportCategories());
        EXPECT_EQ(file.fileName, c.fileName);
        // The length is given because the data contains a zero byte: built from the bare literal,
        // both sides would stop after four bytes and the check would miss a cut-off download.
        EXPECT_EQ(file.bytes, QByteArray("PK\x03\x04\x00\xff", 6));
    }
    script->add("GET", "/api/product-categories/export",
                TestResponse(403, R"({"message":"دسترسی ندارید."})"));
    // A refused download still has its JSON message read, although a successful one is raw bytes.
    EXPECT_EQ(catalogFailureOf(repository().exportCategories()), QStringLiteral("دسترسی ندارید."));
}

// Each answer is tried on a create and on a list read, so both share the same rules: a message
// that is a text is passed on unchanged, and a missing message, a message of another type or a
// body that is not JSON gives the generic text.
TEST_F(CategoryClientTest, FailuresBecomeTheServersMessageOrTheFallback)
{
    const struct
    {
        const char* name;
        TestResponse answer;
        QString message;
    } cases[] = {
        {"message", TestResponse(422, R"({"message":"نام تکراری است.","errors":{"name":["x"]}})"),
         QStringLiteral("نام تکراری است.")},
        {"refused delete", TestResponse(422, R"({"message":"این دسته محصول دارد."})"),
         QStringLiteral("این دسته محصول دارد.")},
        {"no message", TestResponse(422, R"({"errors":{"name":["x"]}})"), kCategoryGenericText},
        {"message not a text", TestResponse(400, R"({"message":["x"]})"), kCategoryGenericText},
        {"not JSON", TestResponse(500, "<html></html>", "text/html"), kCategoryGenericText},
    };
    for (const auto& c : cases) {
        // A 422 is never retried, so one scripted answer per call is enough.
        script->add("POST", "/api/product-categories", c.answer);
        // A second attempt would find no scripted answer and get the script's 404, whose own
        // message would not match the expected one.
        EXPECT_EQ(catalogFailureOf(repository().createCategory(QStringLiteral("x"), std::nullopt)),
                  c.message)
            << c.name;
        script->add("GET", "/api/product-categories", c.answer);
        EXPECT_EQ(catalogFailureOf(repository().listCategories()), c.message) << c.name;
    }
    // Takes the "refused delete" entry by position, so it has to stay second in the table.
    script->add("DELETE", "/api/product-categories/3", cases[1].answer);
    EXPECT_EQ(catalogFailureOf(repository().deleteCategory(3)), cases[1].message);
}

TEST_F(CategoryClientTest, AnAnswerOfTheWrongShapeIsNotACatalogError)
{
    // The three bodies are an object where a list belongs, an answer without data, and an entry
    // without a name. All come with status 200, so they must surface as MalformedAnswer and not as
    // a message for the user.
    for (const char* body : {R"({"data":{"id":1}})", R"({"items":[]})", R"({"data":[{"id":1}]})"}) {
        script->add("GET", "/api/product-categories", TestResponse(200, body));
        EXPECT_THROW(syncAwait(repository().listCategories()), MalformedAnswer) << body;
    }
}

// The one category list, as screens watch it.
class CategoryListTest : public CategoryClientTest
{
protected:
    void SetUp() override
    {
        // FireImmediately records the current list at once, so lists.front() is the state before
        // any sign-in. Later changes are appended in order.
        m_subscription = container->listen(
            productCategoryControllerProvider,
            [this](const auto&, const std::vector<ProductCategory>& next) {
                lists.push_back(next);
            },
            FireImmediately::yes);
    }

    // The tenant is set before the auth state, because the state change is what starts a load and
    // the request has to find the new business in place.
    void signInTo(std::optional<qint64> business)
    {
        activeTenant = business;
        container->read(authControllerProvider.notifier())
            .setState(AuthAuthenticated{{}, business});
    }

    ProductCategoryController& controller()
    {
        return container->read(productCategoryControllerProvider.notifier());
    }
    std::vector<ProductCategory> list()
    {
        return container->read(productCategoryControllerProvider);
    }
    // Drives the event loop until the list matches. Useless for expecting an empty list right
    // after sign-in, since the list starts empty and would match before any answer came.
    void awaitList(const std::vector<ProductCategory>& expected)
    {
        // A fatal failure here leaves only this helper; the calling test continues with its next
        // line.
        ASSERT_TRUE(driveUntil([&] { return list() == expected; }))
            << "the list has " << list().size() << " categories";
    }
    // Counts requests the server has recorded, including ones whose answer is still held, so a
    // test can tell that a reload has arrived before it is answered. Exports use another path and
    // are not counted.
    int categoryReads() const
    {
        int count = 0;
        for (const auto& r : server.requests())
            count += r.method == "GET" && r.path == "/api/product-categories";
        return count;
    }

    std::vector<std::vector<ProductCategory>> lists;

private:
    // Declared after lists and therefore destroyed before it, so the vector the callback writes to
    // outlives the subscription.
    Subscription m_subscription;
};

// Holds before sign-in, after signing in without a business, and for an explicit reload, which
// must finish without sending a request.
TEST_F(CategoryListTest, WithoutABusinessItStaysEmptyAndAsksNothing)
{
    processEvents();
    signInTo(std::nullopt);
    processEvents();
    syncAwait(controller().reload());
    EXPECT_TRUE(list().empty());
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(CategoryListTest, StartsEmptyThenLoadsAndEmptiesAgainOnAFailedLoad)
{
    script->add("GET", "/api/product-categories", catalogDataAnswer(kTwoCategories));
    signInTo(4);
    awaitList(kTwoCategoriesRead);
    ASSERT_FALSE(lists.empty());
    EXPECT_TRUE(lists.front().empty());
    EXPECT_EQ(server.requests().back().header("X-Tenant-Id"), "4");

    script->add("GET", "/api/product-categories", TestResponse(500, R"({"message":"x"})"));
    // The reload completes normally on a 500 and empties the list; the error does not reach the
    // caller.
    syncAwait(controller().reload());
    EXPECT_TRUE(list().empty());
}

// Unlike a failed status, a 200 of the wrong shape is thrown to the caller of reload(), and the
// list loaded before stays as it was.
TEST_F(CategoryListTest, AnUnreadableAnswerReachesTheCallerAndKeepsTheList)
{
    script->add("GET", "/api/product-categories", catalogDataAnswer(kTwoCategories));
    signInTo(4);
    awaitList(kTwoCategoriesRead);
    script->add("GET", "/api/product-categories", catalogDataAnswer(R"({"id":1})"));
    EXPECT_THROW(syncAwait(controller().reload()), MalformedAnswer);
    EXPECT_EQ(list(), kTwoCategoriesRead);
}

TEST_F(CategoryListTest, WritesReloadAfterwardsAndFailuresDoNot)
{
    script->add("GET", "/api/product-categories", catalogDataAnswer("[]"));
    signInTo(4);
    // The list is empty both before and after this load, so its content cannot show that the load
    // is over. The request count and the spent answer do, and processEvents() then lets the answer
    // be applied.
    ASSERT_TRUE(driveUntil([&] { return categoryReads() == 1 && script->unused() == 0; }));
    processEvents();

    script->add("POST", "/api/product-categories",
                catalogDataAnswer(R"({"id":1,"name":"نوشیدنی","products_count":0})"));
    script->add("GET", "/api/product-categories", catalogDataAnswer(kTwoCategories));
    // The answer of the create itself, not the reloaded entry.
    EXPECT_EQ(syncAwait(controller().createCategory(QStringLiteral("نوشیدنی"), std::nullopt)),
              (ProductCategory{1, QStringLiteral("نوشیدنی"), std::nullopt, 0}));
    // The create returned a count of 0 while the list already shows 3, so the reload had finished
    // by the time the create did.
    EXPECT_EQ(list(), kTwoCategoriesRead);
    EXPECT_EQ(categoryReads(), 2);

    const struct
    {
        const char* name;
        std::function<QCoro::Task<>()> call;
        std::string method, path;
    } writes[] = {
        {"update", [&] { return controller().updateCategory(2, "x", true, std::nullopt); }, "PATCH",
         "/api/product-categories/2"},
        {"delete", [&] { return controller().deleteCategory(2); }, "DELETE",
         "/api/product-categories/2"},
    };
    for (const auto& w : writes) {
        // Taken anew in each round, because the reload that ends a round adds a read of its own.
        const int readsBefore = categoryReads();
        script->add(w.method, w.path, TestResponse(422, R"({"message":"نمی‌شود."})"));
        EXPECT_EQ(catalogFailureOf(w.call()), QStringLiteral("نمی‌شود.")) << w.name;
        // No list answer is scripted for the refused write, so the unchanged count and list
        // together show that it caused no reload.
        EXPECT_EQ(categoryReads(), readsBefore) << w.name;
        EXPECT_EQ(list(), kTwoCategoriesRead) << w.name;

        script->add(w.method, w.path, catalogDataAnswer(R"({"id":2,"name":"x"})"));
        // An empty list is scripted so that the reload is visible: the list can only become empty
        // if this answer was fetched and applied.
        script->add("GET", "/api/product-categories", catalogDataAnswer("[]"));
        EXPECT_EQ(catalogFailureOf(w.call()), std::nullopt) << w.name;
        EXPECT_EQ(categoryReads(), readsBefore + 1) << w.name;
        EXPECT_TRUE(list().empty()) << w.name;
        // Puts the two categories back, as the refused write of the next round expects to find
        // them untouched.
        script->add("GET", "/api/product-categories", catalogDataAnswer(kTwoCategories));
        syncAwait(controller().reload());
    }

    // An export does not reload.
    const int readsBefore = categoryReads();
    script->add("GET", "/api/product-categories/export", TestResponse(200, "x", "application/x"));
    EXPECT_EQ(syncAwait(controller().exportCategories()).fileName,
              QStringLiteral("product-categories.xlsx"));
    EXPECT_EQ(categoryReads(), readsBefore);
}

// The answer that arrives last decides, not the reload that was started last.
TEST_F(CategoryListTest, OverlappingReloadsLetTheLastAnswerWin)
{
    script->add("GET", "/api/product-categories", catalogDataAnswer("[]"));
    signInTo(4);
    ASSERT_TRUE(driveUntil([&] { return script->unused() == 0; }));
    processEvents();

    // Answers are matched in the order they were added, so this held one goes to the first reload
    // and the next one to the second.
    const size_t slow = script->add("GET", "/api/product-categories",
                                    catalogDataAnswer(R"([{"id":8,"name":"old"}])"), true);
    script->add("GET", "/api/product-categories", catalogDataAnswer(kTwoCategories));
    auto first = controller().reload();
    // The sign-in load was read 1, so 2 means the first reload has claimed the held answer.
    // Starting the second one earlier could hand the answers out the other way round.
    ASSERT_TRUE(driveUntil([&] { return categoryReads() == 2; }));
    syncAwait(controller().reload());
    EXPECT_EQ(list(), kTwoCategoriesRead);
    script->release(slow);
    syncAwait(std::move(first));
    // The first reload was answered after the second and replaces its result. The entry has no
    // parent or count, which read as none and 0.
    EXPECT_EQ(list(), (std::vector<ProductCategory>{{8, "old", std::nullopt, 0}}));
}

TEST_F(CategoryListTest, ASwitchOfBusinessEmptiesTheListAndDropsTheOldAnswer)
{
    script->add("GET", "/api/product-categories", catalogDataAnswer(kTwoCategories));
    signInTo(4);
    awaitList(kTwoCategoriesRead);

    // A reload for business 4 is still on its way when the user switches to business 6.
    const size_t stale = script->add("GET", "/api/product-categories",
                                     catalogDataAnswer(R"([{"id":8,"name":"of four"}])"), true);
    auto late = controller().reload();
    // The stale answer must be claimed by the reload for business 4 before the switch, or the
    // first read for business 6 would take it.
    ASSERT_TRUE(driveUntil([&] { return categoryReads() == 2; }));
    script->add("GET", "/api/product-categories",
                catalogDataAnswer(R"([{"id":30,"name":"of six"}])"));
    // Leaves only the states caused by the switch in the record, so that exactly two are expected:
    // the emptied list and then the list of business 6.
    lists.clear();
    signInTo(6);
    const std::vector<ProductCategory> ofSix{{30, "of six", std::nullopt, 0}};
    awaitList(ofSix);
    // Emptied at once, before the new business's answer came.
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_TRUE(lists[0].empty());
    EXPECT_EQ(server.requests().back().header("X-Tenant-Id"), "6");

    script->release(stale);
    // The late reload still has to finish without an error, but its answer belongs to business 4
    // and must not touch the new list. The extra round of events would reveal a delayed overwrite.
    syncAwait(std::move(late));
    processEvents();
    EXPECT_EQ(list(), ofSix);
    // A category remembered in business 4 is not offered in business 6.
    EXPECT_EQ(rememberedCategoryIn(controller().tree(), QStringLiteral("2")), std::nullopt);
    // The stored text "30" names a category of the current tree and gives its id, whereas "2"
    // existed only in the list of business 4.
    EXPECT_EQ(rememberedCategoryIn(controller().tree(), QStringLiteral("30")), 30);
}

} // namespace
} // namespace orvane

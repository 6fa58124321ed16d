/*
 * Checks that a search for similar products sends the typed name without its outer spaces and
 * gives an empty list, not an exception, when the answer is an error or cannot be read. The route
 * echoes the searched text as a product name, so the names that come back show what was sent. Each
 * case may first script a refusal that takes the place of that route.
 */
#include "catalog/product_test_support.h"
#include "catalog/quick_product_form.h"
#include "support/scripted_general_api.h"

#include <QUrlQuery>

namespace orvane {
namespace {

using testing::syncAwait;
using testing::TestRequest;
using testing::TestResponse;

class SimilarProductsTest : public testing::ScriptedGeneralApi
{
protected:
    TestResponse route(const TestRequest& request) override
    {
        if (request.path != "/api/products")
            return TestResponse(404, "{}");
        // Echoes the searched text as the one product's name.
        const std::string searched = queryValue(request, "q").toStdString();
        return TestResponse(200, R"({"data":[)" + testing::productJsonText(9, searched) +
                                     R"(],"meta":{"current_page":1,"last_page":1}})");
    }
};

TEST_F(SimilarProductsTest, TheTrimmedNamesMatchesOrNoneWhenTheSearchFails)
{
    const struct
    {
        const char* name;
        // Empty lets the echoing route answer. The last case is a 200 whose data is an object
        // where the list belongs.
        std::optional<TestResponse> refusal;
        std::vector<QString> expected;
    } cases[] = {
        {"found", std::nullopt, {QStringLiteral("شیر")}},
        {"refused", TestResponse(500, R"({"message":"نشد"})"), {}},
        {"unreadable", TestResponse(200, R"({"data":{"id":1}})"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.refusal)
            fail("GET /api/products page=1", *c.refusal);
        const std::vector<Product> found =
            syncAwait(findSimilarProducts(*container, QStringLiteral("  شیر ")));
        std::vector<QString> names;
        for (const Product& product : found)
            names.push_back(product.name);
        EXPECT_EQ(names, c.expected);
        succeed("GET /api/products page=1");
    }
    // One request for each case: a failed search is not tried again.
    EXPECT_EQ(seen("GET /api/products page=1"), 3);
}

} // namespace
} // namespace orvane

/*
 * Checks the product opener that the container provides, against a server handler that picks its
 * answer by path. A readable answer yields the product; a 200 whose data has no id and a 404 both
 * yield an empty optional instead of an exception.
 */
#include "catalog/catalog_providers.h"
#include "catalog/product_opening.h"
#include "catalog/product_test_support.h"

namespace orvane {
namespace {

class ProductOpeningTest : public testing::GeneralClientFixture
{
protected:
    std::optional<Product> open(qint64 id)
    {
        const ProductOpener read = container->read(productOpenerProvider);
        return testing::syncAwait(read(id));
    }
};

TEST_F(ProductOpeningTest, ReadsTheProductOrNothingWhenItCannotBeRead)
{
    server.setHandler([](const testing::TestRequest& request) {
        if (request.path == "/api/products/5")
            return testing::TestResponse(200, testing::productAnswerText(5, "چای"));
        if (request.path == "/api/products/6")
            return testing::TestResponse(200, R"({"data":{"name":"بی‌شناسه"}})");
        return testing::TestResponse(404, R"({"message":"پیدا نشد"})");
    });
    // The ASSERT must come before the field checks, because they dereference the optional.
    const std::optional<Product> found = open(5);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, 5);
    EXPECT_EQ(found->name, QStringLiteral("چای"));
    EXPECT_FALSE(open(6)) << "an unreadable answer";
    EXPECT_FALSE(open(7)) << "a refusal";
}

} // namespace
} // namespace orvane

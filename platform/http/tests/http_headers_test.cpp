#include "platform/http/http_types.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using Entries = std::vector<std::pair<QString, QString>>;

TEST(HttpHeadersTest, SetReplacesEveryCaseVariantInPlaceAndKeepsOrder)
{
    HttpHeaders headers{{"Accept", "a"}, {"X-Tenant-Id", "1"}, {"Authorization", "old"}};
    headers.set("x-tenant-id", "2");
    headers.set("Idempotency-Key", "k");
    EXPECT_EQ(headers.entries(), (Entries{{"Accept", "a"},
                                          {"x-tenant-id", "2"},
                                          {"Authorization", "old"},
                                          {"Idempotency-Key", "k"}}));
}

TEST(HttpHeadersTest, LookupAndRemovalIgnoreCase)
{
    HttpHeaders headers{{"Content-Disposition", "attachment"}, {"Retry-After", "3"}};
    EXPECT_TRUE(headers.contains("content-disposition"));
    EXPECT_EQ(headers.value("RETRY-AFTER"), QString("3"));
    EXPECT_EQ(headers.value("Location"), std::nullopt);

    headers.remove("retry-after");
    EXPECT_FALSE(headers.contains("Retry-After"));
    EXPECT_EQ(headers.entries(), (Entries{{"Content-Disposition", "attachment"}}));
}

TEST(HttpHeadersTest, AnEmptyValueIsStillPresent)
{
    HttpHeaders headers;
    headers.set("X-Empty", "");
    EXPECT_TRUE(headers.contains("x-empty"));
    EXPECT_EQ(headers.value("x-empty"), QString());
}

} // namespace
} // namespace orvane

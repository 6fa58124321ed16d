/*
 * Checks the text forms of the business category: its wire value, read back strictly, and its
 * label, where no category and an unrecognised one get different texts.
 */
#include "accounting/models/business_category.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(BusinessCategoryTest, WireValuesRoundTripAndAnythingElseIsUnknown)
{
    for (const auto category : {BusinessCategory::computerStore, BusinessCategory::gameStore,
                                BusinessCategory::supermarket})
        EXPECT_EQ(fromWire<BusinessCategory>(toWire(category)), category);
    EXPECT_EQ(toWire(BusinessCategory::computerStore), QStringLiteral("computer_store"));
    // Each near miss breaks one thing: computerStore is the enumerator's own spelling, Supermarket
    // differs in case, game-store has a hyphen for the underscore.
    for (const char* wire : {"computerStore", "Supermarket", "game-store", "", "bakery"})
        EXPECT_EQ(fromWire<BusinessCategory>(QString::fromUtf8(wire)), BusinessCategory::unknown)
            << wire;
}

TEST(BusinessCategoryTest, LabelsNameNoneAsOtherAndUnknownAsUnknown)
{
    EXPECT_EQ(businessCategoryLabel(std::nullopt), QStringLiteral("سایر"));
    EXPECT_EQ(businessCategoryLabel(BusinessCategory::unknown), QStringLiteral("نامشخص"));
    EXPECT_EQ(businessCategoryLabel(BusinessCategory::supermarket),
              QStringLiteral("سوپرمارکت و خواربار"));
}

} // namespace
} // namespace orvane

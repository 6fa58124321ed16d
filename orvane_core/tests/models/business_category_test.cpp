#include "accounting/models/business_category.h"
#include "formatting/currency_unit.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(BusinessCategoryTest, WireValuesRoundTripAndAnythingElseIsUnknown)
{
    for (const auto category : {BusinessCategory::computerStore, BusinessCategory::gameStore,
                                BusinessCategory::supermarket})
        EXPECT_EQ(businessCategoryFromWire(toWire(category)), category);
    EXPECT_EQ(toWire(BusinessCategory::computerStore), QStringLiteral("computer_store"));
    for (const char* wire : {"computerStore", "Supermarket", "game-store", "", "bakery"})
        EXPECT_EQ(businessCategoryFromWire(QString::fromUtf8(wire)), BusinessCategory::unknown)
            << wire;
}

TEST(BusinessCategoryTest, LabelsNameNoneAsOtherAndUnknownAsUnknown)
{
    EXPECT_EQ(businessCategoryLabel(std::nullopt), QStringLiteral("سایر"));
    EXPECT_EQ(businessCategoryLabel(BusinessCategory::unknown), QStringLiteral("نامشخص"));
    EXPECT_EQ(businessCategoryLabel(BusinessCategory::supermarket),
              QStringLiteral("سوپرمارکت و خواربار"));
}

TEST(CurrencyUnitTest, OnlyTheExactRialTextGivesRial)
{
    EXPECT_EQ(currencyUnitFromApi(QStringLiteral("rial")), CurrencyUnit::rial);
    for (const auto& text : {std::optional<QString>(QStringLiteral("Rial")),
                             std::optional<QString>(QStringLiteral("toman")),
                             std::optional<QString>(QString()), std::optional<QString>()})
        EXPECT_EQ(currencyUnitFromApi(text), CurrencyUnit::toman);
}

} // namespace
} // namespace orvane

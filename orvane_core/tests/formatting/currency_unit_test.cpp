/*
 * Checks that a currency unit is read from wire text by exact match: "rial" gives rial, while
 * "Rial", "toman", a null string and an absent value give toman.
 */
#include "formatting/currency_unit.h"

#include <gtest/gtest.h>

#include <optional>

namespace orvane {
namespace {

TEST(CurrencyUnitTest, OnlyTheExactRialTextGivesRial)
{
    EXPECT_EQ(fromWire<CurrencyUnit>(QStringLiteral("rial")), CurrencyUnit::rial);
    for (const auto& text : {std::optional<QString>(QStringLiteral("Rial")),
                             std::optional<QString>(QStringLiteral("toman")),
                             std::optional<QString>(QString()), std::optional<QString>()})
        EXPECT_EQ(fromWire<CurrencyUnit>(text), CurrencyUnit::toman);
}

} // namespace
} // namespace orvane

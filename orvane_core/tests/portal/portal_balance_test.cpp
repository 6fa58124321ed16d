#include "portal/portal_models.h"

#include <gtest/gtest.h>

#include <limits>

namespace orvane {
namespace {

TEST(PortalBalance, AbsoluteIsTheMagnitudeAndNeverOverflows)
{
    constexpr qint64 smallest = std::numeric_limits<qint64>::min();
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    const struct
    {
        qint64 net;
        qint64 absolute;
    } cases[] = {
        {0, 0},
        {1500, 1500},
        {-1500, 1500},
        {largest, largest},
        {smallest + 1, largest},
        {smallest, largest}, // no positive twin: the nearest one
    };
    for (const auto& c : cases)
        EXPECT_EQ((PortalBalance{c.net, PortalBalanceDirection::partyOwes}.absolute()), c.absolute)
            << c.net;

    // The same value as the server writes it.
    const PortalBalance read =
        PortalBalance::fromJson(Json{{"net", smallest}, {"direction", "business_owes"}});
    EXPECT_EQ(read.net, smallest);
    EXPECT_EQ(read.absolute(), largest);
}

} // namespace
} // namespace orvane

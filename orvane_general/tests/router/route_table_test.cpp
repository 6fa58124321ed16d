// The router, the shell's navigation and the palette all lead to places of the one route
// table: a location that is not in it would open the router's error screen.

#include "nav/routes.h"
#include "platform/providers/providers.h"
#include "platform/router/location.h"
#include "router/app_router.h"
#include "widgets/app_shell.h"
#include "widgets/command_palette_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <variant>

namespace orvane::router_test {
namespace {

bool inTable(const QString& pattern)
{
    const auto& table = routes::allRoutes();
    return std::find(table.begin(), table.end(), pattern) != table.end();
}

TEST(RouteTableUse, EveryRouteOfTheRouterIsInTheTable)
{
    ProviderContainer container;
    int count = 0;
    for (const RouteEntry& entry : appRoutes(container)) {
        std::vector<Route> routes;
        if (const auto* route = std::get_if<Route>(&entry))
            routes.push_back(*route);
        else
            routes = std::get<ShellRoute>(entry).routes;
        for (const Route& route : routes) {
            EXPECT_TRUE(inTable(route.pattern)) << route.pattern.toStdString();
            ++count;
        }
    }
    EXPECT_GE(count, 4);
    EXPECT_TRUE(inTable(kAppStartLocation));
}

// A form opened on its own (from the command palette) leaves for the place its trail names: a
// purchase's for the purchases, though its path lies under the sales'; a sale's goes up its path.
TEST(RouteTableUse, ALoneInvoiceFormLeavesForItsOwnList)
{
    ProviderContainer container;
    std::function<QString(const RouteState&)> parent;
    for (const RouteEntry& entry : appRoutes(container))
        if (const auto* shell = std::get_if<ShellRoute>(&entry))
            for (const Route& route : shell->routes)
                if (route.pattern == routes::kInvoiceNew)
                    parent = route.parent;
    ASSERT_TRUE(parent);
    const std::vector<std::pair<std::optional<QString>, QString>> cases = {
        {QStringLiteral("purchase"), routes::kPurchases},
        {QStringLiteral("purchase_return"), routes::kPurchases},
        {std::nullopt, QString()},
        {QStringLiteral("sales_return"), QString()},
    };
    for (const auto& [type, list] : cases) {
        SCOPED_TRACE(type.value_or(QStringLiteral("none")).toStdString());
        RouteState state;
        state.path = routes::kInvoiceNew;
        state.pattern = routes::kInvoiceNew;
        if (type)
            state.queryParams.insert(QStringLiteral("type"), *type);
        state.location = state.path + (type ? QStringLiteral("?type=") + *type : QString());
        EXPECT_EQ(parent(state), list);
    }
}

TEST(RouteTableUse, TheNavigationAndThePaletteLeadToPlacesOfTheTable)
{
    for (const bool purchases : {false, true})
        for (const bool pricing : {false, true})
            for (const bool accounting : {false, true}) {
                const ShellNavigation navigation =
                    shellNavigationFor(purchases, pricing, accounting);
                for (const auto* list : {&navigation.rail, &navigation.bottom})
                    for (const ShellDestination& destination : *list)
                        EXPECT_FALSE(routes::patternOf(destination.path).isEmpty())
                            << destination.path.toStdString();
            }
    for (const PaletteEntry& entry : paletteEntries())
        EXPECT_FALSE(routes::patternOf(locationPath(entry.route)).isEmpty())
            << entry.id.toStdString();
}

} // namespace
} // namespace orvane::router_test

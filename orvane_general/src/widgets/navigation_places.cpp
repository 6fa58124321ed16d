/*
 * Keeps one fixed table of navigation entries, each with a route, an icon name and a label.
 * navigationPlace() picks an entry by its enumeration value, and labelIn() chooses the wording for
 * the current view. The table is a static built on the first call, so the returned reference stays
 * valid while the program runs.
 */
#include "widgets/navigation_places.h"

#include "nav/routes.h"

#include <array>

namespace orvane {

QString NavigationPlace::labelIn(bool accountingView, bool compact) const
{
    // The accounting label wins over the compact one when both apply; an entry without the asked
    // label falls through to the next choice.
    if (accountingView && accountingLabel)
        return *accountingLabel;
    if (compact && compactLabel)
        return *compactLabel;
    return label;
}

const NavigationPlace& navigationPlace(Place place)
{
    // In the order of the enumeration.
    static const std::array<NavigationPlace, 9> places = {{
        {routes::kHome, QStringLiteral("home"), QStringLiteral("خانه"), {}, {}},
        {routes::kInvoices, QStringLiteral("receipt_long"), QStringLiteral("فروش"), {}, {}},
        {routes::kPurchases, QStringLiteral("shopping_cart"), QStringLiteral("خرید"), {}, {}},
        {routes::kProducts, QStringLiteral("inventory_2"), QStringLiteral("محصولات"), {}, {}},
        {routes::kParties,
         QStringLiteral("groups"),
         QStringLiteral("طرف‌حساب‌ها"),
         {},
         {}},
        // The accountant calls the money places by one word.
        {routes::kAccounts, QStringLiteral("account_balance"), QStringLiteral("صندوق و بانک"),
         QStringLiteral("حساب‌ها"), QStringLiteral("صندوق")},
        {routes::kCheques, QStringLiteral("payments"), QStringLiteral("چک‌ها"), {}, {}},
        {routes::kPriceRadar, QStringLiteral("radar"), QStringLiteral("رادار قیمت"), {}, {}},
        {routes::kSettingsInvoicing, QStringLiteral("settings"), QStringLiteral("تنظیمات"), {}, {}},
    }};
    // The value is the index, with no bounds check, so the enumeration must run from 0 to 8 in the
    // table's order.
    return places[static_cast<std::size_t>(place)];
}

} // namespace orvane

// The general API's customer portal: the accounts other businesses keep for the signed-in
// user's mobile number.
#include "tools/stand_in_server/api.h"

namespace orvane::standin {

namespace {

Json portalAccountJson(const PortalAccount& account)
{
    return Json{{"id", account.id},
                {"shop_name", account.shopName},
                {"balance", Json{{"net", account.net}, {"direction", account.direction}}},
                {"confirmation", nullptr}};
}

Reply listAccounts(Call& call)
{
    Json accounts = Json::array();
    for (const PortalAccount& account : call.store.portalAccounts)
        if (account.mobile == call.user->mobile)
            accounts.push_back(portalAccountJson(account));
    return {200, Json{{"data", accounts}}};
}

} // namespace

void addGeneralPortalRoutes(Routes& routes)
{
    // A customer may have no business of their own: the session is enough.
    routes.get("/api/portal/accounts", Access::user, listAccounts);
}

} // namespace orvane::standin

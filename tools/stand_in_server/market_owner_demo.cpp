// The supermarket's owner: a third demo user who may do everything in the market, cancel and
// erase invoices included, which the demo user, staff there, may not.

#include "stand_in_server.h"
#include "store.h"

namespace orvane::standin {

void seedMarketOwnerDemo(Store& store)
{
    User& owner = store.addUser("رضا رضایی", kMarketOwnerMobile, kMarketOwnerPassword);
    for (auto& [id, business] : store.businesses) {
        if (business.name != kDemoMarket)
            continue;
        store.memberships.push_back({owner.id, id, "owner"});
        Preferences& preferences = store.preferencesOf(owner.id, id);
        preferences.viewChosen = true;
        preferences.welcomeCompleted = true;
    }
}

} // namespace orvane::standin

// The second demo user and the business it has just opened, for the first run of the setup
// wizard: nothing is set up there yet.
#include "tools/stand_in_server/store.h"

namespace orvane::standin {

void seedNewBusinessDemo(Store& store)
{
    User& owner = store.addUser("نیلوفر کاظمی", kNewBusinessMobile, kNewBusinessPassword);
    Business& business = store.addBusiness(kNewBusiness);
    store.memberships.push_back({owner.id, business.id, "owner"});
    store.preferencesOf(owner.id, business.id) = Preferences{};
}

} // namespace orvane::standin

/*
 * Reads a profile from JSON, checking that the value is an object before taking either text from
 * it.
 */
#include "account/user_account.h"

#include "api/json_read.h"

namespace orvane {

UserAccount UserAccount::fromJson(const Json& json)
{
    json_read::requireObject(json, "account");
    return UserAccount{json_read::requiredText(json, "account", "name"),
                       json_read::requiredText(json, "account", "mobile")};
}

} // namespace orvane

#include "account/user_account.h"

#include <string>

namespace orvane {

UserAccount UserAccount::fromJson(const Json& json)
{
    // at() throws for a missing key or a non-object; get<> for a value that is not a text.
    return UserAccount{QString::fromStdString(json.at("name").get<std::string>()),
                       QString::fromStdString(json.at("mobile").get<std::string>())};
}

} // namespace orvane

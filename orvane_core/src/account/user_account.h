#pragma once

#include "platform/http/json_fwd.h"

#include <QString>

namespace orvane {

// The signed-in user's own profile.
struct UserAccount
{
    QString name;
    QString mobile;

    // Both keys are required texts; anything else throws MalformedAnswer.
    static UserAccount fromJson(const Json& json);

    friend bool operator==(const UserAccount&, const UserAccount&) = default;
};

} // namespace orvane

#pragma once

#include "platform/http/json.h"

#include <QString>

namespace orvane {

// The signed-in user's own profile.
struct UserAccount
{
    QString name;
    QString mobile;

    // Both keys are required texts; anything else throws Json's own error.
    static UserAccount fromJson(const Json& json);

    friend bool operator==(const UserAccount&, const UserAccount&) = default;
};

} // namespace orvane

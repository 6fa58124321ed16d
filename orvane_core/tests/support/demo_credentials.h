#pragma once

// The stand-in's demo user as the tests type it in; one definition, since test files share unity
// batches.

#include "tools/stand_in_server/stand_in_server.h"

#include <QString>

namespace orvane::testing {

inline const QString kDemoMobile = QString::fromUtf8(standin::kDemoMobile);
inline const QString kDemoPassword = QString::fromUtf8(standin::kDemoPassword);

} // namespace orvane::testing

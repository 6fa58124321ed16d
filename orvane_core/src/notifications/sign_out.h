#pragma once

#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>

namespace orvane {

// Stops push notifications, then signs out of the session, waiting for both: the device token is
// removed from the server while the session still authorises the request.
QCoro::Task<> signOut(Ref ref);
QCoro::Task<> signOut(ProviderContainer& container);

} // namespace orvane

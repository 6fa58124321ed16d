#pragma once

// Saving the signed-in user's name from the account screen.

#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace orvane {

// Sends `name` as it stands; once saved, the account is read again. A refusal comes back as its
// message; any other failure is thrown. The container must outlive it.
QCoro::Task<std::optional<QString>> saveAccountName(ProviderContainer& container, QString name);

} // namespace orvane

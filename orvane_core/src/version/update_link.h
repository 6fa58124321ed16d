#pragma once

// Where an update of this program is downloaded from.

#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace orvane {

// This platform's download link: from the hub's list, else from the links derived from the hub's
// address; nothing when neither has one. Never throws; the container must outlive it.
QCoro::Task<std::optional<QString>> updateDownloadLink(ProviderContainer& container);

} // namespace orvane

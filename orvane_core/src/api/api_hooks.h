#pragma once

// What the API clients call back for: the session's token and business, and the reachability
// probe. Kept apart from the interceptors so that a registry can name them without HTTP headers.

#include <QCoro/QCoroTask>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace orvane {

using TokenReader = std::function<QCoro::Task<std::optional<QString>>()>;
using TokenRefresher = std::function<QCoro::Task<bool>()>;
using ActiveTenantReader = std::function<std::optional<qint64>()>;
using ConnectionProbe = std::function<QCoro::Task<>()>;

} // namespace orvane

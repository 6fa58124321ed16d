#pragma once

// What money and stock movements make stale.

#include "platform/providers/provider_entries.h"

#include <memory>

namespace orvane {

class DashboardRefresher;

extern const Provider<std::shared_ptr<DashboardRefresher>> dashboardRefresherProvider;

} // namespace orvane

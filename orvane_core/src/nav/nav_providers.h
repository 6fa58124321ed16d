#pragma once

// How the side navigation is shown.

#include "platform/providers/provider_entries.h"

namespace orvane {

class RailExpandedOnPrimaryController;
class RailExpandedOnSubpageController;
class SidebarPinnedController;

// Live as long as the root scope.
extern const NotifierProvider<SidebarPinnedController> sidebarPinnedProvider;
extern const NotifierProvider<RailExpandedOnPrimaryController> railExpandedOnPrimaryProvider;
extern const NotifierProvider<RailExpandedOnSubpageController> railExpandedOnSubpageProvider;

} // namespace orvane

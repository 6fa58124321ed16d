/*
 * Defines three separate notifier entries from their controller types alone; no builder here wires
 * anything into them.
 */
#include "nav/nav_providers.h"

#include "nav/rail_visibility_controller.h"

namespace orvane {

const NotifierProvider<SidebarPinnedController> sidebarPinnedProvider;
const NotifierProvider<RailExpandedOnPrimaryController> railExpandedOnPrimaryProvider;
const NotifierProvider<RailExpandedOnSubpageController> railExpandedOnSubpageProvider;

} // namespace orvane
